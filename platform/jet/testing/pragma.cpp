#include "platform/jet/testing/pragma.h"

namespace jet {

Value runPragma(Database& db, const std::string& pragma)
{
    const bool was = db.layerSpeaking_;
    db.layerSpeaking_ = true;
    try {
        Value first = db.scalar("PRAGMA " + pragma);
        db.layerSpeaking_ = was;
        return first;
    } catch (...) {
        db.layerSpeaking_ = was;
        throw;
    }
}

namespace testing {

Value Pragma(Database& db, const std::string& pragma)
{
    return runPragma(db, pragma);
}

} // namespace testing
} // namespace jet
