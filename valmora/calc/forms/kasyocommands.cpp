/*
 * Turns the ids of the riverbed menu items into actions on the open document's condition set, on a
 * set picked only for viewing, or on the run. KasyoCommands checks what the document allows and
 * puts its dialogs and lists to the user through KasyoDialogs, which KasyoForms answers with modal
 * forms. The document shares ownership of its set; a confirmed file dialog replaces it and a
 * successful delete clears it, and the menus that depend on it are switched along with it.
 */
#include "valmora/calc/forms/kasyocommands.h"

#include "valmora/calc/forms/FormKekkaKasyo.h"
#include "shared/widgets/hourglass.h"
#include "valmora/calc/forms/kasyoforms.h"
#include "valmora/calc/riverbed/riverbedrun.h"
#include "valmora/shell/rules/menus.h"
#include "shared/common/messages.h"
#include "platform/files/discard.h"


namespace {

// The five result lists under 計算リスト表示 of シミュレーション (the open set's) and of
// 結果出力表示 (a set picked by title), kinds 1 to 5.
const char* const kOpenSetLists[] = {"mnuKekkaKasyoKasyodaka", "mnuKekkaKasyoRyukeibetuKasyoZairyo",
                                     "mnuKekkaKasyoRyukeibetuRyusyaryoVolume", "mnuKekkaKasyoRyukeibetuFuyusyaNodo",
                                     "mnuKekkaKasyoDosyaSyusi"};
// The position is the kind: Run reads both arrays at kind - 1, so the second entry of each is kind
// 2. Both must keep the same order, and a further kind needs an entry in each and a higher bound
// in Run's loop.
const char* const kPickedSetLists[] = {"mnuKasyoListKasyodaka", "mnuKasyoListRyukeibetuKasyoZairyo",
                                       "mnuKasyoListRyukeibetuRyusyaryoVolume", "mnuKasyoListRyukeibetuFuyusyaNodo",
                                       "mnuKasyoListDosyaSyusi"};


// An id that the menu table does not hold gives an empty caption rather than a failure.
std::string captionOf(const std::string& itemId)
{
    const MenuNode* node = FindMenu(itemId);
    return node ? node->caption : std::string();
}

} // namespace

bool KasyoForms::File(KasyoFileRules& rules) { return fdlgKasyoFile::ShowModal(owner_, rules); }

void KasyoForms::Basic(const std::string& caption, clsKasyoCond& set)
{
    // Held by pointer so that the dialog outlives the block below: the hourglass covers its
    // construction and is gone before exec waits for the user.
    std::unique_ptr<fdlgKasyoBasic> dialog;
    {
        Hourglass wait;
        dialog = std::make_unique<fdlgKasyoBasic>(owner_, QString::fromStdString(caption), set);
    }
    dialog->exec();
}

void KasyoForms::Time(const std::string& caption, clsKasyoCond& set)
{
    fdlgKasyoTime dialog(owner_, QString::fromStdString(caption), set);
    dialog.exec();
}

void KasyoForms::ResultList(int kind, clsKasyoCond& set, const runoutcome::Ended& ended)
{
    FormKekkaKasyo form(owner_);
    // Doc's answer is carried out of the block so that the pointer is restored before the modal
    // form opens. On false the form is dropped unshown.
    bool loaded = false;
    {
        Hourglass wait;
        form.TypeRes(kind);
        loaded = form.Doc(ended, set);
    }
    if (loaded)
        form.exec();
}

