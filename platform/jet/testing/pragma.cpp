#include "platform/jet/testing/pragma.h"
#include "platform/jet/jet.h"

namespace jet::testing {

Value TestHooks::pragma(Database& db, const std::string& pragma)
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

Value Pragma(Database& db, const std::string& pragma)
{
    return TestHooks::pragma(db, pragma);
}

} // namespace jet::testing
