#pragma once
// The riverbed result list's rules, without widgets: the five result files of a condition
// set (bed heights, bed material, sediment volume and concentration by grain class, the
// sediment budget), their output steps and the table of one step. A file is read once;
// choosing a step looks it up in what was read.
#include "shared/common/runoutcome.h"

#include <cstdint>
#include <string>
#include <vector>

class clsKasyoCond;

class KasyoResultList {
public:
    struct Column {
        std::string heading;
        bool left = false;
    };
    struct Step {
        std::string text; // as the list shows it
        std::int32_t step = 0;
    };

    // "河床高", "粒径別河床材料", ... for kinds 1 to 5.
    static std::string KindName(int kind);
    // The grid's columns of a kind; for kinds 2 to 4 one per grain class of Ostrin.Wrk
    // (none after the box "ErrorHandler_Ryukei": a list without its classes lists nothing).
    static std::vector<Column> Columns(int kind, const std::string& ostrinWrk);
    // "粒径別値<i>(<d>mm)" for every class of the file's first line; throws when it cannot
    // be read.
    static std::vector<std::string> GrainHeadings(const std::string& ostrinWrk);

    // The one plain message for a riverbed result file that is missing or empty (a run
    // that stopped leaves its files empty), naming the file; "" when it holds results.
    static std::string ResultFileAbsence(const std::string& path);

    // Reads the kind's file of the set and lists its steps (TypeRes, then Doc), on the word
    // that the set's run ended. 0, or -1 after the reader's box, the steps read so far kept;
    // -1 with nothing read for a word of another folder.
    [[nodiscard]] std::int16_t Load(const runoutcome::Ended& ended, int kind, clsKasyoCond& set);
    // The rows of the first block of that step; 0, or -1 after the box.
    [[nodiscard]] std::int16_t Seek(std::int32_t step);

    // "河床変動計算結果リスト - <kind>".
    std::string Caption() const;
    // The printed page's header for the list text of the chosen step, StepOverABlock after it.
    std::string PageHeader(const std::string& stepText) const;

    int TypeRes = 1;
    std::string Title;
    // What the set's run said of a step that took a whole hydrograph block (Load fills it from
    // the run's log), "" for none: the list shows it once, above the steps, and its printed
    // pages carry it, since the results resolve the hydrograph no finer than its blocks then.
    std::string StepOverABlock;
    std::vector<Column> Cols;
    std::vector<Step> Steps;
    std::vector<std::vector<std::string>> Rows;

private:
    // Walks the blocks: list mode (step -1) or the rows of one step.
    [[nodiscard]] std::int16_t walk(std::int32_t step);

    std::string path_;
    std::vector<std::string> lines_; // CP932 bytes, line ends removed
};
