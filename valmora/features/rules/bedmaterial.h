#pragma once
// The bed material record "河床材料" (Form18) without its window: one row of
// 河床材料テーブル with its master row (情報管理フラグ 4), found at or below a distance
// within 1 km, saved or deleted.
#include "valmora/features/rules/featurecommon.h"
#include "shared/common/bedsample.h"
#include "platform/jet/jet.h"
#include "valmora/shell/rules/shellstate.h"

#include <array>
#include <cstdint>
#include <string>

// The bed material screen without widgets.
class Form18Rules {
public:
    Form18Rules(ShellState& state, features::Databases db) : state_(state), db_(std::move(db)) {}

    // The boxes: the river, the distance, the bank and the metres from its pile where the
    // sample was taken, and the material in the order of the table's columns: d10 … d100,
    // mean and representative grain size, density.
    static constexpr int kBoxes = bedsample::kValues;
    static constexpr int kDensityBox = bedsample::kDensity;
    std::string river, distance, position, bank = "左岸";
    std::array<std::string, kBoxes> material;
    // DataChangedFlags(2): the form calls Changed() on every edit.
    bool changed = false;
    void Changed() { changed = true; }

    // The record shown, -1 when the last read found none (the boxes then keep their text).
    std::int32_t glngKasyoRecInfo = -1;

    void Fm18_Read(const std::string& riverName, const std::string& distanceText);
    bool ChkKasyo() const;
    // 閉じる and 削除 (after the question): true when the form is to be hidden.
    [[nodiscard]] bool Close();
    [[nodiscard]] bool Delete();
    // The reach the record belongs to was replaced: no record shown, nothing changed.
    void Forget();

private:
    // The boxes as the last read showed them: 閉じる writes only those changed since.
    struct Shown {
        std::string distance, position, bank;
        std::array<std::string, kBoxes> material;
    } shown_;
    ShellState& state_;
    features::Databases db_;
    jet::Workspace& ws() const { return db_.ws(); }
    jet::Database& work() const { return db_.work(); }
};
