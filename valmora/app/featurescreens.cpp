/*
 * Ties the river feature records to the main window's numbered screens. The constructor sets up
 * the rules for the records, and Register gives the window the makers that build each form on
 * demand, so it has to run before anything here can be shown. Control then comes in through Open,
 * for the position search, or through the selector and the list, where a pick ends in openRecord.
 * Both ways read the record through its rules first and then load, fill and show the form. The two
 * edit flags carry the current mode over to forms that are made later.
 */
#include "valmora/app/featurescreens.h"

#include "valmora/features/forms/featureforms.h"
#include "valmora/app/windowhost.h"
#include "shared/widgets/hourglass.h"
#include "valmora/features/forms/levelforms.h"
#include "valmora/features/forms/structureforms.h"

#include "platform/msg/msg.h"
#include "valmora/shell/rules/shell.h"

#include <QApplication>

#include <functional>
#include <vector>

namespace {

constexpr std::int32_t kSelector = 522, kList = 524, kTraceLevel = 52661, kObservedLevel = 52662;

// The screen of a structure kind's record form.
std::int32_t structureScreen(const StructureKind& kind)
{
    // The flags double while the screen codes run on by one: flag 4 gives 52653, and a flag other
    // than 1, 2 or 4 gives 52654.
    switch (kind.flag) {
    case 1:
        return 52651;
    case 2:
        return 52652;
    case 4:
        return 52653;
    default:
        return 52654;
    }
}

} // namespace

// Members are built in the order the header declares them, so shell_ is not yet set while the
// rules are made and the initialisers use the parameter. listState has to stay declared before the
// list and water-level rules, which are constructed with it.
FeatureScreens::FeatureScreens(Shell& shell, WindowHost& window)
    : bedMaterial(shell.state, features::ShellDatabases(shell)), vegetation(shell.state, features::ShellDatabases(shell)),
      selector(shell.forms.form15Option), list(listState, features::ShellDatabases(shell)),
      traceLevel(shell.state, listState, features::ShellDatabases(shell)),
      observedLevel(shell.state, listState, features::ShellDatabases(shell)), shell_(shell), window_(window)
{
    // Each kind goes into the slot of its own list kind. Slot 1 gets no rules and stays null,
    // which is why loops over structures test each entry.
    for (const StructureKind* kind : {&Weir(), &Pier(), &DropStructure(), &SubmergedBridge()})
        structures[std::size_t(kind->listKind)] =
            std::make_unique<StructureEditorRules>(*kind, shell.state, listState, features::ShellDatabases(shell));
}

void FeatureScreens::Register()
{
    window_.RegisterScreen(5263, [this] { return new Form18(bedMaterial); });
    window_.RegisterScreen(5264, [this] {
        return new Form19(vegetation, [this] {
            shell_.SetMenuState();
            window_.RefreshMenus();
        });
    });
    window_.RegisterScreen(kSelector, [this] {
        return new Form15(selector, [this](const std::string& form) { return window_.IsVisible(form); },
                          [this](int listKind) { ShowList(listKind); });
    });
    window_.RegisterScreen(kList, [this] { return new Form17(list, [this](const auto& pick) { openRecord(pick); }); });
    for (const auto& rules : structures)
        if (rules)
            window_.RegisterScreen(structureScreen(rules->kind),
                                   [this, k = rules->kind.listKind] { return makeStructureEditor(k); });
    // levelEdit_ is read when the form is made, not when it is registered, so a form made after a
    // mode change starts in the new mode.
    window_.RegisterScreen(kTraceLevel, [this] {
        auto* form = new fdlgKonsekiSuii(traceLevel);
        form->SetEditMode(levelEdit_);
        return form;
    });
    window_.RegisterScreen(kObservedLevel, [this] {
        auto* form = new fdlgKansokuSuii(observedLevel);
        form->SetEditMode(levelEdit_);
        return form;
    });
}

QWidget* FeatureScreens::makeStructureEditor(int listKind)
{
    // Needs no null test: Register adds a maker only for a slot that is filled.
    StructureEditorRules& rules = *structures[std::size_t(listKind)];
    auto back = [this, listKind] { ShowList(listKind); };
    StructureEditor* form = nullptr;
    switch (listKind) {
    case 0:
        form = new Form20(rules, back);
        break;
    case 2:
        form = new Form21(rules, back);
        break;
    case 3:
        form = new Form22(rules, back);
        break;
    default:
        form = new Form23(rules, back);
        break;
    }
    form->SetEditMode(structureEdit_);
    return form;
}

