#pragma once
// Data roots for tests: the first of a test program is laid out in full and kept for the
// program's life as a template; each root after it is a copy of the template, laid out
// again only where it differs (the root davidaz.ini names, programs to install).
#include "setup/dataroot/dataroot.h"

namespace setup {

void layOutFromTemplate(const Options& options);

} // namespace setup
