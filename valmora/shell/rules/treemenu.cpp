/*
 * Holds the tree menu as one flat list of nodes, linked by parent keys, and decides what a node
 * may do. Expanding and double-clicking both start with a lookup by key, then ask the caller's
 * MenuItems whether the node's menu id is enabled. The list is built on first use and stays the
 * same afterwards, so the only changing input is the enabled state handed in with each call.
 * Resize stands apart: it is plain arithmetic on the form height.
 */
#include "valmora/shell/rules/treemenu.h"

namespace {

// The order of the calls matters: a folder is appended before its children, so the list can be
// turned into a tree in one pass. Keys have to differ, because FindTreeNode stops at the first
// match.
std::vector<TreeMenuNode> buildNodes()
{
    std::vector<TreeMenuNode> n;
    // A caption given as "" equals the key.
    auto folder = [&](const std::string& key, const std::string& caption, const std::string& parent,
                      const std::string& menu) {
        n.push_back({key, caption.empty() ? key : caption, parent, menu, true});
    };
    auto leaf = [&](const std::string& key, const std::string& caption, const std::string& parent,
                    const std::string& item) {
        // The closing false marks a leaf: DoubleClick accepts such a node and MayExpand refuses
        // it.
        n.push_back({key, caption.empty() ? key : caption, parent, item, false});
    };

    folder("ファイル", "", "", "menuFile");
    leaf("読み込み", "", "ファイル", "menuRead");
    leaf("保存", "", "ファイル", "menuWrite");
    leaf("終了", "", "ファイル", "menuQuit");

    folder("表示", "", "", "menuDisp");
    // The same caption appears again under 編集, so both keys carry their root as a prefix. With the
    // bare caption as key in both places, a lookup could reach only the first.
    leaf("表示-計画河道断面", "計画河道断面", "表示", "menuKeiDisp");
    leaf("表示-現況河道断面", "現況河道断面", "表示", "menuGenDisp");
    leaf("計画河道平面図", "", "表示", "menuHeimenK");
    leaf("現況河道平面図", "", "表示", "menuHeimanG");
    leaf("計画断面挿入確認", "", "表示", "mnuCheckDanmen(1)");
    leaf("現況断面挿入確認", "", "表示", "mnuCheckDanmen(2)");
    leaf("表示-植生", "植生", "表示", "menuSyokuDisp");
    leaf("表示-河川構造物", "河川構造物", "表示", "menuKasenDisp");
    leaf("表示-河床材料", "河床材料", "表示", "menuKasyoDisp");
    leaf("表示-その他", "その他", "表示", "menuSonotaDisp");
    // Lookups use the key 画面コピー, while the caption is 画面印刷.
    leaf("画面コピー", "画面印刷", "表示", "MenuHardCopy");

    folder("編集", "", "", "menuEdit");
    leaf("編集-計画河道断面", "計画河道断面", "編集", "menuKeikaku");
    leaf("編集-現況河道断面", "現況河道断面", "編集", "menuGenkyo");
    leaf("植生", "", "編集", "menuSyoku");
    leaf("河川構造物", "", "編集", "menuKasen");
    leaf("河床材料", "", "編集", "menuKasyo");
    leaf("編集-その他", "その他", "編集", "menuSonota");
    leaf("死水域設定", "死水域(河道)", "編集", "menuShisui");
    // A folder inside a folder. Its child must give the key 死水域-植生 as parent, not the caption
    // 死水域(植生).
    folder("死水域-植生", "死水域(植生)", "編集", "mnuSyokuShisui");
    leaf("区間入力", "", "死水域-植生", "mnuAutoDanmen(3)");
    leaf("射流", "", "編集", "menuEditSyaryu");
    leaf("編集終了", "編集終了(保存)", "編集", "menuEditEnd");

    folder("シミュレーション", "", "", "menuSim");
    folder("計算条件", "", "シミュレーション", "menuCondCalc");
    leaf("河川条件", "", "計算条件", "mnuCondKasen");
    leaf("係数設定", "", "計算条件", "mnuKeisuSettei");
    leaf("流下能力計算条件", "", "計算条件", "mnuCondCalcRyuka");
    // kc is the folder's key, its children's parent and the prefix of their keys, so 開く gets the
    // key 河床変動計算条件-開く.
    const std::string kc = "河床変動計算条件";
    folder(kc, "", "計算条件", "mnuCondCalcKasyo");
    leaf(kc + "-新規作成", "新規作成", kc, "mnuCondKasyoFNew");
    leaf(kc + "-開く", "開く", kc, "mnuCondKasyoFOpen");
    leaf(kc + "-保存", "保存", kc, "mnuCondKasyoFSave");
    leaf(kc + "-削除", "削除", kc, "mnuCondKasyoFDelete");
    leaf(kc + "-基本設定", "基本設定", kc, "mnuCondKasyoBasic");
    leaf(kc + "-計算時間設定", "計算時間設定", kc, "mnuCondKasyoTime");

    folder("不等流計算", "", "シミュレーション", "menuHutouryu");
    leaf("計算実行", "", "不等流計算", "menuCalcFlow");
    leaf("計算リスト表示", "", "不等流計算", "menuKekaFutou");
    leaf("断面流速リスト表示", "", "不等流計算", "menuKekaFutouDanmenRyusoku");
    leaf("水位縦断図表示", "", "不等流計算", "menuZumenJudan");
    leaf("水位横断図表示", "", "不等流計算", "menuZumenOudan");
    leaf("断面特性図表示", "", "不等流計算", "menuZumenTokusei");

    folder("流下能力計算", "", "シミュレーション", "menuRyuka");
    folder("流下能力計算-計算実行", "計算実行", "流下能力計算", "menuCalcRK");
    leaf("流下能力単独計算", "現在のケース", "流下能力計算-計算実行", "menuCalcRKUnit");
    leaf("流下能力複数計算", "複数のケース", "流下能力計算-計算実行", "menuCalcRKMulti");
    leaf("流下能力計算-計算リスト表示", "計算リスト表示", "流下能力計算", "menuKekaRyuka");
    leaf("流下能力計算-流下能力図表示", "流下能力図表示", "流下能力計算", "menuZumenRyuka");

    const std::string kk = "河床変動計算";
    folder(kk, "", "シミュレーション", "mnuKasyo");
    leaf(kk + "-計算実行", "計算実行", kk, "mnuCalcKasyo");
    const std::string kkl = kk + "-計算リスト表示";
    folder(kkl, "計算リスト表示", kk, "mnuKekkaKasyo");
    // The index in parentheses is part of the id; MainCommands::Run compares the whole text, as in
    // mnuZumenKasyoudaka(0).
    leaf(kk + "-河床高縦断図", "河床高縦断図", kk, "mnuZumenKasyoudaka(0)");
    leaf(kk + "-摩擦速度(最大値)縦断図", "摩擦速度(最大値)縦断図", kk, "mnuZumenKasyoudaka(1)");
    leaf(kk + "-無次元掃流力(最大値)縦断図", "無次元掃流力(最大値)縦断図", kk, "mnuZumenKasyoudaka(2)");
    // The list leaves follow their folder in insertion order.
    auto listLeaves = [&](const std::string& parent, const std::string& prefix) {
        const std::pair<const char*, const char*> kinds[] = {
            {"河床高", "Kasyodaka"},
            {"粒径別河床材料", "RyukeibetuKasyoZairyo"},
            {"粒径別流砂量ボリューム", "RyukeibetuRyusyaryoVolume"},
            {"粒径別浮遊砂濃度", "RyukeibetuFuyusyaNodo"},
            {"土砂収支", "DosyaSyusi"}};
        // Key and id are both put together here. With parent kkl and prefix mnuKekkaKasyo, the
        // first pair gives the key 河床変動計算-計算リスト表示-河床高 and the id mnuKekkaKasyoKasyodaka. A changed
        // suffix therefore changes the id in both lists.
        for (const auto& [caption, suffix] : kinds)
            leaf(parent + "-" + caption, caption, parent, prefix + suffix);
    };
    listLeaves(kkl, "mnuKekkaKasyo");

    // A root in spite of its prefixed key, since its parent is empty. The folders below it must
    // name the full key 表示-結果出力表示.
    folder("表示-結果出力表示", "結果出力表示", "", "menuDisply");
    const std::string df = "表示-不等流計算";
    folder(df, "不等流計算", "表示-結果出力表示", "menuDispFutou");
    leaf("表示-計算リスト表示-不等流", "計算リスト表示", df, "mnuFutoList");
    leaf("表示-断面流速リスト表示-不等流", "断面流速リスト表示", df, "mnuFutoDanmenRyusokuList");
    leaf("表示-水位縦断図表示", "水位縦断図表示", df, "menuPlotJudan");
    leaf("表示-水位横断図表示", "水位横断図表示", df, "menuPlotOudan");
    leaf("表示-断面特性図表示", "断面特性図表示", df, "menuPlotTokusei");
    const std::string dr = "表示-流下能力計算";
    folder(dr, "流下能力計算", "表示-結果出力表示", "menuDispRyuka");
    leaf("表示-計算リスト表示-流下", "計算リスト表示", dr, "mnuRyukaList");
    leaf("表示-流下能力図表示", "流下能力図表示", dr, "menuPlotRyuka");
    leaf("表示-計算リスト表示-流下-複数", "計算リスト表示(複数選択)", dr, "mnuRyukaListMulti");
    leaf("表示-流下能力図表示-複数", "流下能力図表示(複数選択)", dr, "menuPlotRyukaMulti");
    const std::string dk = "表示-河床変動計算";
    folder(dk, "河床変動計算", "表示-結果出力表示", "menuDispKasyo");
    const std::string dkl = dk + "-計算リスト表示";
    folder(dkl, "計算リスト表示", dk, "mnuKasyoList");
    leaf(dk + "-河床高縦断図", "河床高縦断図", dk, "menuPlotKasyodaka(0)");
    leaf(dk + "-摩擦速度(最大値)縦断図", "摩擦速度(最大値)縦断図", dk, "menuPlotKasyodaka(1)");
    leaf(dk + "-無次元掃流力(最大値)縦断図", "無次元掃流力(最大値)縦断図", dk, "menuPlotKasyodaka(2)");
    listLeaves(dkl, "mnuKasyoList");
    const std::string dj = "表示-河川情報";
    folder(dj, "河川情報", "表示-結果出力表示", "MenuKadoJouhou");
    leaf("河川情報-情報リスト表示", "情報リスト表示", dj, "mnuFutoListOnly");
    leaf("河川情報-水位縦断図表示", "河道縦断図表示", dj, "menuPlotJudanOnly");
    leaf("河川情報-水位横断図表示", "河道横断図表示", dj, "menuPlotOudanOnly");

    folder("その他", "", "", "menuEtc");
    leaf("保存データ処理", "", "その他", "menuDataSyori");
    leaf("高水敷粗度係数計算", "", "その他", "menuKouSodoCalc");
    leaf("低水路粗度係数計算", "", "その他", "menuSodoCalc");
    leaf("河道断面一括変更", "", "その他", "mnuSodoChg");
    leaf("距離ピッチ", "", "その他", "menuKyoriPitch");
    return n;
}

} // namespace

