/*
 * Runs engines on fixture folders and checks what they leave behind. An engine is a callable that
 * takes a work folder and the text for its standard input and returns exit status and console, so
 * a call within the test process, a separate program and a chain of engines are all checked alike.
 * Each check copies its inputs to a scratch folder, runs the engine there and looks at status,
 * console and files; the fixtures are only read. When a check fails, the scratch folder is kept
 * and its path reported.
 */
#include "engines/common/testing/enginecase.h"

#include "platform/testing/scratch.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace enginecase {

fs::path FixtureDir(const std::string& engine)
{
    // Needs VALMORA_SOURCE_DIR set in the environment; a path cannot be built from a null pointer.
    return fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures" / engine;
}

std::vector<fs::path> Cases(const std::string& engine)
{
    std::vector<fs::path> cases;
    for (const auto& entry : fs::directory_iterator(FixtureDir(engine)))
        if (entry.is_directory())
            cases.push_back(entry.path());
    // Directory iteration has no defined order; sorting gives the cases the same order on every
    // machine.
    std::sort(cases.begin(), cases.end());
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<fs::path>& info)
{
    std::string name = info.param.filename().string();
    // GoogleTest takes only letters, digits and underscores in a parameter name, so "case-1.a"
    // becomes "case_1_a". Two folders that differ only in replaced characters would end up with
    // the same name, which it rejects.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

std::filesystem::path ProgramOf(const std::string& programs, const std::string& engine)
{
    // The list reads "a=/bin/x|b=/bin/y", for which engine b gives /bin/y. Only the first '=' of
    // an entry divides it, so a path may hold another.
    std::istringstream list(programs);
    for (std::string entry; std::getline(list, entry, '|');)
        if (entry.substr(0, entry.find('=')) == engine)
            return entry.substr(entry.find('=') + 1);
    ADD_FAILURE() << "no program for " << engine;
    return {};
}

Engine InProcess(const eng::EngineTraits& traits, std::function<void(eng::RunFrame&)> body)
{
    // Traits and body are held by the returned callable, which may outlive this call; the streams
    // are made anew for each run.
    return [traits, body = std::move(body)](const fs::path& work, const std::string& input) {
        std::ostringstream console;
        std::istringstream in(input);
        Outcome out;
        out.status = eng::runEngine(traits, body, console, in, work.string());
        out.console = console.str();
        return out;
    };
}

Engine Program(const fs::path& exe)
{
    return [exe](const fs::path& work, const std::string& input) {
        // The answers sit beside the run folder, so that the run sees only its inputs.
        const fs::path answers = work.string() + ".stdin";
        std::ofstream(answers, std::ios::binary) << input;
        // The shell changes folder before it opens the answers and starts the program, so relative
        // paths would be looked up from the work folder. Standard error joins the console text.
        const std::string cmd =
            "cd '" + work.string() + "' && '" + exe.string() + "' < '" + answers.string() + "' 2>&1";
        Outcome out;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) {
            ADD_FAILURE() << "cannot start " << exe;
            return out;
        }
        char buf[512];
        // Reading by count rather than by line keeps NUL bytes in the console text.
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            out.console.append(buf, n);
        // pclose waits for the program to end, so the answers are removed only once nothing reads
        // them.
        out.status = WEXITSTATUS(pclose(p));
        fs::remove(answers);
        return out;
    };
}

void ExpectSameBytes(const fs::path& expected, const fs::path& work)
{
    const fs::path got = work / expected.filename();
    ASSERT_TRUE(fs::exists(got)) << expected.filename() << " was not written";
    // Compared inside EXPECT_TRUE so that a difference names the file without printing both
    // contents.
    EXPECT_TRUE(testsupport::ReadFile(got) == testsupport::ReadFile(expected)) << expected.filename() << " differs";
}

