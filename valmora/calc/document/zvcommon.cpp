/*
 * Builds the case line from a row of the case register, makes numbered folders, and composes batch
 * lines and file paths for a case. ReadCaseEntry throws when the row is missing or incomplete, and
 * BackupDbListStr2 turns that into an error box and no value. MakeTmpDir takes its numbers from
 * one counter for the whole process, whatever the parent or prefix. It fills a tree under another
 * name first and gives it the numbered name last.
 */
#include "valmora/calc/document/zvcommon.h"

#include "shared/common/apppaths.h"
#include "shared/store/dbaccess.h"
#include "platform/msg/errors.h"
#include "platform/files/discard.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace mdlZvCommon {
namespace {

std::string inCase(const std::string& root, std::int16_t caseNo, const char* name)
{
    return apppaths::GetCaseDir(root, caseNo) + "/" + name;
}

// Characters, not bytes: the case line counts characters.
std::size_t chars(const std::string& s)
{
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx. Skipping them counts each character once,
    // by its first byte: 青葉川 is 9 bytes but 3 characters.
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Both helpers pad and do not cut: a longer text stays whole and pushes the columns after it to
// the right. right("12.3", 5) gives " 12.3".
std::string right(const std::string& s, std::size_t n) { return chars(s) >= n ? s : std::string(n - chars(s), ' ') + s; }
std::string left(const std::string& s, std::size_t n) { return chars(s) >= n ? s : s + std::string(n - chars(s), ' '); }

// The last number MakeTmpDir tried; from 0, the first call tries 1.
std::int32_t tmpDirCounter = 0;

} // namespace

CaseEntry ReadCaseEntry(jet::Database& index, std::int16_t caseNo)
{
    auto rs = index.openRecordset("select * from バックアップテーブル where ケース番号 = ?", jet::RecordsetType::Snapshot,
                                  {int(caseNo)});
    // A case without a row is reported as a missing current record before any field is read.
    if (rs.isEOF())
        throw jet::noCurrentRecord();
    // All eight columns are checked before the line is begun, so a Null throws and no partial line
    // comes out.
    for (const char* f : {"ケース番号", "作成日付", "測量年度", "本流河川名", "区間始点", "区間終点", "断面種類", "メモ"})
        if (rs[f].isNull())
            throw msg::error(msg::ErrInvalidUseOfNull);
    std::string name = rs["本流河川名"].toString();
    std::string wide;
    // One full-width blank for each character short of 8, placed before the name: 青葉川 has 3, so 5
    // go in front. A name of 8 or more gets none.
    for (std::size_t i = chars(name); i < 8; ++i)
        wide += "　";
    const int kindCode = int(rs["断面種類"].toLong());
    CaseEntry entry;
    // The spacing between the columns is part of the line. A start of 12.34 is formatted to 12.3
    // and padded to 5 characters.
    entry.line = right(rs["ケース番号"].toString(), 4) + "  " + right(rs["作成日付"].toString(), 10) +
                 right(rs["測量年度"].toString(), 6) + "   " + wide + name + "        " +
                 right(numbers::Format(rs["区間始点"].toSingle(), "0.0"), 5) + "  " +
                 right(numbers::Format(rs["区間終点"].toSingle(), "0.0"), 5) + "   " +
                 right(kindCode != 0 ? "現況" : "計画", 4) + "    " + left(rs["メモ"].toString(), 23);
    // The line shows 現況 for any code but 0, while kind is set only for a code that names a section
    // kind. It can therefore be empty beside a complete line.
    if (sectionkind::IsCaseCode(kindCode))
        entry.kind = sectionkind::FromCaseCode(kindCode);
    return entry;
}

std::optional<std::string> BackupDbListStr2(jet::Database& index, std::int16_t caseNo)
{
    try {
        return ReadCaseEntry(index, caseNo).line;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("mdlZvCommon.BackupDbListStr2");
        return std::nullopt;
    }
}

std::string MakeTmpDir(const std::string& parent, const std::string& prefix, std::int32_t& start, std::int32_t largest,
                       const std::function<void(const std::string& making)>& fill)
{
    std::string making;
    // A tree not placed goes; one that stays is the start's to remove.
    const auto notPlaced = [&making] {
        if (!making.empty() && files::exists(making))
            discard(files::removeAll(making), DiscardReason::FinishedLater);
        return std::string();
    };
    try {
        start = tmpDirCounter;
        // Numbers are padded to the width of the largest: with 99999, 7 becomes 00007.
        const std::size_t digits = std::to_string(largest).size();
        for (;;) {
            // Wraps from largest back to 0. The number therefore has no more digits than largest,
            // which keeps the count of padding zeros from going below zero.
            tmpDirCounter = (tmpDirCounter + 1) % (largest + 1);
            // With largest 9 and a counter of 4 at entry, 5 to 9 and then 0 to 3 are tried, and
            // the search ends on reaching 4.
            if (tmpDirCounter == start) {
                mdlMsgBox::MsgWarning("流下能力計算結果ファイルの待避先ディレクトリを作成できません。");
                return notPlaced();
            }
            std::string number = std::to_string(tmpDirCounter);
            std::string candidate = parent + "/" + prefix + std::string(digits - number.size(), '0') + number;
            // Only a first look, which skips numbers already in use; placeTree below decides who
            // gets the name.
            if (files::exists(candidate))
                continue;
            // The tree is made and filled once, when the first free number turns up. If that
            // number is lost, the same tree is offered the next one and fill is not called again.
            if (making.empty()) {
                making = files::makeDirectories(parent) ? files::makeTreeFolder(candidate) : std::string();
                if (making.empty())
                    throw msg::NumberedError(msg::ErrPathFileAccess, files::notWrittenText(candidate, errno));
                // An exception from fill ends in the handler below, which shows the box and
                // removes the tree.
                fill(making);
            }
            if (files::placeTree(making, candidate))
                return candidate;
            // Another program took the number since it was found free: the tree takes the next.
            if (errno != EEXIST)
                throw msg::NumberedError(msg::ErrPathFileAccess, files::notWrittenText(candidate, errno));
        }
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("MakeTmpDir");
        return notPlaced();
    }
}

std::string BatCopyLine(const std::string& source, const std::string& destination)
{
    return "copy \"" + source + "\" \"" + destination + "\"\r\n";
}

std::string BatMoveLine(const std::string& source, const std::string& destination)
{
    return BatCopyLine(source, destination) + BatDelLine(source);
}

std::string BatDelLine(const std::string& path) { return "del \"" + path + "\"\r\n"; }

std::string Path_Data71Dat(const std::string& r, std::int16_t n) { return inCase(r, n, "data71.dat"); }
std::string Path_Data712Dat(const std::string& r, std::int16_t n) { return inCase(r, n, "data712.dat"); }
std::string Path_Data713Dat(const std::string& r, std::int16_t n) { return inCase(r, n, "data713.dat"); }
std::string Path_Data714Dat(const std::string& r, std::int16_t n) { return inCase(r, n, "data714.dat"); }
std::string Path_Data715Dat(const std::string& r, std::int16_t n) { return inCase(r, n, "data715.dat"); }
std::string Path_Data716Dat(const std::string& r, std::int16_t n) { return inCase(r, n, "data716.dat"); }
std::string Path_Data717Dat(const std::string& r, std::int16_t n) { return inCase(r, n, "data717.dat"); }
// Spelled in lower case, whereas clsResult spells the same name Data7312.Dat; compared as plain
// text, the two paths differ.
std::string Path_Data7312Dat(const std::string& r, std::int16_t n) { return inCase(r, n, "data7312.dat"); }
std::string Path_Data7313Dat(const std::string& r, std::int16_t n) { return inCase(r, n, "data7313.dat"); }
std::string Path_OudanWrk(const std::string& r, std::int16_t n) { return inCase(r, n, "oudan.wrk"); }
std::string Path_PavlekWrk(const std::string& r, std::int16_t n) { return inCase(r, n, "pavlek.wrk"); }
std::string Path_FlowDsk(const std::string& r, std::int16_t n) { return inCase(r, n, "flow.dsk"); }
std::string Path_RyukaDat(const std::string& r, std::int16_t n) { return inCase(r, n, "ryuka.dat"); }
std::string Path_Hyouka(const std::string& r, std::int16_t n) { return inCase(r, n, "hyouka"); }
std::string Path_Fig1Plt(const std::string& r, std::int16_t n) { return inCase(r, n, "fig1.plt"); }
std::string Path_Fig2Plt(const std::string& r, std::int16_t n) { return inCase(r, n, "fig2.plt"); }
std::string Path_Fig3Plt(const std::string& r, std::int16_t n) { return inCase(r, n, "fig3.plt"); }
std::string Path_Fig4Plt(const std::string& r, std::int16_t n) { return inCase(r, n, "fig4.plt"); }

std::string Path_HqDsk(const std::string& root, std::int16_t caseNo, const std::string& currentSetHqDsk)
{
    // For -1 the caller's path is returned as it is, and it is empty when the caller gave none.
    return caseNo == -1 ? currentSetHqDsk : inCase(root, caseNo, "hq.dsk");
}

std::string Path_SimHqDsk(const std::string& root) { return apppaths::FillFolders(root).gstrSimulateDir + "/hq.dsk"; }


} // namespace mdlZvCommon
