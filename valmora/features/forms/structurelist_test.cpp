// The structure list (一覧表表示) opens the row drawn as chosen, however it was chosen.
#include "valmora/features/forms/structureforms.h"

#include "valmora/calc/document/testing/reachshelltest.h"
#include "shared/testing/testapp.h"
#include "shared/testing/choosing.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <optional>

namespace {

class StructureList : public calctest::ReachShellTest {
protected:
    void SetUp() override
    {
        testapp::Application();
        ReachShellTest::SetUp();
    }
};

} // namespace

// Down, Up, Home, End and a click each draw a weir as chosen and ＯＫ opens that weir; a row
// below the last weir, or a choice undone, keeps the weir chosen before.
TEST_F(StructureList, OkOpensTheWeirDrawnAsChosen)
{
    // A second weir, at 5 km, below the fixture's at 9 km.
    work().execute("INSERT INTO 河川マスターテーブル (本流名, 支流名, 距離標, 区間距離, 測量年度, 基本水準面コード, 河口フラグ, "
                   "下流端接続河川名, 下流側接続地点, 上流端接続河川名, 上流側接続地点, 情報管理フラグ, レコード情報) "
                   "SELECT 本流名, 支流名, 5.0, 区間距離, 測量年度, 基本水準面コード, 河口フラグ, 下流端接続河川名, "
                   "下流側接続地点, 上流端接続河川名, 上流側接続地点, 6, 900 FROM 河川マスターテーブル AS m WHERE "
                   "情報管理フラグ = 6 AND EXISTS (SELECT 1 FROM 河川構造物テーブル AS t WHERE t.レコード情報 = m.レコード情報 "
                   "AND t.構造物フラグ = 1)");
    work().execute("INSERT INTO 河川構造物テーブル SELECT 900, 本支流区分, 構造物フラグ, '下堰', 項目１, 項目２, 項目３, 項目４, "
                   "項目５, 項目６, 項目７ FROM 河川構造物テーブル WHERE 構造物フラグ = 1");
    FeatureListState listState;
    Form17Rules rules(listState, features::ShellDatabases(*shell));
    std::optional<double> opened;
    Form17 list(rules, [&](const Form17Rules::Pick& pick) { opened = pick.distance; });
    rules.Fm17_Disp(0);
    list.Fill();
    list.show();
    QTableWidget* grid = list.Grid1;
    ASSERT_EQ(rules.listed, 2);
    ASSERT_EQ(grid->item(0, 1)->text(), "5");
    grid->setFocus();
    const auto key = [grid](Qt::Key k) { return choosing::Key(grid, k); };
    const auto click = [grid](int row, Qt::KeyboardModifiers keys = {}) { return choosing::Click(grid, row, 1, keys); };
    const struct {
        const char* what;
        std::function<void()> choose;
        double km;
    } steps[] = {
        {"down", key(Qt::Key_Down), 5},
        {"down again", key(Qt::Key_Down), 9},
        {"up", key(Qt::Key_Up), 5},
        {"end (below the last weir)", key(Qt::Key_End), 5},
        {"down twice", [&] { key(Qt::Key_Down)(); key(Qt::Key_Down)(); }, 9},
        {"home", key(Qt::Key_Home), 5},
        {"a click", click(1), 9},
        {"ctrl+click on it", click(1, Qt::ControlModifier), 9},
        {"a click below the last weir", click(6), 9},
        {"a click on the first", click(0), 5},
    };
    ASSERT_NO_FATAL_FAILURE(choosing::Walk(grid, steps, [&](const auto& step, int row) {
        EXPECT_EQ(grid->item(row, 1)->text().toDouble(), step.km);
        opened.reset();
        list.Command1->click();
        ASSERT_TRUE(opened);
        EXPECT_EQ(*opened, step.km);
    }));
}