void RunCase(const fs::path& caseDir, const Engine& engine, const Options& options)
{
    const std::string engineName = caseDir.parent_path().filename().string();
    SCOPED_TRACE(engineName + "/" + caseDir.filename().string());
    const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
    // A passing EXPECT records no part, so a higher count at the end means that something failed
    // during this case, in the caller's hooks too.
    const int partsBefore = result.total_part_count();
    testsupport::ScratchDir scratch("enginecase_" + engineName + "_" + caseDir.filename().string());
    const fs::path work = scratch.path();
    const fs::path inputs = options.inputs.empty() ? caseDir : caseDir / options.inputs;
    for (const auto& entry : fs::directory_iterator(inputs)) {
        const fs::path name = entry.path().filename();
        // With an inputs folder named, everything in it is copied; otherwise the case folder
        // itself is the input, less the expected results and the answers.
        if (!options.inputs.empty() || (name != "expected" && name != "stdin.txt"))
            fs::copy(entry.path(), work / name, fs::copy_options::recursive);
    }

    const Outcome outcome = engine(work, testsupport::ReadFile(caseDir / "stdin.txt"));
    // Called before any comparison, so it can still change the work folder the expected files are
    // compared with.
    if (options.afterRun)
        options.afterRun(caseDir, outcome, work);

    const fs::path expected = caseDir / "expected";
    ASSERT_TRUE(fs::is_directory(expected)) << expected;
    // The file "exit" holds the status as a decimal number; a case without it expects 0.
    const int status = fs::exists(expected / "exit") ? std::stoi(testsupport::ReadFile(expected / "exit")) : 0;
    EXPECT_EQ(outcome.status, status) << "exit status";
    // The expected folder drives the comparison: a file the run writes beyond those listed there
    // goes unnoticed unless absent.txt names it.
    for (const auto& entry : fs::directory_iterator(expected)) {
        const std::string name = entry.path().filename().string();
        if (name == "exit")
            continue;
        if (name == "console.txt") {
            EXPECT_EQ(outcome.console, testsupport::ReadFile(entry.path())) << "console";
        } else if (name == "absent.txt") {
            // One name per line, relative to the work folder. An empty line would name the work
            // folder itself and so fail.
            std::istringstream names(testsupport::ReadFile(entry.path()));
            for (std::string absent; std::getline(names, absent);)
                EXPECT_FALSE(fs::exists(work / absent)) << absent << " was left behind";
        } else if (options.compare) {
            options.compare(entry.path(), work);
        } else {
            ExpectSameBytes(entry.path(), work);
        }
    }
    if (result.total_part_count() > partsBefore) {
        // Must come before scratch goes out of scope, or the folder is gone when someone wants to
        // look at it.
        scratch.keep();
        ADD_FAILURE() << "the run's folder is kept in " << work;
    }
}

namespace {

std::vector<fs::path> MarkersIn(const fs::path& work)
{
    std::vector<fs::path> markers;
    for (const auto& entry : fs::directory_iterator(work))
        if (entry.path().extension() == ".err")
            markers.push_back(entry.path());
    return markers;
}

} // namespace

Engine InTurn(std::vector<Engine> engines)
{
    // Runs the engines on the same folder, each with the whole input from its start, and stops
    // after the first that ends abnormally or raises the number of markers. Markers are counted
    // rather than looked for, so one already there does not stop the chain. The outcome is that of
    // the last engine run; earlier console text is dropped.
    return [engines = std::move(engines)](const fs::path& work, const std::string& input) {
        Outcome outcome;
        for (const Engine& engine : engines) {
            const std::vector<fs::path> before = MarkersIn(work);
            outcome = engine(work, input);
            if (outcome.status != eng::kExitNormal || MarkersIn(work).size() > before.size())
                break;
        }
        return outcome;
    };
}

