#pragma once
// The programs' own window icon: a river's cross-section in flood. Each program sets it on its
// application object, so that every window and dialog it opens shows it in the title bar.
#include <QIcon>

QIcon ProgramIcon();
