/*
 * Gathers helpers around a case's calculation: starting programs in a folder, building batch lines
 * and file paths, making numbered folders and laying out one saved case as a line of text. The
 * functions that start programs, read the case table or make folders trap their own errors, show
 * the error box and return 0 or an empty string, so callers test the result instead of catching.
 * The folder counter is the one piece of state kept here between calls; the path functions only
 * join names.
 */
#include "zvcommon.h"

#include "apppaths.h"
#include "dbaccess.h"
#include "errors.h"
#include "files.h"
#include "messages.h"
#include "numbers.h"
#include "process.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace mdlZvCommon {
namespace {

// Compares the extension without regard to ASCII case, so "RUN.BAT" and "run.bat" both count.
bool isBatch(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    // The cast matters: std::tolower is undefined for a negative char, which a byte of a Japanese
    // file name can be.
    for (auto& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".bat" || ext == ".cmd";
}

std::string inCase(const std::string& root, std::int16_t caseNo, const char* name)
{
    return apppaths::GetCaseDir(root, caseNo) + "/" + name;
}

// Characters, not bytes: the case line counts characters.
std::size_t chars(const std::string& s)
{
    std::size_t n = 0;
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so just the other bytes are
    // counted: "現況" has six bytes and counts as 2.
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Pads on the left, so right("12", 4) gives two blanks and "12". Longer text passes uncut and
// pushes the rest of the line along.
std::string right(const std::string& s, std::size_t n) { return chars(s) >= n ? s : std::string(n - chars(s), ' ') + s; }
std::string left(const std::string& s, std::size_t n) { return chars(s) >= n ? s : s + std::string(n - chars(s), ' '); }

std::int32_t tmpDirCounter = 0;

} // namespace

// Prefers the vcmd lying beside the running executable and searches the path only when that one is
// absent or may not be executed.
std::string GetCmdShell()
{
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = self.parent_path() / "vcmd";
        if (::access(beside.c_str(), X_OK) == 0)
            return beside.string();
    }
    return process::findOnPath("vcmd");
}

// Checks folder and command before anything starts. Returns the launcher's id, or 0 once the error
// box has been shown.
std::int64_t ShellInDir(const std::vector<std::string>& commandLine, int windowStyle, const std::string& folder)
{
    try {
        std::string dir = files::resolve(folder);
        if (!files::isDirectory(dir))
            throw msg::error(msg::ErrPathNotFound, folder);
        if (commandLine.empty() || commandLine.front().empty())
            throw msg::error(msg::ErrFileNotFound);
        process::Command command;
        command.workingDir = dir;
        command.window = windowStyle == WindowHidden ? process::Window::Hidden : process::Window::Normal;
        std::vector<std::string> argv = commandLine;
        if (isBatch(argv.front())) {
            // A batch is run by the interpreter and ends with it.
            std::string shell = GetCmdShell();
            if (shell.empty())
                throw msg::error(msg::ErrFileNotFound, "vcmd");
            // {"run.bat", "x"} becomes {shell, "/c", "run.bat", "x"}, so the batch path now stands
            // at index 2, where the log name below is taken from.
            argv.insert(argv.begin(), {shell, "/c"});
        }
        command.program = argv.front();
        command.arguments.assign(argv.begin() + 1, argv.end());
        // The interpreter keeps a console: a terminal, or a log beside the batch.
        if (argv.size() >= 3 && fs::path(argv[0]).filename() == "vcmd") {
            // Decided by the program's name, not by isBatch, so a caller that names vcmd itself
            // with two more arguments gets the console too. The size test keeps argv[2] in range.
            command.console = true;
            // A relative batch is taken from the working folder: "run.bat" started in /d logs to
            // /d/run.bat.log.
            fs::path batch(argv[2]);
            command.logFile = (batch.is_absolute() ? batch : fs::path(dir) / batch).string() + ".log";
        }
        std::int64_t id = process::launcher().start(command);
        // An id of 0 is the launcher's failure; it is turned into an error here so that it reaches
        // the same box as the checks above.
        if (id == 0)
            throw msg::error(msg::ErrFileNotFound, command.program);
        return id;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("mdlZvCommon.ShellInDir");
        return 0;
    }
}

// True only for a file that can be opened for reading; a directory gives false.
bool FileExists(const std::string& path)
{
    std::string p = path;
    // One trailing slash is dropped, so "a/b.txt/" is looked up as "a/b.txt".
    if (!p.empty() && p.back() == '/')
        p.pop_back();
    std::string resolved = files::resolve(p);
    std::error_code ec;
    if (fs::is_directory(resolved, ec))
        return false;
    std::ifstream in(resolved, std::ios::binary);
    return bool(in);
}

// Formats one saved case as a line of fixed-width fields. A case number without a record, or a
// record with a null field, ends in the error box and an empty string.
std::string BackupDbListStr2(jet::Database& index, std::int16_t caseNo)
{
    try {
        auto rs = index.openRecordset("select * from バックアップテーブル where ケース番号 = ?", jet::RecordsetType::Snapshot,
                                      {int(caseNo)});
        if (rs.isEOF())
            throw jet::noCurrentRecord();
        // The fields are checked together before any is converted, so a null cannot yield a
        // half-built line.
        for (const char* f : {"ケース番号", "作成日付", "測量年度", "本流河川名", "区間始点", "区間終点", "断面種類", "メモ"})
            if (rs[f].isNull())
                throw msg::error(msg::ErrInvalidUseOfNull);
        std::string name = rs["本流河川名"].toString();
        // The river name is filled in front to eight characters with full-width blanks, which
        // match the width of its own letters: a three-letter name gets five.
        std::string wide;
        for (std::size_t i = chars(name); i < 8; ++i)
            wide += "　";
        // Number (4), two blanks, then date (10): the date starts at character 6. Changing a width
        // or a gap here shifts the later fields away from whatever headings stand over them.
        return right(rs["ケース番号"].toString(), 4) + "  " + right(rs["作成日付"].toString(), 10) +
               right(rs["測量年度"].toString(), 6) + "   " + wide + name + "        " +
               right(numbers::Format(rs["区間始点"].toSingle(), "0.0"), 5) + "  " +
               right(numbers::Format(rs["区間終点"].toSingle(), "0.0"), 5) + "   " +
               right(rs["断面種類"].toLong() != 0 ? "現況" : "計画", 4) + "    " + left(rs["メモ"].toString(), 23);
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("mdlZvCommon.BackupDbListStr2");
        return {};
    }
}

// Works as a ring over 0 to `largest`: it stops with the warning on coming back to the entry
// value, and a folder that exists is simply passed over.
std::string MakeTmpDir(const std::string& parent, const std::string& prefix, std::int32_t& start, std::int32_t largest)
{
    try {
        start = tmpDirCounter;
        const std::size_t digits = std::to_string(largest).size();
        for (;;) {
            tmpDirCounter = (tmpDirCounter + 1) % (largest + 1);
            if (tmpDirCounter == start) {
                mdlMsgBox::MsgWarning("流下能力計算結果ファイルの待避先ディレクトリを作成できません。");
                return {};
            }
            std::string number = std::to_string(tmpDirCounter);
            // The modulo keeps the counter at or below `largest`, so its text is never longer than
            // `digits` and the unsigned subtraction cannot wrap. With largest 99999, 7 becomes
            // "00007".
            std::string candidate = parent + "/" + prefix + std::string(digits - number.size(), '0') + number;
            if (files::exists(candidate))
                continue;
            if (!files::makeDirectories(candidate))
                throw msg::error(msg::ErrPathFileAccess, candidate);
            return candidate;
        }
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("MakeTmpDir");
        return {};
    }
}

// The quotes keep a path with blanks as one argument, and the line ends in CR LF as batch files
// do.
std::string BatCopyLine(const std::string& source, const std::string& destination)
{
    return "copy \"" + source + "\" \"" + destination + "\"\r\n";
}

std::string BatMoveLine(const std::string& source, const std::string& destination)
{
    // The copy must come first, since the second line deletes its source.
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
std::string Path_Data7311Dat(const std::string& r, std::int16_t n) { return inCase(r, n, "data7311.dat"); }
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
    // Case -1 stands for the current data set, whose path the caller supplies; `root` is not used
    // then.
    return caseNo == -1 ? currentSetHqDsk : inCase(root, caseNo, "hq.dsk");
}

std::string Path_SimHqDsk(const std::string& root) { return apppaths::FillFolders(root).gstrSimulateDir + "/hq.dsk"; }

std::optional<SectionKind> CaseDanmenKind(jet::Database& index, std::int16_t caseNo)
{
    return mdlIndexMdb::IdxDanmenKindInt(index, caseNo);
}

} // namespace mdlZvCommon
