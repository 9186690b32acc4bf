/*
 * Builds the menu tree once as a flat list in which each node names its parent, and answers
 * lookups from that list. Enabled states are kept apart from it, in a MenuItems map keyed by the
 * same ids. The group procedures and SetMenuState write into that map, so where they touch the
 * same id the later call wins. Initialize switches the groups off, and loading a reach, a case or
 * a condition set switches them on step by step. SetMenuState then derives some items again from
 * the shared flags and can hold the whole menu off. The caption text is built separately from
 * plain facts.
 */
#include "valmora/shell/rules/menus.h"

#include "shared/common/numbers.h"

namespace {

// The order of the entries is the order on screen, since MenuChildren collects them front to back.
// A submenu is an ordinary entry whose id later entries name as their parent; mnuSyokuShisui, for
// example, is listed under menuEdit and then gets 区間入力 as its own child. A parent id that matches
// no node would leave its items out of reach of a walk from the menu bar.
std::vector<MenuNode> buildTree()
{
    std::vector<MenuNode> t;
    auto menu = [&](const char* id, const char* caption, const char* parent = "") {
        t.push_back({id, caption, parent});
    };
    auto items = [&](const char* parent, std::initializer_list<std::pair<const char*, const char*>> list) {
        for (const auto& [id, caption] : list)
            t.push_back({id, caption, parent});
    };

    menu("menuFile", "ファイル");
    items("menuFile", {{"menuRead", "読み込み"}, {"menuWrite", "保存"}, {"menuQuit", "終了"}});

    menu("menuDisp", "表示");
    items("menuDisp", {{"menuKeiDisp", "計画河道断面"},
                       {"menuGenDisp", "現況河道断面"},
                       {"menuHeimenK", "計画河道平面図"},
                       {"menuHeimanG", "現況河道平面図"},
                       {"mnuCheckDanmen(1)", "計画断面挿入後確認"},
                       {"mnuCheckDanmen(2)", "現況断面挿入後確認"},
                       {"menuSyokuDisp", "植生"},
                       {"menuKasenDisp", "河川構造物"},
                       {"menuKasyoDisp", "河床材料"},
                       {"menuSonotaDisp", "その他"},
                       {"MenuHardCopy", "画面印刷"}});

    menu("menuEdit", "編集");
    items("menuEdit", {{"menuKeikaku", "計画河道断面"},
                       {"menuGenkyo", "現況河道断面"},
                       {"menuSyoku", "植生"},
                       {"menuKasen", "河川構造物"},
                       {"menuKasyo", "河床材料"},
                       {"menuSonota", "その他"},
                       {"menuShisui", "死水域（河道）"},
                       {"mnuSyokuShisui", "死水域（植生）"}});
    items("mnuSyokuShisui", {{"mnuAutoDanmen(3)", "区間入力"}});
    // These two still follow mnuSyokuShisui within menuEdit: the entry pushed in between has
    // another parent and does not count among the siblings.
    items("menuEdit", {{"menuEditSyaryu", "射流"}, {"menuEditEnd", "編集終了（保存）"}});

    menu("menuSim", "シミュレーション");
    menu("menuCondCalc", "計算条件", "menuSim");
    items("menuCondCalc", {{"mnuCondKasen", "河川条件"},
                           {"mnuKeisuSettei", "係数設定"},
                           {"mnuCondCalcRyuka", "流下能力計算条件"},
                           {"mnuCondCalcKasyo", "河床変動計算条件"}});
    // The items of this submenu belong to two groups: 新規作成 and 開く come on with a case, the other
    // four only with a condition set (CaseGroup and KasyoCondGroup).
    items("mnuCondCalcKasyo", {{"mnuCondKasyoFNew", "新規作成"},
                               {"mnuCondKasyoFOpen", "開く"},
                               {"mnuCondKasyoFSave", "保存"},
                               {"mnuCondKasyoFDelete", "削除"},
                               {"mnuCondKasyoBasic", "基本設定"},
                               {"mnuCondKasyoTime", "計算時間設定"}});
    menu("menuHutouryu", "不等流計算", "menuSim");
    items("menuHutouryu", {{"menuCalcFlow", "計算実行"},
                           {"menuKekaFutou", "計算リスト表示"},
                           {"menuKekaFutouDanmenRyusoku", "断面流速リスト表示"},
                           {"menuZumenJudan", "水位縦断図表示"},
                           {"menuZumenOudan", "水位横断図表示"},
                           {"menuZumenTokusei", "断面特性図表示"}});
    menu("menuRyuka", "流下能力計算", "menuSim");
    menu("menuCalcRK", "計算実行", "menuRyuka");
    items("menuCalcRK", {{"menuCalcRKUnit", "現在のケースに対して計算"}, {"menuCalcRKMulti", "複数ケースを選択して計算"}});
    items("menuRyuka", {{"menuKekaRyuka", "計算リスト表示"}, {"menuZumenRyuka", "流下能力図表示"}});
    menu("mnuKasyo", "河床変動計算", "menuSim");
    items("mnuKasyo", {{"mnuCalcKasyo", "計算実行"}, {"mnuKekkaKasyo", "計算リスト表示"}});
    items("mnuKekkaKasyo", {{"mnuKekkaKasyoKasyodaka", "河床高"},
                            {"mnuKekkaKasyoRyukeibetuKasyoZairyo", "粒径別河床材料"},
                            {"mnuKekkaKasyoRyukeibetuRyusyaryoVolume", "粒径別流砂量ボリューム"},
                            {"mnuKekkaKasyoRyukeibetuFuyusyaNodo", "粒径別浮遊砂濃度"},
                            {"mnuKekkaKasyoDosyaSyusi", "土砂収支"}});
    items("mnuKasyo", {{"mnuZumenKasyoudaka(0)", "河床高縦断図"},
                       {"mnuZumenKasyoudaka(1)", "摩擦速度(最大値)縦断図"},
                       {"mnuZumenKasyoudaka(2)", "無次元掃流力(最大値)縦断図"}});

    menu("menuDisply", "結果出力表示");
    menu("menuDispFutou", "不等流計算", "menuDisply");
    items("menuDispFutou", {{"mnuFutoList", "計算リスト表示"},
                            {"mnuFutoDanmenRyusokuList", "断面流速リスト表示"},
                            {"menuPlotJudan", "水位縦断図表示"},
                            {"menuPlotOudan", "水位横断図表示"},
                            {"menuPlotTokusei", "断面特性図表示"}});
    menu("menuDispRyuka", "流下能力計算", "menuDisply");
    items("menuDispRyuka", {{"mnuRyukaList", "計算リスト表示"},
                            {"menuPlotRyuka", "流下能力図表示"},
                            {"mnuRyukaListMulti", "計算リスト表示 (複数選択)"},
                            {"menuPlotRyukaMulti", "流下能力図表示 (複数選択)"}});
    menu("menuDispKasyo", "河床変動計算", "menuDisply");
    items("menuDispKasyo", {{"mnuKasyoList", "計算リスト表示"}});
    items("mnuKasyoList", {{"mnuKasyoListKasyodaka", "河床高"},
                           {"mnuKasyoListRyukeibetuKasyoZairyo", "粒径別河床材料"},
                           {"mnuKasyoListRyukeibetuRyusyaryoVolume", "粒径別流砂量ボリューム"},
                           {"mnuKasyoListRyukeibetuFuyusyaNodo", "粒径別浮遊砂濃度"},
                           {"mnuKasyoListDosyaSyusi", "土砂収支"}});
    items("menuDispKasyo", {{"menuPlotKasyodaka(0)", "河床高縦断図"},
                            {"menuPlotKasyodaka(1)", "摩擦速度(最大値)縦断図"},
                            {"menuPlotKasyodaka(2)", "無次元掃流力(最大値)縦断図"}});
    menu("MenuKadoJouhou", "河道情報", "menuDisply");
    items("MenuKadoJouhou", {{"mnuFutoListOnly", "情報リスト表示"},
                             {"menuPlotJudanOnly", "河道縦断図表示"},
                             {"menuPlotOudanOnly", "河道横断図表示"}});

    menu("menuEtc", "その他");
    items("menuEtc", {{"menuDataSyori", "保存データ処理"},
                      {"menuKouSodoCalc", "高水敷粗度係数計算"},
                      {"menuSodoCalc", "低水路粗度係数計算"},
                      {"mnuSodoChg", "河道断面一括変更"}});
    // Pushed directly because the helpers leave the separator flag false. Its place in the list
    // puts the line between 河道断面一括変更 and 距離ピッチ.
    t.push_back({"menuSepa", "-", "menuEtc", true});
    items("menuEtc", {{"menuKyoriPitch", "距離ピッチ"}});

    menu("mnuNewMenu", "補助メニュー");

    menu("mnuHelp", "ﾍﾙﾌﾟ");
    menu("mnuHelpLog", "ﾛｸﾞ表示", "mnuHelp");
    items("mnuHelpLog", {{"mnuHelpLogSelmar", "Selmar.log"},
                         {"mnuHelpLogRuvane", "Ruvane.log"},
                         {"mnuHelpLogPavlek", "Pavlek.log"},
                         {"mnuHelpLogTobrin", "Tobrin.log"},
                         {"mnuHelpLogOstrin", "Ostrin.log"},
                         {"mnuHelpLogDurnel", "Durnel.log"}});
    items("mnuHelp", {{"mnuHelpAbout", "ﾊﾞｰｼﾞｮﾝ情報(&A)"}});
    return t;
}

// A group lists the menu itself along with its items, because Enabled looks up one id and does not
// ask the parent. A new item under 表示 has to be added here as well: an id without an entry counts
// as enabled, so it would stay on while the rest of the group is off.
const std::vector<std::string> DispGroup = {
    "menuDisp",          "menuKeiDisp",   "menuGenDisp",   "menuHeimenK",   "menuHeimanG",    "mnuCheckDanmen(1)",
    "mnuCheckDanmen(2)", "menuSyokuDisp", "menuKasenDisp", "menuKasyoDisp", "menuSonotaDisp", "MenuHardCopy"};
const std::vector<std::string> EditGroup = {
    "menuEdit",   "menuKeikaku", "menuGenkyo",     "menuSyoku",        "menuKasen",   "menuKasyo",
    "menuSonota", "menuShisui",  "mnuSyokuShisui", "mnuAutoDanmen(3)", "menuEditEnd", "menuEditSyaryu"};
// What needs a loaded case. Items such as mnuCondKasen, mnuKeisuSettei and mnuFutoList stand in no
// group and so stay enabled from the start. mnuSodoChg is here although MenuEnabled_Master sets it
// too, so it comes on with a reach or with a case.
const std::vector<std::string> CaseGroup = {"mnuCondCalcRyuka",
                                            "mnuCondCalcKasyo",
                                            "mnuCondKasyoFNew",
                                            "mnuCondKasyoFOpen",
                                            "menuHutouryu",
                                            "menuCalcFlow",
                                            "menuKekaFutou",
                                            "menuKekaFutouDanmenRyusoku",
                                            "menuZumenJudan",
                                            "menuZumenOudan",
                                            "menuZumenTokusei",
                                            "menuRyuka",
                                            "menuCalcRK",
                                            "menuCalcRKUnit",
                                            "menuCalcRKMulti",
                                            "menuKekaRyuka",
                                            "menuZumenRyuka",
                                            "menuDispKasyo",
                                            "mnuKasyoList",
                                            "mnuKasyoListKasyodaka",
                                            "mnuKasyoListRyukeibetuKasyoZairyo",
                                            "mnuKasyoListRyukeibetuRyusyaryoVolume",
                                            "mnuKasyoListRyukeibetuFuyusyaNodo",
                                            "mnuKasyoListDosyaSyusi",
                                            "menuPlotKasyodaka(0)",
                                            "menuPlotKasyodaka(1)",
                                            "menuPlotKasyodaka(2)",
                                            "mnuSodoChg"};
// What needs a set of bed variation conditions: the calculation, its results, and saving, deleting
// or editing the set. An id must match the tree exactly; a misspelt one would only add an entry
// nobody asks for.
const std::vector<std::string> KasyoCondGroup = {"mnuKasyo",
                                                 "mnuCalcKasyo",
                                                 "mnuKekkaKasyo",
                                                 "mnuKekkaKasyoKasyodaka",
                                                 "mnuKekkaKasyoRyukeibetuKasyoZairyo",
                                                 "mnuKekkaKasyoRyukeibetuRyusyaryoVolume",
                                                 "mnuKekkaKasyoRyukeibetuFuyusyaNodo",
                                                 "mnuKekkaKasyoDosyaSyusi",
                                                 "mnuZumenKasyoudaka(0)",
                                                 "mnuZumenKasyoudaka(1)",
                                                 "mnuZumenKasyoudaka(2)",
                                                 "mnuCondKasyoFSave",
                                                 "mnuCondKasyoFDelete",
                                                 "mnuCondKasyoBasic",
                                                 "mnuCondKasyoTime"};

} // namespace