// True means that the item belongs here, not that anything happened: a cancelled dialog or a
// missing document also returns true, so the caller does not offer the item elsewhere.
bool KasyoCommands::Run(const std::string& itemId)
{
    for (int kind = 1; kind <= 5; ++kind) {
        if (itemId == kOpenSetLists[kind - 1]) {
            if (comm_.gclsDoc && comm_.gclsDoc->KasyoCond)
                ShowKasyoList(kind, *comm_.gclsDoc->KasyoCond);
            return true;
        }
        if (itemId == kPickedSetLists[kind - 1]) {
            // The picked set lives only as long as this command and never becomes the document's.
            if (auto set = PickSet())
                ShowKasyoList(kind, *set);
            return true;
        }
    }
    clsDoc* doc = comm_.gclsDoc.get();
    if (itemId == "mnuCondKasyoFNew" || itemId == "mnuCondKasyoFOpen")
        NewOrOpen(itemId == "mnuCondKasyoFOpen");
    else if (itemId == "mnuCondKasyoFSave")
        Save();
    else if (itemId == "mnuCondKasyoFDelete")
        Delete();
    else if (itemId == "mnuCondKasyoBasic" || itemId == "mnuCondKasyoTime") {
        if (!doc || !doc->KasyoCond)
            return true;
        if (itemId == "mnuCondKasyoBasic")
            dialogs_.Basic(captionOf(itemId), *doc->KasyoCond);
        else
            dialogs_.Time(captionOf(itemId), *doc->KasyoCond);
    } else if (itemId == "mnuCalcKasyo")
        Calc();
    else
        return false;
    return true;
}

void KasyoCommands::NewOrOpen(bool open)
{
    if (!comm_.gclsDoc)
        return;
    KasyoFileRules rules(env_, comm_.gintCurCaseNo);
    // The dialog works on a fresh set, so cancelling leaves the document's current one as it was.
    rules.Selected = std::make_shared<clsKasyoCond>(env_);
    if (open)
        rules.ShowOpen();
    else
        rules.ShowNew();
    if (!dialogs_.File(rules))
        return;
    comm_.gclsDoc->KasyoCond = rules.Selected;
    comm_.MenuEnabled_KasyoCond(true);
}

void KasyoCommands::Save()
{
    if (!comm_.gclsDoc || !comm_.gclsDoc->KasyoCond)
        return;
    KasyoFileRules rules(env_, comm_.gintCurCaseNo);
    rules.Selected = comm_.gclsDoc->KasyoCond;
    rules.ShowSave();
    // Selected is taken back because the rules may have put another set there while saving.
    if (dialogs_.File(rules))
        comm_.gclsDoc->KasyoCond = rules.Selected;
}

void KasyoCommands::Delete()
{
    if (!comm_.gclsDoc || !comm_.gclsDoc->KasyoCond)
        return;
    clsKasyoCond& set = *comm_.gclsDoc->KasyoCond;
    if (mdlMsgBox::MsgQuestion("河床変動計算条件 \"" + set.Title() + "\" を削除しますか？", 260) != msg::Yes)
        return;
    // A set that is still there stays the document's, with its menus.
    if (set.Delete() != 0)
        return;
    // Cleared last: set refers to the object held here, and this may be its last owner.
    comm_.gclsDoc->KasyoCond.reset();
    comm_.MenuEnabled_KasyoCond(false);
}

void KasyoCommands::Calc()
{
    // The run reads the case's saved files: it asks first for a changed case to be saved.
    if (!comm_.SavedForRun() || !comm_.gclsDoc)
        return;
    // Placed after SavedForRun, which may ask the user something, so the hourglass covers only the
    // check and the start.
    Hourglass wait;
    // A refusal or a failed start has shown its boxes; the command has nothing to add.
    if (comm_.KasyoCalcValid(comm_.gintCurCaseNo, *comm_.gclsDoc) == 0)
        discard(comm_.KasyoCalc(comm_.gintCurCaseNo, *comm_.gclsDoc), DiscardReason::AlreadyReported);
}

std::shared_ptr<clsKasyoCond> KasyoCommands::PickSet()
{
    KasyoFileRules rules(env_, comm_.gintCurCaseNo);
    rules.Selected = std::make_shared<clsKasyoCond>(env_);
    rules.ShowOpen();
    if (!dialogs_.File(rules))
        return nullptr;
    return rules.Selected;
}

void KasyoCommands::ShowKasyoList(int kind, clsKasyoCond& set)
{
    // Only the results of a run that ended are listed: a run that stopped is named instead.
    if (const std::optional<runoutcome::Ended> ended = riverbedrun::Word(env_.folders.gstrSimulateDir, set))
        dialogs_.ResultList(kind, set, *ended);
}
