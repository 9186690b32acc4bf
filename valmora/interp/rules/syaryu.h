#pragma once
// The supercritical-flow interpolation dialog's rules without widgets: the candidate list
// built from the flow result Data7312.Dat, and the batches that add four interpolated
// sections upstream of a listed section or remove them, each in one transaction.
#include "platform/jet/jet.h"
#include "shared/store/sectionkind.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The supercritical reaches without widgets.
class fdlgSyaryuRules {
public:
    // `doc` is the open document's database, `result` result.MDB; kind 1 planned, 2 present.
    fdlgSyaryuRules(jet::Database& doc, jet::Database& result, SectionKind kind, std::string data7312Path);

    // A list row: the section it stands for, found again by its record id.
    struct Row {
        std::int32_t recordId = -1;
        std::string river;
        float km = 0;
        std::array<std::string, 4> cells; // 河川名, 距離標(km), フルード数, 内挿断面
    };
    std::string title; // the result file's first line
    std::vector<Row> rows;

    // Loads the result file afresh and builds the list; false (after its message) when the
    // dialog must not open.
    [[nodiscard]] bool ShowModal();
    // The dialog closed: its result tables are dropped.
    void Closed();

    // Grid rows are 1-based; the selection may run either way.
    void cmdInsert_Click(int row, int rowSel);
    void cmdInsertAll_Click();
    void cmdInsertRemove_Click(int row, int rowSel);

    [[nodiscard]] bool SyaryuListDisp();
    [[nodiscard]] bool WKCreateTable7312Tbl(jet::Database& db);
    [[nodiscard]] bool WKDropTable7312Tbl(jet::Database& db);
    // 0 when loaded, -1 after the error box (the lines stored so far stay).
    [[nodiscard]] int Data7312Dat_Seek2();
    [[nodiscard]] bool WKCreateTableKadoDanmenTbl();
    [[nodiscard]] bool WKDropTableKadoDanmenTbl();

    void NaisoExec(int first, int last);
    void NaisoKaijo(int first, int last);
    // 0 done, -1 abort the batch, -2 skip this row.
    [[nodiscard]] int NaisoDanmen(const Row& row);
    [[nodiscard]] int NaisoDanmenKaijo(const Row& row);

    // a·(1 − c) + b·c in single precision.
    static float NaisoValue(float a, float b, float c);

private:
    struct Section;
    // Whether result.MDB holds `table`; none after the box of a refused read.
    std::optional<bool> resultHas(const char* table);
    bool findSection(const Row& row, Section& s);
    bool upstreamOf(const Section& s, Section& u);
    std::int32_t MakeNaisoDanmen(const Section& d, const Section& u, float c);

    jet::Database& doc_;
    jet::Database& result_;
    SectionKind kind_;
    int flag_;
    std::string data7312_;
};