PositionTargets::Outcome FeatureScreens::Open(int dispKind, const std::string& river, const std::string& distance)
{
    // Kinds 2 and 10 go to bed material, the others to vegetation; only 2 and 3 may edit. Kind 10,
    // for example, shows bed material with editable false.
    const bool editable = dispKind == 2 || dispKind == 3;
    if (dispKind == 2 || dispKind == 10) {
        bedMaterial.Fm18_Read(river, distance);
        // Leaves before a form, a view flag or the menus are touched, so a bed material form
        // already open stays as it was.
        if (bedMaterial.glngKasyoRecInfo == -1) {
            QApplication::restoreOverrideCursor();
            return PositionTargets::Outcome::NotFound;
        }
        if (auto* form = dynamic_cast<Form18*>(window_.LoadScreen(5263)))
            form->Disp(editable);
        shell_.state.OpenViewFlags |= 0x4;
        window_.ShowScreen(5263);
    } else {
        vegetation.Fm19_Read(river, distance);
        if (auto* form = dynamic_cast<Form19*>(window_.LoadScreen(5264)))
            form->Disp(editable);
        shell_.state.OpenViewFlags |= 0x8;
        window_.ShowScreen(5264);
    }
    shell_.SetMenuState();
    window_.RefreshMenus();
    return PositionTargets::Outcome::Opened;
}

void FeatureScreens::ReachReplaced()
{
    std::vector<std::int32_t> screens = {5263, 5264, kList, kTraceLevel, kObservedLevel};
    for (const auto& rules : structures)
        if (rules)
            screens.push_back(structureScreen(rules->kind));
    // unloadScreen forgets the screen at once but deletes the form only later, from the event
    // loop. The next LoadScreen therefore makes a new form. The selector is not in the list and
    // stays open.
    for (std::int32_t code : screens)
        if (window_.Screen(code))
            window_.unloadScreen(code);
    bedMaterial.Forget();
    vegetation.Forget();
    listState.ListRecInfo.fill(0);
}

void FeatureScreens::ShowStructureSelector(bool edit)
{
    // Set before the form is loaded and Disp runs, so that the selector is drawn in the new mode.
    selector.EditMode = edit;
    if (auto* form = dynamic_cast<Form15*>(window_.LoadScreen(kSelector)))
        form->Disp();
    window_.ShowScreen(kSelector);
    structureEdit_ = edit;
    // A record form on screen keeps its mode until it is opened again.
    for (const auto& rules : structures)
        if (rules)
            if (auto* form = dynamic_cast<StructureEditor*>(window_.Screen(structureScreen(rules->kind))))
                if (!form->isVisible())
                    form->SetEditMode(edit);
}

void FeatureScreens::ShowList(int listKind)
{
    {
        // Lives only for the inner block: the wait ends once the rules have rebuilt the list,
        // before the form is filled.
        const Hourglass hourglass;
        list.Fm17_Disp(listKind);
    }
    if (auto* form = dynamic_cast<Form17*>(window_.LoadScreen(kList)))
        form->Fill();
    window_.ShowScreen(kList);
}

void FeatureScreens::SetLevelEditMode(bool edit)
{
    levelEdit_ = edit;
    // Screen, unlike LoadScreen, makes no form: one not loaded yet takes its mode from levelEdit_
    // when it is made.
    if (auto* form = dynamic_cast<fdlgKonsekiSuii*>(window_.Screen(kTraceLevel)); form && !form->isVisible())
        form->SetEditMode(edit);
    if (auto* form = dynamic_cast<fdlgKansokuSuii*>(window_.Screen(kObservedLevel)); form && !form->isVisible())
        form->SetEditMode(edit);
}

void FeatureScreens::openRecord(const Form17Rules::Pick& pick)
{
    const int kind = listState.ListKind;
    std::int32_t screen = 0, bit = 0;
    // Stays -1 for a kind without rules, such as 1, which then ends in the same message as a
    // record not found.
    int read = -1;
    // Kept for later because the form is loaded only after the read succeeds. Each static_cast
    // relies on Register having tied that form type to the screen code chosen beside it.
    std::function<void(QWidget*)> show;
    if (kind == 5) {
        screen = kTraceLevel;
        bit = 0x100;
        read = traceLevel.Fm24_Read(pick.river, pick.distance);
        show = [](QWidget* form) { static_cast<fdlgKonsekiSuii*>(form)->Disp(); };
    } else if (kind == 6) {
        screen = kObservedLevel;
        bit = 0x200;
        read = observedLevel.Fm25_Read(pick.river, pick.distance);
        // Kinds other than 5 and 6 index structures directly, so they must lie between 0 and 4.
        show = [](QWidget* form) { static_cast<fdlgKansokuSuii*>(form)->Disp(); };
    } else if (StructureEditorRules* rules = structures[std::size_t(kind)].get()) {
        screen = structureScreen(rules->kind);
        bit = rules->kind.viewBit;
        read = rules->Read(pick.river, pick.distance);
        show = [](QWidget* form) { static_cast<StructureEditor*>(form)->Disp(); };
    }
    if (read == -1) {
        msg::box("該当データがありません。");
        return;
    }
    if (QWidget* form = window_.LoadScreen(screen))
        show(form);
    shell_.state.OpenViewFlags |= bit;
    window_.ShowScreen(screen);
}