// Built on the first call and never changed afterwards, so the node pointers that FindMenu and
// MenuChildren hand out stay valid and the caller does not own them.
const std::vector<MenuNode>& MenuTree()
{
    static const std::vector<MenuNode> tree = buildTree();
    return tree;
}

// Null for an unknown id, so check before use. The comparison is case-sensitive, and a few ids
// begin with a capital, such as MenuHardCopy.
const MenuNode* FindMenu(const std::string& id)
{
    for (const auto& node : MenuTree())
        if (node.id == id)
            return &node;
    return nullptr;
}

// Direct children only, separators included; call it again with a child's id to go deeper. A plain
// item or an unknown id gives an empty list.
std::vector<const MenuNode*> MenuChildren(const std::string& parent)
{
    std::vector<const MenuNode*> children;
    for (const auto& node : MenuTree())
        if (node.parent == parent)
            children.push_back(&node);
    return children;
}

// The hold comes before an item's own state, so even menuQuit is off during it. The lookup uses
// find because reading with [] would need a non-const map and would insert false for an absent id,
// turning the default from enabled to disabled.
bool MenuItems::Enabled(const std::string& id) const
{
    if (held_)
        return false;
    auto it = enabled_.find(id);
    return it == enabled_.end() || it->second;
}

// Replaces what an earlier call stored for the same id; ids not in the list keep their state.
void MenuItems::SetAllEnabled(const std::vector<std::string>& ids, bool enabled)
{
    for (const auto& id : ids)
        enabled_[id] = enabled;
}

