/*
 * Takes the dialog's fields through their checks and then runs the conversion inside a temporary
 * copy of a template database. Convert calls Check, which may ask to overwrite, and goes on to Run
 * only when that passes. Run has the survey files read into the work tables and then has three
 * outputs written from them, so the reading steps must come first. Every step adds its rows to the
 * one report, whose progress texts come back through SetProgress to the dialog.
 */
#include "pellock/rules/convert/jacicconvert.h"

#include "platform/files/discard.h"
#include "platform/files/files.h"
#include "shared/common/messages.h"
#include "shared/common/profile.h"
#include "pellock/rules/convert/surveyread.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace pellock::convert {

const char* const kRiverNote = "(河川名: は半角英数字19文字以内で指定してください。)";

namespace {

const std::string kLengthLabel = "縦断成果 ﾌｧｲﾙ:";
const std::string kWidthLabel = "横断成果 ﾃﾞｨﾚｸﾄﾘ:";
const std::string kRiverLabel = "河川名:";
const std::string kNotEntered = " が未入力です。";

bool Readable(const std::string& path)
{
    // The directory test matters because on some platforms a stream opens on a directory without
    // an error.
    const std::string file = files::resolve(path);
    return files::exists(file) && !files::isDirectory(file) && std::ifstream(file, std::ios::binary).good();
}

// The folder of an output path: the text up to its last separator (the current folder
// for a bare name).
std::string FolderOf(const std::string& path)
{
    // "out/a.k" gives "out", "/a.k" gives "/" and "a.k" gives ".". Only '/' counts as a separator.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Removes the work database's file however the run ends.
struct TemporaryFile {
    std::string path;
    // A private temporary that stays harms nothing the run made; the system's temporary
    // folder is cleared by the system.
    ~TemporaryFile() { discard(files::remove(path), DiscardReason::ReadByNoOne); }
};

} // namespace

ConvertFields JacicConvertRules::Defaults() const
{
    const std::string sample = root_ + "/Sample/Convert";
    // The values are matched to ConvertFields by position, so a field added or moved there must be
    // followed here; the plan file comes before the present one.
    return {sample + "/Length/Length.csv",       sample + "/Width", "KasenMei", false,
            sample + "/Output/KasenMei.k", sample + "/Output/KasenMei.g", sample + "/Output/KasenMei.con"};
}

JacicConvertRules::JacicConvertRules(std::string rootDir) : root_(std::move(rootDir))
{
    // The callback holds this object's address, which is why the class must not be copied.
    // Clearing the report drops only its rows, so the link made here lasts.
    report.onProgress = [this](const std::string& text) { SetProgress(text); };
}

void JacicConvertRules::SetProgress(const std::string& text)
{
    // Stored before the callback runs, so that the dialog reads the new text from it.
    progress = text;
    if (progressChanged)
        progressChanged();
}

void JacicConvertRules::Open()
{
    parameters = clsJacicConvert{};
    report.Clear();
    progress.clear();
}

bool JacicConvertRules::RiverNameFits(const std::string& name)
{
    // The outputs put one division digit before the name within 20 columns, which leaves 19 for
    // the name.
    if (name.empty() || name.size() > 19 || name.front() == ' ' || name.back() == ' ')
        return false;
    // Bytes of multi-byte characters fail either way: they are negative where char is signed, and
    // above 0x7E where it is not.
    for (char c : name)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

// Stops at the first problem, so the user sees one warning at a time. Nothing is written here, so
// answering No to the last question still leaves all three targets untouched.
bool JacicConvertRules::Check(const ConvertFields& f) const
{
    auto warn = [](const std::string& text) {
        mdlMsgBox::MsgWarning(text, 0, msg::TrappedError{});
        return false;
    };
    if (f.lengthFile.empty())
        return warn(kLengthLabel + kNotEntered);
    if (!Readable(f.lengthFile))
        return warn(kLengthLabel + " が存在しません。");
    if (f.widthDirectory.empty())
        return warn(kWidthLabel + kNotEntered);
    if (!files::isDirectory(files::resolve(f.widthDirectory)))
        return warn(kWidthLabel + " ﾃﾞｨﾚｸﾄﾘが存在しません。");
    if (f.river.empty())
        return warn(kRiverLabel + kNotEntered);
    if (!RiverNameFits(f.river))
        return warn(kRiverNote);
    const std::pair<std::string, const std::string*> outputs[] = {
        {"計画河道断面 ﾌｧｲﾙ:", &f.planFile}, {"現況河道断面 ﾌｧｲﾙ:", &f.presentFile}, {"河川構造物 ﾌｧｲﾙ:", &f.structureFile}};
    for (const auto& [label, path] : outputs) {
        if (path->empty())
            return warn(label + kNotEntered);
        const std::string folder = FolderOf(*path);
        if (!files::isDirectory(files::resolve(folder)))
            return warn(folder + " が存在しません。既存のﾃﾞｨﾚｸﾄﾘを指定してください。");
        if (files::exists(files::resolve(*path)) &&
            mdlMsgBox::MsgQuestion(label + " が存在します。\r\n上書きしますか ?", msg::YesNo) != msg::Yes)
            return false;
    }
    return true;
}

bool JacicConvertRules::Convert(const ConvertFields& fields)
{
    if (!Check(fields))
        return false;
    // Cleared only after the checks pass, so a refused attempt keeps the rows of the previous run.
    report.Clear();
    Run(fields);
    // What went wrong is in the error list.
    SetProgress("変換終了しました。");
    // True says that the run took place, not that each output was written.
    return true;
}

void JacicConvertRules::Run(const ConvertFields& f)
{
    const std::string temporary = mdlFunctions::TempFileName("qd");
    if (temporary.empty()) {
        mdlMsgBox::MsgWarning("一時ファイルの作成に失敗しました。", 0, msg::TrappedError{});
        return;
    }
    // Declared before the database pointer, so on every way out that pointer is released first and
    // the file removed after it.
    TemporaryFile guard{temporary};
    const std::string templatePath = files::resolve(root_ + "/Master/JACIC.mdb");
    if (!files::exists(templatePath)) {
        report.Add(templatePath, "警告: テンプレートのデータベースが存在しません。");
        mdlMsgBox::MsgWarning(templatePath + " が存在しません。", 0, msg::TrappedError{});
        return;
    }
    std::shared_ptr<jet::Database> work;
    try {
        // Overwriting lets the copy succeed when a file of that name already exists.
        fs::copy_file(templatePath, temporary, fs::copy_options::overwrite_existing);
        work = jet::Database::open(temporary, jet::Database::Mode::Exclusive);
    } catch (...) {
        report.Add(templatePath, "警告: テンプレートのデータベースを開けません。");
        mdlMsgBox::MsgWarning(templatePath + " を開けません。");
        return;
    }
    const OutputRiver river{std::int16_t(f.tributary ? 1 : 0), f.river};
    // The reading steps box their own failures and return, so the outputs then work on whatever
    // rows were stored.
    MakeTableJLength(*work, f.lengthFile, report);
    MakeTableJWidth(*work, f.widthDirectory, report);
    OutputCrossSection(*work, f.presentFile, SectionKind::Present, river, parameters, report);
    OutputCrossSection(*work, f.planFile, SectionKind::Planned, river, parameters, report);
    OutputConstruction(*work, f.structureFile, river, parameters, report);
    work->close();
}

} // namespace pellock::convert
