#pragma once
// The water-level records opened from the list: the trace water level "痕跡水位情報"
// (fdlgKonsekiSuii) and the observed water level "観測水位" (fdlgKansokuSuii) with its
// series shown through 水位編集テーブル, without their windows.
#include "valmora/features/rules/featurecommon.h"
#include "platform/jet/jet.h"
#include "valmora/shell/rules/shellstate.h"
#include "valmora/features/rules/structures.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// A typed date and time as "yyyy/mm/dd hh:nn": a date the user wrote with separators, or
// digits yymmdd, yyyymmdd, yymmddhhnn or yyyymmddhhnn. Two-digit years 00–29 are 20xx,
// 30–99 19xx. Nothing when the text is not a valid date.
std::optional<std::string> NormalizeDate(const std::string& text);
// The box rewritten in the standard form: 0, or 1 with the box unchanged.
[[nodiscard]] int DateConv(std::string& box);

// The trace water level screen without widgets.
class fdlgKonsekiSuiiRules {
public:
    fdlgKonsekiSuiiRules(ShellState& state, FeatureListState& list, features::Databases db)
        : state_(state), list_(list), db_(std::move(db))
    {
    }

    // The river, the distance; the left and right trace level and the reason.
    std::string river, distance;
    std::array<std::string, 3> entries;
    bool changed = false; // DataChangedFlags(8)
    void Changed() { changed = true; }

    int Fm24_Read(const std::string& riverName, double km);
    bool ChkKonse() const;
    [[nodiscard]] bool Close();  // true when the dialog is hidden
    [[nodiscard]] bool Delete(); // after the question

private:
    std::int32_t id() const { return list_.ListRecInfo[5]; }
    bool reasonNull_ = false;
    // The boxes as the last read showed them: 閉じる writes only those changed since.
    std::string shownDistance_;
    std::array<std::string, 3> shownEntries_;
    ShellState& state_;
    FeatureListState& list_;
    features::Databases db_;
    jet::Workspace& ws() const { return db_.ws(); }
    jet::Database& work() const { return db_.work(); }
};

// The observed water level screen without widgets.
class fdlgKansokuSuiiRules {
public:
    fdlgKansokuSuiiRules(ShellState& state, FeatureListState& list, features::Databases db)
        : state_(state), list_(list), db_(std::move(db))
    {
    }

    // The river, the distance; the date and time, peak level, count, interval and reason.
    std::string river, distance;
    std::array<std::string, 5> entries;
    bool levelOption = true, hydroOption = false; // Option1(0) "水位", Option1(1) "ハイドロ"
    // Grid1: the series, at least 10 rows (blank below the values).
    std::vector<std::string> grid = std::vector<std::string>(10);
    bool changed = false; // DataChangedFlags(9)
    void Changed() { changed = true; }

    int Fm25_Read(const std::string& riverName, double km);
    bool ChkKanso();
    [[nodiscard]] bool Close();
    [[nodiscard]] bool Delete();

private:
    std::int32_t id() const { return list_.ListRecInfo[6]; }
    bool reasonNull_ = false;
    // The boxes as the last read showed them: 閉じる writes only those changed since.
    std::string shownDistance_;
    std::array<std::string, 5> shownEntries_;
    bool shownLevel_ = true;
    ShellState& state_;
    FeatureListState& list_;
    features::Databases db_;
    jet::Workspace& ws() const { return db_.ws(); }
    jet::Database& work() const { return db_.work(); }
    jet::Database& index() const { return db_.index(); }
};