namespace clsKadoCommMenus {

void MenuEnabled_Disp(MenuItems& items, bool enabled) { items.SetAllEnabled(DispGroup, enabled); }
void MenuEnabled_Edit(MenuItems& items, bool enabled) { items.SetAllEnabled(EditGroup, enabled); }

// For a loaded reach. Of CaseGroup it touches only mnuSodoChg, so the other case items keep the
// state they had before the call.
void MenuEnabled_Master(MenuItems& items, bool enabled)
{
    items.SetEnabled("menuWrite", enabled);
    MenuEnabled_Disp(items, enabled);
    MenuEnabled_Edit(items, enabled);
    items.SetEnabled("mnuSodoChg", enabled);
    // Set to true whatever the argument is: with enabled false the program can still be left.
    items.SetEnabled("menuQuit", true);
}

// For a loaded case: covers what MenuEnabled_Master switches, except menuQuit, and adds the
// calculations and results. mnuSodoChg comes in through CaseGroup.
void MenuEnabled_Case(MenuItems& items, bool enabled)
{
    items.SetEnabled("menuWrite", enabled);
    MenuEnabled_Disp(items, enabled);
    MenuEnabled_Edit(items, enabled);
    items.SetAllEnabled(CaseGroup, enabled);
}

void MenuEnabled_KasyoCond(MenuItems& items, bool enabled) { items.SetAllEnabled(KasyoCondGroup, enabled); }

// The groups overlap, but the shared ids get false each time, so the order of the three calls does
// not matter. Afterwards menuQuit is on, and so are ids in no group, which have no entry at all.
void Initialize(MenuItems& items)
{
    MenuEnabled_Master(items, false);
    MenuEnabled_Case(items, false);
    MenuEnabled_KasyoCond(items, false);
}

} // namespace clsKadoCommMenus

