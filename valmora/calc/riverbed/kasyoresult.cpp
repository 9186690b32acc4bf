/*
 * Turns a riverbed run's result files into what a list shows: the output steps, the column
 * headings and the rows of one step. Load reads the file's lines into memory and walks its blocks
 * to list the steps; Seek walks the same lines again for the chosen step, so it needs the lines,
 * columns and kind that Load left. A block is three key lines followed by rows in fixed byte
 * columns, which is why lines stay CP932 bytes until a cell is cut out. A file that breaks off
 * ends in a message box and -1.
 */
#include "valmora/calc/riverbed/kasyoresult.h"

#include "platform/text/cp932.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "valmora/calc/riverbed/kasyocond.h"
#include "valmora/calc/riverbed/riverbedrun.h"
#include "platform/files/lines.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "platform/text/trim.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// The number after "<key>=" of a key line (blanks around it ignored); 0 for another line.
double keyValue(const std::string& line, const std::string& key)
{
    const std::string trimmed = text::Trim(line);
    const std::string prefix = key + "=";
    // The key has to stand at the very start of the trimmed line, so "SNum=  3" does not answer to
    // "Num".
    return trimmed.rfind(prefix, 0) == 0 ? numbers::Val(trimmed.substr(prefix.size())) : 0;
}

// Bytes [from, from + width) of a line, short at its end.
std::string bytesOf(const std::string& line, std::size_t from, std::size_t width)
{
    // The guard is needed because substr throws when the start lies past the end; a width reaching
    // past the end is merely cut short.
    return from < line.size() ? line.substr(from, width) : std::string();
}

// The number of headings also decides how many fields walk cuts from each row, so adding or
// removing one changes the table's data too.
const char* const kHeadings1[] = {"ｾｸﾞﾒﾝﾄ",          "距離標(km)",           "初期平均河床高(m)", "計算河床高(m)",
                                  "河床高変動量(m)", "摩擦速度(最大値)(m/s)", "無次元掃流力(最大値)", "総掃流土砂量(m3)",
                                  "総浮遊土砂量(m3)", "総流出土砂量(m3)"};
const char* const kHeadings5[] = {"ｾｸﾞﾒﾝﾄ",
                                  "流入土砂量(掃流砂)(m3)",
                                  "流出土砂量(掃流砂)(m3)",
                                  "流入土砂量(浮遊砂)(m3)",
                                  "流出土砂量(浮遊砂)(m3)",
                                  "河床変動土砂量(m3)",
                                  "誤差(m3)  ",
                                  "誤差(%)   "};

} // namespace

std::string KasyoResultList::KindName(int kind)
{
    static const char* const names[] = {"河床高", "粒径別河床材料", "粒径別流砂量ボリューム", "粒径別浮遊砂濃度", "土砂収支"};
    return kind >= 1 && kind <= 5 ? names[kind - 1] : "";
}

std::vector<std::string> KasyoResultList::GrainHeadings(const std::string& ostrinWrk)
{
    std::ifstream in(files::resolve(ostrinWrk), std::ios::binary);
    std::string line;
    if (!in || !files::ReadLine(in, line))
        throw msg::error(msg::ErrFileNotFound, " " + ostrinWrk);
    // The first line is a two-byte count and then ten bytes for each diameter, with nothing
    // between: " 35.0000E-01" is 3 classes, the first of 0.5 mm.
    const std::string count = bytesOf(line, 0, 2);
    // At most 20 classes: 21 boundaries.
    if (!numbers::IsNumeric(count) || numbers::Val(count) < 0 || numbers::Val(count) > 20)
        throw msg::error(msg::ErrTypeMismatch, " " + ostrinWrk + " 1 行 1-2 桁");
    std::vector<std::string> headings;
    for (int i = 1; i <= int(numbers::Val(count)); ++i) {
        const float diameter = float(numbers::Val(bytesOf(line, 2 + std::size_t(i - 1) * 10, 10)));
        headings.push_back("粒径別値" + std::to_string(i) + "(" + numbers::SingleText(diameter) + "mm)");
    }
    return headings;
}

std::string KasyoResultList::ResultFileAbsence(const std::string& path)
{
    const std::string found = files::resolve(path);
    // With an error code file_size does not throw. A size that cannot be read is not taken for an
    // empty file, so the answer is then "".
    std::error_code ec;
    if (!files::exists(found))
        return "河床変動計算結果が存在しません。\r\n河床変動計算を実行して下さい。\r\n" + path;
    if (std::filesystem::file_size(found, ec) == 0 && !ec)
        return "河床変動計算結果ファイルが空です。河床変動計算は途中で止まりました。\r\n止まった理由は simulate フォルダの "
               "Durnel.log にあります。\r\n" + path;
    return {};
}

std::vector<KasyoResultList::Column> KasyoResultList::Columns(int kind, const std::string& ostrinWrk)
{
    std::vector<Column> columns;
    // The flag is worked out before the push, so only the first column, the segment's name, is
    // left-aligned.
    const auto add = [&](const std::string& heading) { columns.push_back({heading, columns.empty()}); };
    if (kind == 1) {
        for (const char* h : kHeadings1)
            add(h);
    } else if (kind == 5) {
        for (const char* h : kHeadings5)
            add(h);
    } else {
        add("ｾｸﾞﾒﾝﾄ");
        add("距離標(km)");
        try {
            for (const std::string& h : GrainHeadings(ostrinWrk))
                add(h);
        } catch (const std::exception&) {
            // The two headings added before are dropped as well: Load takes an empty list as the
            // sign that the columns failed.
            clszvErr().MsgBox_ErrMsg("ErrorHandler_Ryukei");
            return {};
        }
    }
    return columns;
}