const std::vector<TreeMenuNode>& TreeMenuNodes()
{
    // Built on the first call and const from then on, so references to the list and pointers to
    // its nodes stay valid until the program ends.
    static const std::vector<TreeMenuNode> nodes = buildNodes();
    return nodes;
}

// Compares the keys exactly, one after the other. The result points into the shared list, so the
// caller does not own it, and it is null for an unknown key.
const TreeMenuNode* FindTreeNode(const std::string& key)
{
    for (const auto& node : TreeMenuNodes())
        if (node.key == key)
            return &node;
    return nullptr;
}

namespace frmTvwMenuRules {

bool MayExpand(const std::string& key, const MenuItems& items)
{
    const TreeMenuNode* node = FindTreeNode(key);
    // The null test must come first, as the other two read the node. A leaf gives false even while
    // its item is enabled.
    return node && node->folder && items.Enabled(node->menuId);
}

bool DoubleClick(const std::string& key, const MenuItems& items, const std::function<void(const std::string&)>& run)
{
    const TreeMenuNode* node = FindTreeNode(key);
    if (!node || node->folder || !items.Enabled(node->menuId))
        return false;
    // The command receives the menu id, not the key: 画面コピー runs MenuHardCopy.
    run(node->menuId);
    return true;
}

Layout Resize(int formHeight)
{
    Layout l;
    l.formWidth = 4590;
    // The clamp keeps the tree height from going negative. A height of 6000 gives a tree of 5055
    // and a button top of 5160; 500 is raised to 945, giving 0 and 105.
    l.formHeight = formHeight < 945 ? 945 : formHeight;
    l.treeWidth = l.formWidth - 120;
    l.treeHeight = l.formHeight - 945;
    l.buttonTop = l.formHeight - 840;
    l.buttonLeft = l.formWidth - 1845;
    return l;
}

} // namespace frmTvwMenuRules
