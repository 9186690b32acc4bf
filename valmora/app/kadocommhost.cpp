/*
 * Lets the calculation code reach the main program's shell without knowing the main window.
 * Databases, menus, state and root folder are handed out as references into the one Shell, so a
 * change made through them is seen by the whole program. Caption and menu updates go back through
 * callbacks given at construction, and result lists open as forms owned by the given widget.
 */
#include "valmora/app/kadocommhost.h"

#include "valmora/calc/forms/FormKekkaFutou.h"
#include "platform/files/discard.h"
#include "platform/msg/errors.h"
#include "valmora/calc/riverbed/kasen.h"
#include "valmora/shell/rules/shell.h"

ShellKadoCommHost::ShellKadoCommHost(Shell& shell, QWidget* owner,
                                     std::function<void(bool, const CaptionFacts&)> caption,
                                     std::function<void()> refreshMenus, std::function<bool()> saveOpenCase,
                                     std::function<bool()> refusedForUnstoredConditions)
    : shell_(shell), owner_(owner), caption_(std::move(caption)), refreshMenus_(std::move(refreshMenus)),
      saveOpenCase_(std::move(saveOpenCase)), refusedForUnstored_(std::move(refusedForUnstoredConditions))
{
}

MenuItems& ShellKadoCommHost::Menus() { return shell_.menus; }

void ShellKadoCommHost::CaptionSet(bool master, std::int16_t caseNo)
{
    CaptionFacts facts;
    facts.caseNo = caseNo;
    // Zeroed first because the lookup's outcome is discarded: if it fills nothing in, the caption
    // facts carry the range 0 to 0 and the year "0".
    float start = 0, end = 0;
    std::int16_t year = 0;
    discard(clsDoc::Honryu(*shell_.dbIndex, facts.mainRiver, start, end, year), DiscardReason::AlreadyReported);
    facts.begin = start;
    facts.end = end;
    facts.year = std::to_string(year);
    const auto kind = shell_.GetDanmenKind();
    facts.danmenKindText = kind ? sectionkind::ToText(*kind) : "";
    if (caption_)
        caption_(master, facts);
    if (refreshMenus_)
        refreshMenus_();
}

jet::Database& ShellKadoCommHost::Index() { return *shell_.dbIndex; }
jet::Database& ShellKadoCommHost::Work()
{
    // The work database may not be open, so a null pointer becomes an error the caller can catch.
    if (!shell_.gdbWork)
        throw msg::error(msg::ErrObjectNotSet);
    return *shell_.gdbWork;
}
const std::string& ShellKadoCommHost::RootDir() const { return shell_.gstrRootDir(); }
ShellState& ShellKadoCommHost::State() { return shell_.state; }

std::shared_ptr<clsKasenMasterMdb> ShellKadoCommHost::NewKasenMaster()
{
    Shell& shell = shell_;
    // The lambda holds the shell, not the database, so each call gets whichever work database is
    // open then; the shell must outlive the returned object.
    return std::make_shared<clsKasenMasterMdb>(
        ProgramEnv{shell.folders, *shell.gclsApp, [&shell]() -> jet::Database& { return *shell.gdbWork; }});
}

void ShellKadoCommHost::ShowFutouList(int list, clsDoc& doc, const runoutcome::Ended& ended)
{
    // Any value other than 3 opens the second form, which also needs the section kind.
    if (list == 3) {
        FormKekkaFutou3 form(owner_);
        form.ShowModal2(owner_, ended, FutouResultPathsOf(doc.Result));
    } else {
        FormKekkaFutou2 form(owner_);
        // The saved case's document has read its kind; the plot also names an unknown kind's
        // levees present.
        form.ShowModal2(owner_, ended, FutouResultPathsOf(doc.Result), doc.DanmenKind.value_or(SectionKind::Present));
    }
}