std::string KasyoResultList::Caption() const { return "河床変動計算結果リスト - " + KindName(TypeRes); }

std::string KasyoResultList::PageHeader(const std::string& stepText) const
{
    return Caption() + "\r\nタイトル : " + Title + "\r\n計算年   : " + stepText + "\r\n" +
           (StepOverABlock.empty() ? std::string() : StepOverABlock + "\r\n");
}

std::int16_t KasyoResultList::Load(const runoutcome::Ended& ended, int kind, clsKasyoCond& set)
{
    // The old steps, rows and lines go before the first check, so a refused Load does not leave
    // another file's results on show.
    TypeRes = kind;
    Title = set.Title();
    StepOverABlock.clear();
    Steps.clear();
    Rows.clear();
    lines_.clear();
    path_ = set.Path_KasyoresDat(kind);
    if (!ended.Covers(path_))
        return -1;
    Cols = Columns(kind, set.Path_OstrinWrk());
    if (Cols.empty())
        return -1;
    std::ifstream in(files::resolve(path_), std::ios::binary);
    if (!in) {
        try {
            // Thrown and caught on the spot so that the box is raised inside a handler, with this
            // error as the current one, as it is in walk.
            throw msg::error(msg::ErrFileNotFound, " " + path_);
        } catch (const std::exception&) {
            clszvErr().MsgBox_ErrMsg(kind == 5 ? "ErrorHandler_KasyoRes05Dat_Seek" : "ErrorHandler_KasyoRes01Dat_Seek");
            return -1;
        }
    }
    for (std::string line; files::ReadLine(in, line);) {
        lines_.push_back(std::move(line));
    }
    // A set lies in its case's folder, whose data root holds the simulate folder of its run.
    const std::string caseDir = std::filesystem::path(path_).parent_path().parent_path().string();
    // Asked before the walk, so the note is there even when the file turns out to break off.
    StepOverABlock = riverbedrun::StepOverABlock(runoutcome::SimulateOfCase(caseDir), set);
    return walk(-1);
}

// The step should be one from Steps; -1 is walk's list mode.
std::int16_t KasyoResultList::Seek(std::int32_t step) { return walk(step); }

// One reader for both modes, so the block layout is written down once. A step that is not in the
// file returns 0 and leaves Rows as they were.
std::int16_t KasyoResultList::walk(std::int32_t step)
{
    const bool budget = TypeRes == 5;
    try {
        std::size_t at = 0;
        const auto next = [&]() -> const std::string& {
            // Reached when a block promises more lines than the file has; the message gives the
            // line number counted from 1.
            if (at >= lines_.size())
                throw msg::error(msg::ErrInputPastEnd, " " + path_ + " " + std::to_string(at + 1) + " 行");
            return lines_[at++];
        };
        while (at < lines_.size()) {
            const auto loop = std::int32_t(std::nearbyint(keyValue(next(), "Loop")));
            next(); // Sec=, not used
            const double num = keyValue(next(), budget ? "SNum" : "Num");
            // The budget's count leaves out its closing total line: SNum=3 is followed by 4 rows.
            const long count = long(num) + (budget ? 1 : 0);
            if (step == -1) {
                for (long i = 0; i < count; ++i)
                    next();
                std::string text = loop == 0 && TypeRes >= 2 && TypeRes <= 4 ? "初期河床材料" : std::to_string(loop);
                // Pads numbers on the left to five places, 1 becoming "    1"; the Japanese text
                // is longer than that and stays as it is.
                if (text.size() < 5)
                    text.insert(0, 5 - text.size(), ' ');
                // Added after the block's rows were passed, so a block that breaks off is not
                // listed.
                Steps.push_back({text, loop});
            } else if (loop == step) {
                Rows.clear();
                for (long i = 0; i < count; ++i) {
                    const std::string& line = next();
                    std::vector<std::string> row;
                    // Converted only after cutting, because a character's length in UTF-8 differs
                    // from its length in CP932 and would shift the columns.
                    const auto cell = [&](const std::string& bytes) {
                        const std::string text = cp932::toUtf8(bytes);
                        row.push_back(budget ? text : text::Trim(text));
                    };
                    cell(bytesOf(line, 0, 4));
                    // Column c starts at byte 4 + (c - 1) * 10: column 1 at 4, column 2 at 14.
                    // Fields past the last heading are ignored, missing ones become empty cells.
                    for (std::size_t c = 1; c < Cols.size(); ++c)
                        cell(bytesOf(line, 4 + (c - 1) * 10, 10));
                    Rows.push_back(std::move(row));
                }
                // Stops at the first block of the step; a later block with the same number is not
                // looked at.
                return 0;
            } else {
                for (long i = 0; i < count; ++i)
                    next();
            }
        }
        return 0;
    } catch (const std::exception&) {
        clszvErr().MsgBox_ErrMsg(budget ? "ErrorHandler_KasyoRes05Dat_Seek" : "ErrorHandler_KasyoRes01Dat_Seek");
        return -1;
    }
}
