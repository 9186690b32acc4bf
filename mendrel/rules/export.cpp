/*
 * Turns a case database into two section files in an output folder, both paths coming from an
 * argument file. Run drives it: it reads the paths, opens the database, builds both files' bytes
 * in memory and only then replaces either file. The helpers that build the bytes show their own
 * failure box and return an empty optional, so Run just ends with 1.
 */
#include "mendrel/rules/export.h"

#include "shared/casefields/sectionlines.h"
#include "platform/text/cp932.h"
#include "platform/msg/msg.h"
#include "platform/files/replace.h"
#include "platform/text/trim.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <utility>

namespace mendrel {
namespace {

// Lines of up to 1023 characters were read; a longer one is no path of ours.
constexpr std::size_t kMaxLine = 1023;

const char* const kWriteFailed = "ファイルの書き出しに失敗しました";

} // namespace

// Opens the file afresh on each call and reads n lines to reach the wanted one, so n counts from
// 1.
std::optional<std::string> MendrelExport::ReadExportArguments(int n) const
{
    std::ifstream in(argumentFile_, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string line;
    for (int i = 0; i < n; ++i)
        if (!std::getline(in, line))
            return std::nullopt;
    // A binary read leaves the CR of a CR LF line end in place, and it must not become part of the
    // path.
    line = text::Trim(line, text::Whitespace);
    // A NUL would end the path where the system reads it, naming another file or folder.
    if (line.empty() || line.size() > kMaxLine || line.find('\0') != std::string::npos)
        return std::nullopt;
    return cp932::toUtf8(line);
}

// Returns 1 so that Run can show the box and end in one statement.
int MendrelExport::fail(const std::string& what, const std::string& detail)
{
    msg::box(what + "\r\n" + detail, msg::OkOnly | msg::Exclamation, kProgramName);
    return 1;
}

int MendrelExport::Run()
{
    const auto dbPath = ReadExportArguments(2);
    if (!dbPath)
        return fail("ﾃﾞｰﾀﾍﾞｰｽ名の取得に失敗しました", argumentFile_);
    const auto folder = ReadExportArguments(1);
    // The box names the folder when one was read, else the argument file that gave none.
    if (!folder || !std::filesystem::is_directory(*folder))
        return fail("出力フォルダが見つかりません", folder ? *folder : argumentFile_);
    std::shared_ptr<jet::Database> db;
    try {
        db = jet::Database::open(*dbPath, jet::Database::Mode::ReadOnly);
    } catch (const std::exception& e) {
        return fail("ﾃﾞｰﾀﾍﾞｰｽのｵｰﾌﾟﾝに失敗しました", *dbPath + "\r\n" + e.what());
    }
    const auto plan = WritePlanSections(*db, *folder);
    if (!plan)
        return 1;
    const auto current = WriteCurrentSections(*db, *folder);
    if (!current)
        return 1;
    // The bytes are held in plan and current, so the database can be let go before the files are
    // replaced.
    db.reset();
    // A file that cannot be written keeps neither from the other: each is written on its own.
    int result = 0;
    // The pairs hold pointers into the two optionals, so the bytes are not copied.
    for (const auto& [name, bytes] : {std::pair{"data712.dat", &*plan}, std::pair{"data713.dat", &*current}}) {
        const std::string path = *folder + "/" + name;
        // Once set to 1, result stays so even if the second file succeeds; errno is read before
        // the box can change it.
        if (files::replaceFile(path, [&](std::ostream& out) { out << *bytes; }) != files::Replaced::Done)
            result = fail(kWriteFailed, files::notWrittenText(path, errno));
    }
    if (result == 0)
        msg::box("ファイル保存が終了しました", msg::OkOnly, kProgramName);
    return result;
}

std::optional<std::string> MendrelExport::WritePlanSections(jet::Database& db, const std::string& folder)
{
    return sectionBytes(db, folder + "/data712.dat", SectionKind::Planned);
}

std::optional<std::string> MendrelExport::WriteCurrentSections(jet::Database& db, const std::string& folder)
{
    return sectionBytes(db, folder + "/data713.dat", SectionKind::Present);
}

// The path only names the file in the failure box; nothing is written to it here.
std::optional<std::string> MendrelExport::sectionBytes(jet::Database& db, const std::string& path, SectionKind kind)
{
    std::string bytes;
    try {
        // If this throws part way, the lines gathered so far are dropped with bytes.
        casefiles::WriteSectionLines(
            db, kind, [&](const std::string& line) { bytes += cp932::fromUtf8(line) + "\r\n"; }, nullptr);
    } catch (const std::exception& e) {
        fail(kWriteFailed, path + "\r\n" + e.what());
        return std::nullopt;
    }
    return bytes;
}

} // namespace mendrel