namespace {

std::string Described(const Field& field)
{
    // Columns are given first to last: col 11 with width 5 reads "11-15 桁".
    return field.file + " " + std::to_string(field.line) + " 行目 " + std::to_string(field.col) + "-" +
           std::to_string(field.col + field.width - 1) + " 桁 = \"" + field.value + "\"";
}

void CopyInputs(const std::vector<fs::path>& inputs, const fs::path& work)
{
    // Folders are copied in the order given, and a later one overwrites files of the same name
    // from an earlier one.
    for (const fs::path& from : inputs)
        for (const auto& entry : fs::directory_iterator(from)) {
            const std::string name = entry.path().filename().string();
            if (name != "expected" && name != "stdin.txt" && name != "program")
                fs::copy(entry.path(), work / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
}

void SetField(const fs::path& work, const Field& field)
{
    std::vector<std::string> lines;
    {
        std::istringstream text(testsupport::ReadFile(work / field.file));
        for (std::string l; std::getline(text, l);)
            lines.push_back(l);
    }
    // A failed ASSERT leaves only this function: the file stays as it was and the run still goes
    // ahead, but the recorded failure keeps its folder.
    ASSERT_LE(field.line, static_cast<int>(lines.size())) << "the file has no such line";
    ASSERT_LE(field.value.size(), static_cast<std::size_t>(field.width)) << "the value is wider than its field";
    std::string& line = lines[static_cast<std::size_t>(field.line - 1)];
    // The carriage return is taken off before the line is measured and padded, and put back last,
    // so it never ends up inside a field.
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr)
        line.pop_back();
    const std::size_t at = static_cast<std::size_t>(field.col - 1), width = static_cast<std::size_t>(field.width);
    // A line that ends before the field is filled with blanks, since replace throws when it starts
    // past the end.
    if (line.size() < at + width)
        line.resize(at + width, ' ');
    // The value is set flush right: "-1" at col 11 with width 5 becomes three blanks and "-1" in
    // columns 11 to 15, counted in bytes.
    line.replace(at, width, std::string(width - field.value.size(), ' ') + field.value);
    if (cr)
        line += '\r';
    std::ofstream out(work / field.file, std::ios::binary | std::ios::trunc);
    // Every line ends in a newline, the last one too, even if the file had none there.
    for (const std::string& l : lines)
        out << l << '\n';
}

struct Ended {
    Outcome outcome;
    bool marker = false; // an error marker the run was not given
};

// The engine on a copy of the inputs with the fields set, in `work`.
Ended RunWithFields(const std::vector<fs::path>& inputs, const Engine& engine, const std::vector<Field>& fields,
                    const fs::path& work)
{
    CopyInputs(inputs, work);
    for (const Field& field : fields)
        SetField(work, field);
    // Listed after the fields are set and before the engine starts, so that a marker that came
    // with the inputs is not taken for one the run left.
    std::vector<fs::path> given;
    for (const auto& entry : fs::recursive_directory_iterator(work))
        given.push_back(entry.path());
    // The input is empty, so an engine that pauses for an answer meets the end of input.
    Ended ended{engine(work, ""), false};
    for (const auto& entry : fs::directory_iterator(work))
        ended.marker = ended.marker || (entry.path().extension() == ".err" &&
                                        std::find(given.begin(), given.end(), entry.path()) == given.end());
    return ended;
}

} // namespace

void ExpectRefused(const std::vector<fs::path>& inputs, const Engine& engine, const Field& field,
                   const std::string& message)
{
    ExpectRefused(inputs, engine, std::vector<Field>{field}, message);
}

void ExpectRefused(const std::vector<fs::path>& inputs, const Engine& engine, const std::vector<Field>& fields,
                   const std::string& message)
{
    std::string described;
    for (const Field& field : fields)
        described += (described.empty() ? "" : ", ") + Described(field);
    SCOPED_TRACE(described);
    const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int partsBefore = result.total_part_count();
    // Takes the last field's file for the folder name, so at least one field is required.
    testsupport::ScratchDir scratch("refused_" + fs::path(fields.back().file).filename().string());
    const Ended ended = RunWithFields(inputs, engine, fields, scratch.path());
    // Either sign is enough: a status other than normal, or a new marker even where the status is
    // normal.
    EXPECT_TRUE(ended.outcome.status != eng::kExitNormal || ended.marker) << "the run ended normally:\n"
                                                                         << ended.outcome.console;
    EXPECT_NE(ended.outcome.console.find(message), std::string::npos) << ended.outcome.console;
    if (result.total_part_count() > partsBefore) {
        scratch.keep();
        ADD_FAILURE() << "the run's folder is kept in " << scratch.path();
    }
}

void ExpectRuns(const std::vector<fs::path>& inputs, const Engine& engine, const std::vector<Field>& fields,
                const std::function<void(const fs::path& work)>& check)
{
    std::string described;
    for (const Field& field : fields)
        described += (described.empty() ? "" : ", ") + Described(field);
    SCOPED_TRACE(described);
    const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int partsBefore = result.total_part_count();
    testsupport::ScratchDir scratch("runs");
    const Ended ended = RunWithFields(inputs, engine, fields, scratch.path());
    EXPECT_EQ(ended.outcome.status, eng::kExitNormal) << ended.outcome.console;
    EXPECT_FALSE(ended.marker) << "the run left its error marker:\n" << ended.outcome.console;
    // The caller's check sees only a run that ended normally, so it need not allow for missing or
    // partial results.
    if (check && !ended.marker && ended.outcome.status == eng::kExitNormal)
        check(scratch.path());
    if (result.total_part_count() > partsBefore) {
        scratch.keep();
        ADD_FAILURE() << "the run's folder is kept in " << scratch.path();
    }
}

} // namespace enginecase
