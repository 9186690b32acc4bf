/*
 * Gives tests of case handling a scratch root folder with databases opened in it, plus writers and
 * a document that log their calls. SetUp builds the folders and databases, readReach then chooses
 * a reach and creates the document, and openCase loads a case into it. The document passes its
 * work on to DocumentCase after logging and running a hook, so a test can check call order or step
 * in midway. Snapshots of a folder tree or a database can be compared before and after an
 * operation.
 */
#include "valmora/cases/testing/casestest.h"

#include "setup/testing/templateroot.h"
#include "shared/store/dbaccess.h"
#include "platform/files/files.h"
#include "shared/store/keisankukan.h"
#include "fixtures/river/river.h"

#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace casetest {

// Logs the call before the hook and the possible throw, so a failing step still shows in calls but
// writes no file. For n = 5 and name "a.dat" the log gets "a.dat 5" and the file holds "a.dat of
// case 5" with CRLF.
bool Writers::put(int step, std::int16_t n, const std::string& name)
{
    calls.push_back(name + " " + std::to_string(n));
    if (hook)
        hook(step, n);
    if (step == throwAt)
        throw std::runtime_error("writer stopped");
    std::ofstream(apppaths::GetCaseDir(root_, n) + "/" + name, std::ios::binary) << name << " of case " << n << "\r\n";
    return true;
}

// The base gets a lambda rather than a pointer because Make replaces the document; each call then
// returns the current one.
Document::Document(ProgramEnv env, jet::Database& index, std::string rootDir, const OpenCase& open)
    : DocumentCase([this] { return document.get(); }), env_(std::move(env)), index_(index), rootDir_(std::move(rootDir)),
      open_(open)
{
}

void Document::Make()
{
    // The replaced document ends before the new one loads its river database.
    document.reset();
    document = std::make_unique<clsDoc>(index_, rootDir_, std::make_shared<clsKasenMasterMdb>(env_), &open_);
    // The new document is already in place here, so it stays there even when loading throws.
    if (document->SerializeIn(open_.CurCaseNo()) != 0)
        throw std::runtime_error("the document of case " + std::to_string(open_.CurCaseNo()) + " did not load");
}

std::int16_t Document::SerializeOut(std::int16_t n, files::BatchedFlushes& batch)
{
    calls.push_back("SerializeOut " + std::to_string(n));
    // An exception from the hook skips the base call, though the log entry remains.
    if (beforeSerializeOut)
        beforeSerializeOut(n, batch);
    return DocumentCase::SerializeOut(n, batch);
}

void Document::SaveRunOptions(std::int16_t n, files::BatchedFlushes& batch)
{
    calls.push_back("SaveRunOptions " + std::to_string(n));
    DocumentCase::SaveRunOptions(n, batch);
}

void Document::Caption()
{
    std::string river;
    float start = 0, end = 0;
    std::int16_t year = 0;
    // As the main window's caption: without a reach it shows no main river.
    static_cast<void>(clsDoc::Honryu(index_, river, start, end, year));
    caption = CaptionText(false, {document->CaseNumber(), document->DanmenKindString(), std::to_string(year), river, start, end});
}

void Document::CaseSave()
{
    calls.push_back("CaseSave " + std::to_string(open_.CurCaseNo()));
    Caption();
}

void Document::CaseOpen()
{
    calls.push_back("CaseOpen " + std::to_string(open_.CurCaseNo()));
    // Caption reads the document, so the new one must be loaded first.
    Make();
    Caption();
}

void CaseTest::SetUp()
{
    scratch = std::make_unique<testsupport::ScratchDir>("cases");
    base = scratch->path();
    root = (base / "root").string();
    // The folders must be laid out before the databases below are opened inside them.
    setup::layOutFromTemplate({root, "", (base / "windows").string()});
    folders = apppaths::FillFolders(root);
    app = std::make_unique<clsApp>(folders);
    master = workspace.openDatabase(files::resolve(apppaths::GetMasterMdbPath(root)));
    fixture::buildRiverSystem(*master);
    work = workspace.openDatabase(files::resolve(apppaths::GetWorkMdbPath(root)));
    index = workspace.openDatabase(files::resolve(apppaths::GetIndexMdbPath(root)));
    result = workspace.openDatabase(files::resolve(apppaths::GetResultMdbPath(root)));
    writers = std::make_unique<Writers>(root);
}

void CaseTest::TearDown()
{
    // The document uses the index database, so it goes before the databases, and the scratch
    // folder that holds their files goes last.
    doc.reset();
    master.reset();
    work.reset();
    index.reset();
    result.reset();
    scratch.reset();
}

void CaseTest::readReach(int year, SectionKind kind, bool mainOnly, const std::string& river)
{
    reach::OpenMaster dialog({*master, *work, *index}, state, 2026);
    clsKeisanKukan ranges(clsKeisanKukan::Databases{master.get(), index.get(), result.get()});
    dialog.Fm1_Init();
    dialog.BeforeShow();
    dialog.river = river;
    EXPECT_TRUE(ranges.DBList1_Click(river));
    dialog.YearTextChanged(std::to_string(year));
    dialog.kindOption = kind;
    // A failed ASSERT returns from this method only: the caller carries on, and the document is
    // neither created nor rebuilt.
    ASSERT_TRUE(mainOnly ? dialog.MainRiverOnly() : dialog.Ok());
    // Later calls keep the same Document with its log and hooks; Make renews only the inner
    // document.
    if (!doc)
        doc = std::make_unique<Document>(env(), *index, root, state.openCase);
    doc->Make();
}

// Needs an earlier readReach, which creates doc. The case number is set first because CaseOpen
// loads the current case.
void CaseTest::openCase(std::int16_t n)
{
    state.openCase.Opened(n, *danmenKind);
    doc->CaseOpen();
}

void CaseTest::touch(const std::string& path)
{
    std::ofstream(path, std::ios::binary) << "x\r\n";
}

// Maps each file's relative path, such as "a/b.dat", to its exact bytes. Empty folders leave no
// entry.
std::map<std::string, std::string> CaseTest::tree(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_directory())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        out[fs::relative(e.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

std::map<std::string, std::vector<std::string>> CaseTest::tables(jet::Database& db)
{
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& t : db.tableNames()) {
        // Creates the entry before reading rows, so an empty table still appears, with an empty
        // list.
        auto& rows = out[t];
        // Ordering by rowid keeps the row order fixed, so two snapshots can be compared directly.
        for (auto rs = db.openRecordset("SELECT * FROM " + jet::quoteName(t) + " ORDER BY rowid", jet::RecordsetType::Snapshot);
             !rs.isEOF(); rs.MoveNext())
            rows.push_back(mdlDb::FieldValues(rs));
    }
    return out;
}

} // namespace casetest
