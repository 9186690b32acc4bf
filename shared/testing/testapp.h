#pragma once
// What the desktop tests share: the one application object of a test program and whole
// files read for comparison.
#include <filesystem>
#include <string>

class QApplication;

namespace testapp {
// The application object, made on first use (Japanese captions in IPA P Gothic).
QApplication& Application();
// The same on the X display when there is one, for tests that look at what is drawn on
// screen; offscreen when the display cannot be reached.
QApplication& OnScreenApplication();
// The file's bytes, "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
} // namespace testapp
