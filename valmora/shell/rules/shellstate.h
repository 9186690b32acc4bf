#pragma once
// The main program's state that the shell, its menus, the reach and case dialogs and the
// calculation controller read and set: one instance inside Shell, passed by reference.
#include "shared/store/sectionkind.h"
#include "valmora/shell/rules/opencase.h"

#include <cstdint>
#include <optional>

struct ShellState {
    // The reach or saved case open, changed only through its own actions; the controller
    // and its open document read its number and kind from here.
    OpenCase openCase;
    std::optional<SectionKind> DanmenKind() const { return openCase.DanmenKind(); }
    std::int16_t gintDataLoaded = 0;
    std::int32_t CurScreenCode = 0;
    std::int32_t OpenViewFlags = 0;
    std::optional<SectionKind> ActiveSectionEditor; // the section editor activated last
    std::int16_t SectionEditMode = -1;
    std::int16_t DanmenInsertDone = 0;
    std::int16_t DanmenInsertMode = 0;
    std::int16_t gintCurrentYear = 0;
    // The case chosen in a case dialog (-1 none).
    std::int16_t gintSelCaseNo = -1;
    // The main river's range of the reach read, where the position search starts.
    float reachBegin = 0, reachEnd = 0;
};
