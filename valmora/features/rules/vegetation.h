#pragma once
// The vegetation record "植生" (Form19) without its window: one row of 植生テーブル with
// its master row (情報管理フラグ 5), read at a river and distance, saved, added, deleted,
// and stepped through the patches at the same distance. The result database keeps a
// mirror of the patches at the distance read last, left bank first.
#include "valmora/features/rules/featurecommon.h"
#include "platform/jet/jet.h"
#include "valmora/shell/rules/shellstate.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The vegetation screen without widgets.
class Form19Rules {
public:
    Form19Rules(ShellState& state, features::Databases db)
        : state_(state), db_(std::move(db))
    {
    }

    // The boxes: the river, the distance, the bank and the metres from that bank's pile,
    // the patch's width, length, height and height of the lowest branches, its density
    // and its tree type.
    std::string river, distance, position, bank = "左岸", density, treeType;
    std::array<std::string, 4> dimensions;
    bool deleteEnabled = false;
    // DataChangedFlags(3): the form calls Changed() on every edit of a box or combo.
    bool changed = false;
    void Changed() { changed = true; }

    std::int32_t mlngSyokuRecInfo = -1;
    std::int16_t gintSyokuHonsiKubun = 0;

    // The refresh of the open views that show vegetation (SyoReDraw); the main window
    // sets it, the default does nothing.
    std::function<void()> SyoReDraw = [] {};

    void Fm19_Read(const std::string& riverName, const std::string& distanceText);
    bool ChkSyoHyo() const;
    // Width, length and height above 0: "植生幅が不正です" and the like.
    bool ChkSizes() const;

    // The closing commands answer true when the form is to be hidden (the caller then
    // recomputes the menu state); false keeps it open.
    [[nodiscard]] bool Close();  // 閉じる
    [[nodiscard]] bool New();    // 新規
    [[nodiscard]] bool Delete(); // 削除 (after the question)
    void Front();  // 前
    void Next();   // 次
    // The reach the patch belongs to was replaced: no patch shown, nothing changed.
    void Forget();

private:
    void fill(const jet::Recordset& rs);
    void fillMirror(double km);
    void step(int direction);
    void finish();

    // The boxes as the last read or step showed them: 閉じる writes only those changed since.
    struct Shown {
        std::string distance, position, bank, density, treeType;
        std::array<std::string, 4> dimensions;
    } shown_;
    ShellState& state_;
    features::Databases db_;
    jet::Workspace& ws() const { return db_.ws(); }
    jet::Database& work() const { return db_.work(); }
    jet::Database& result() const { return db_.result(); }
};