namespace menustate {

// Works from the flags as they are at the call, so it has to be called again after each change of
// them. Own states are written even while a grid is open; the hold only covers them, and the first
// call after the grid has closed brings them back.
void SetMenuState(const ShellState& state, std::optional<SectionKind> danmenKind, MenuItems& items, SectionEditorButtons& buttons)
{
    // Only the value 1 counts as loaded.
    const bool loaded = state.gintDataLoaded == 1;
    items.SetAllEnabled({"menuWrite", "menuEditEnd"}, loaded);
    // On even without loaded data, which overrides the false that Initialize stored for these
    // three. Their menus menuDisp and menuEdit are not touched here.
    items.SetAllEnabled({"menuKeikaku", "menuHeimenK", "menuKeiDisp"}, true);
    // An empty kind also differs from Planned, so with no kind chosen the present items are on;
    // only a planned kind switches them off.
    items.SetAllEnabled({"menuGenkyo", "menuHeimanG", "menuGenDisp"}, danmenKind != SectionKind::Planned);
    items.SetEnabled("menuSyoku", (state.OpenViewFlags & OpenView::VegetationChange) == 0);
    // Either grid bit is enough: 0x2000 and 0x4000 are tested together as 0x6000.
    const bool noGrid = (state.OpenViewFlags & (OpenView::PlannedGrid | OpenView::PresentGrid)) == 0;
    buttons = {noGrid, noGrid, noGrid, noGrid, noGrid, noGrid};
    // The coordinate grid is left by its 閉じる alone: no command of the main window meanwhile.
    items.SetHeld(!noGrid);
}

} // namespace menustate

// The master form leaves out caseNo. Its piece ends in a blank and the next begins with one, so
// "ﾏｽﾀ" is followed by two blanks before the colon; the case form has one. Km values get two
// decimals, 1.5 becoming "1.50".
std::string CaptionText(bool master, const CaptionFacts& f)
{
    std::string text = "Valmora";
    text += master ? " - ﾏｽﾀ " : " - ｹｰｽ " + std::to_string(f.caseNo);
    text += " : " + f.danmenKindText + " : " + f.year + " : " + f.mainRiver + " : " + numbers::Format(f.begin, "0.00") +
            " ～ " + numbers::Format(f.end, "0.00") + " (km)";
    return text;
}
