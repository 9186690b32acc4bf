#pragma once
// An editor or settings command under its error trap: a failure has rolled back and is
// shown with the command's handler.
#include "shared/common/messages.h"

namespace pellock {

template <class Command>
bool trapped(const char* handler, Command command)
{
    try {
        return command();
    } catch (...) {
        mdlMsgBox::RunErrorBox(handler, "警告");
        return false;
    }
}

} // namespace pellock
