// Linked into every test program: the environment the tests rely on, set before main().
#include <cstdlib>

namespace {
const bool environmentSet = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("VALMORA_SOURCE_DIR", VALMORA_SOURCE_DIR, 1);
    setenv("VALMORA_BIN_DIR", VALMORA_BIN_DIR, 1);
    return true;
}();
} // namespace
