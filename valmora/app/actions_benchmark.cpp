// Whole actions on a long reach, each through the menu command an engineer uses, beside a
// bare floor taken in the same run: 読み込み of the reach, 保存 of a case, the flow batch,
// the flow result list and the first page of the water-level profile in the viewer (the last
// three on reaches the section engines take, up to 1,500 sections). Each figure has its count
// of flushes to the disk beside it: on a slow disk each is a wait. The actions run twice: on
// a quiet disk, and on a busy one, while another writer in the data root's folder keeps at
// least 1 GB waiting to be written (the floors taken under the same load).
//
//   actions-benchmark [sections points runs [quiet]]     (1500 300 3 by default; quiet: no busy round)
//
// The machine is shared, so every time is the best of the runs, and the ratio is taken
// between figures measured under the same load. Boxes are answered by nobody; a box shown
// is a fault of the run and stops it.
#include "fixtures/river/river.h"
#include "platform/files/discard.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/process/process.h"
#include "platform/testing/busydisk.h"
#include "render/quillet.h"
#include "valmora/app/fmdiMain.h"
#include "valmora/calc/forms/FormKekkaFutou.h"
#include "valmora/calc/forms/fdlgFutouParam.h"
#include "valmora/calc/controller/kadocomm.h"
#include "valmora/cases/forms/caseforms.h"
#include "valmora/cases/rules/casehost.h"
#include "shared/common/apppaths.h"
#include "shared/common/programstart.h"
#include "shared/widgets/MSFlexGrid.h"
#include "valmora/reach/forms/fdlgOpenMaster.h"
#include "valmora/shell/forms/dialogs.h"
#include "valmora/shell/rules/shell.h"
#include "shared/testing/modalscript.h"
#include "shared/testing/testapp.h"
#include "shared/testing/testroot.h"
#include "shared/store/schema.h"
#include "viewer/forms/FormPlot.h"
#include "viewer/rules/renderlib.h"
#include "viewer/rules/simulator.h"

#include <QApplication>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

const char* const kRiver = "長川";

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "actions-benchmark: %s\n", what.c_str());
    std::exit(1);
}

// A time and the flushes to the disk made meanwhile.
struct Timed {
    double seconds = 1e9;
    unsigned long flushes = 0;
    unsigned long peakMb = 0; // the process's resident memory at its highest during the action
};

// Starts a new peak of the process's resident memory (VmHWM), so that each action's own shows.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak since resetPeakMemory, in MB.
unsigned long peakMemoryMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoul(line.substr(6)) / 1024;
    return 0;
}

// The busy round's writer, while it runs: each action and each floor begins with its queue
// full again; the least level one began at, for the print.
struct BusyRound {
    const testsupport::BusyDisk* disk = nullptr;
    std::uint64_t least = ~std::uint64_t(0);
};
BusyRound busyRound;

void settle()
{
    if (busyRound.disk)
        busyRound.least = std::min(busyRound.least, busyRound.disk->settle());
}

Timed timed(const std::function<void()>& work)
{
    settle();
    const unsigned long before = files::flushesMade();
    resetPeakMemory();
    const double seconds = secondsOf(work);
    return {seconds, files::flushesMade() - before, peakMemoryMb()};
}

// The best of each figure over the runs, with the flushes of the run it came from.
struct Best {
    Timed action, floor;
    void take(Timed a, Timed f)
    {
        if (a.seconds < action.seconds)
            action = a;
        if (f.seconds < floor.seconds)
            floor = f;
    }
};

// Every figure of one round.
struct Figures {
    Best read, save, batch, list, profile;
};

void print(const char* name, const Best& b, const char* target)
{
    std::printf("%-22s %8.3f s %4lu syncs %5lu MB peak   floor %8.3f s %4lu syncs   ratio %6.2f   target %s\n", name,
                b.action.seconds, b.action.flushes, b.action.peakMb, b.floor.seconds, b.floor.flushes,
                b.action.seconds / b.floor.seconds, target);
}

// The benchmark reach: present sections every 0.1 km of `points` points, piles, the flow
// distribution with its starting level, vegetation on every tenth section, bed material on
// every fiftieth and a structure of each kind along the reach.
void buildReach(jet::Database& master, int sections, int points)
{
    fixture::addLongReach(master, kRiver, sections, points, 1);
    jet::Transaction write(master);
    master.execute("UPDATE 現況河道断面テーブル SET [左岸杭座標(X)] = 0.05, [左岸杭座標(Y)] = 0, [右岸杭座標(X)] = -0.05, "
                   "[右岸杭座標(Y)] = 0, 左岸堤防天端高 = 現況河床高 + 3.5, 右岸堤防天端高 = 現況河床高 + 3.5");
    master.execute("INSERT INTO 河川情報テーブル VALUES (?, ?, 0, 1, NULL, 0, NULL, 0)", {kRiver, kRiver});
    int id = sections;
    auto record = [&](float km, int flag) {
        master.execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 区間距離, 測量年度, 情報管理フラグ, "
                       "河口フラグ) VALUES (?, ?, ?, ?, 0, 2004, ?, 1)",
                       {++id, kRiver, kRiver, km, flag});
        return id;
    };
    const float top = float(sections - 1) / 10.0f;
    master.execute("INSERT INTO 流量配分テーブル VALUES (?, 0, 0, ?, 500, 10)", {record(0, 1), top});
    for (int i = 0; i < sections; i += 10)
        master.execute("INSERT INTO 植生テーブル VALUES (?, 0, 80, 100, 10, 5, 2, 2, 3)", {record(float(i) / 10.0f, 5)});
    for (int i = 0; i < sections; i += 50) {
        std::vector<jet::Value> v{record(float(i) / 10.0f, 4), 0, 50.0f};
        for (float d : {0.3f, 0.6f, 1.2f, 2.5f, 5.0f, 9.0f, 15.0f, 25.0f, 45.0f, 100.0f})
            v.push_back(d);
        v.insert(v.end(), {12.0f, 5.0f, 2.65f});
        master.execute("INSERT INTO 河床材料テーブル VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", v);
    }
    const std::vector<std::pair<int, std::vector<float>>> kinds = {{1, {1.5f, 4.0f, 0.5f, 0.2f, 60.0f, 0.0f}},
                                                                   {2, {1.2f, 2.0f, 12.0f, 0.0f, 0.0f, 0.0f}},
                                                                   {4, {1.0f, 60.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
                                                                   {5, {0.5f, 60.0f, 0.0f, 0.0f, 0.0f, 0.0f}}};
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const float km = std::round(top * float(k + 1) / float(kinds.size() + 1) * 10.0f) / 10.0f + 0.05f;
        std::vector<jet::Value> v{record(km, 6), 0, kinds[k].first, "構造物" + std::to_string(k + 1)};
        for (float x : kinds[k].second)
            v.push_back(x);
        v.push_back(kinds[k].first == 2 ? 4 : 0);
        master.execute("INSERT INTO 河川構造物テーブル VALUES (?,?,?,?,?,?,?,?,?,?,?)", v);
    }
    discard(write.commit(), DiscardReason::CheckedByTheTest);
}

// The floor of the read: the reach's rows copied from the master database through the
// layer's IN copies into a database of the work layout, in one transaction, over the same
// rows of an earlier read. A read must keep the previous reach until it commits, so the
// rows it replaces go through the journal: a copy into an empty file would not count them.
Timed bareCopy(const std::string& master, const std::string& target)
{
    static const char* const kindTables[] = {"現況河道断面テーブル", "現況横断面図座標テーブル", "植生テーブル",
                                             "河床材料テーブル",     "河川構造物テーブル",       "流量配分テーブル"};
    fs::remove(target);
    store::createDatabase(store::DbKind::Work, target);
    const auto copy = [&](bool replace) {
        jet::Workspace ws;
        auto db = ws.openDatabase(master);
        const std::string in = " IN " + jet::quoteFile(target) + " ";
        jet::Transaction write(ws, jet::lockingEveryFile);
        if (replace) {
            db->execute("DELETE * FROM 河川マスターテーブル" + in);
            for (const char* table : kindTables)
                db->execute(std::string("DELETE * FROM ") + table + in);
        }
        db->execute("INSERT INTO 河川マスターテーブル" + in + "SELECT * FROM 河川マスターテーブル WHERE 支流名 = ?", {kRiver});
        for (const char* table : kindTables)
            db->execute(std::string("INSERT INTO ") + table + in + "SELECT " + table + ".* FROM 河川マスターテーブル, " + table +
                            " WHERE 河川マスターテーブル.レコード情報 = " + table + ".レコード情報 AND 支流名 = ?",
                        {kRiver});
        discard(write.commit(), DiscardReason::CheckedByTheTest);
    };
    copy(false);
    return timed([&] { copy(true); });
}

// A ten-column field of a fixed number of decimals, right-aligned.
void field(std::string& out, double value, int decimals)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    out.append(std::size_t(std::max<std::ptrdiff_t>(0, 10 - (end - text))), ' ');
    out.append(text, end);
}

// The bare case-file writer: the present section file's points (code, offset, level,
// roughness, four to a line) read with one query in stored order, formatted into one buffer
// and written at once.
void bareWriter(jet::Database& work, const fs::path& path)
{
    std::string out;
    jet::Cursor points = work.openCursor("SELECT 座標コード, 距離, 高さ, 粗度係数 FROM 現況横断面図座標出力テーブル");
    for (long n = 1; points.next(); ++n) {
        char code[8];
        const auto end = std::to_chars(code, code + sizeof code, points.value(0).toLong()).ptr;
        out.append(std::size_t(std::max<std::ptrdiff_t>(0, 2 - (end - code))), ' ');
        out.append(code, end);
        field(out, points.value(1).toDouble(), 3);
        field(out, points.value(2).toDouble(), 3);
        field(out, points.value(3).toDouble(), 5);
        if (n % 4 == 0)
            out += "\r\n";
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0)
        fail("cannot write " + path.string());
}

// The durable floor of the save: what the save must do beyond writing (the section output
// tables rebuilt, as the save rebuilds them, in a copy of the work database, which the open
// case's own must not take for a change), the case's bytes written
// once into a new folder (the work database copied, the present sections' points formatted
// by the bare writer, the other files of the saved case copied), each file flushed once, the
// folder once, its parent once, one commit of a registry row, then the replaced case's
// folder removed and its parent flushed.
Timed durableSave(const std::string& root, jet::Database& work, const std::string& workPath, const std::string& caseDir,
                  const fs::path& scratch, jet::Database& registry, int run)
{
    const fs::path copy = scratch / "rebuild.mdb";
    fs::copy_file(workPath, copy, fs::copy_options::overwrite_existing);
    jet::Workspace workspace;
    auto rebuilt = workspace.openDatabase(copy.string());
    WorkCaseWriters writers([&]() -> jet::Database& { return *rebuilt; }, root, [] { return SectionKind::Present; },
                            [] { return SectionKind::Present; });
    const fs::path folder = scratch / ("case" + std::to_string(run));
    const fs::path replaced = scratch / ("case" + std::to_string(run - 1));
    fs::remove_all(folder);
    if (!fs::exists(replaced))
        fs::copy(caseDir, replaced, fs::copy_options::recursive);
    std::vector<fs::path> others;
    for (const auto& entry : fs::directory_iterator(caseDir))
        if (entry.is_regular_file() && !files::sameIgnoringCase(entry.path().filename().string(), "data713.dat") &&
            !files::sameIgnoringCase(entry.path().extension().string(), ".mdb"))
            others.push_back(entry.path());
    return timed([&] {
        if (!writers.RebuildSectionTables())
            fail("the section output tables were not rebuilt");
        fs::create_directories(folder);
        fs::copy_file(workPath, folder / "work-copy.mdb");
        bareWriter(work, folder / "bare.dat");
        for (const fs::path& other : others)
            fs::copy_file(other, folder / other.filename());
        for (const auto& entry : fs::directory_iterator(folder))
            if (!files::flushFile(entry.path().string()))
                fail("cannot flush " + entry.path().string());
        if (!files::flushFolder(folder.string()) || !files::flushFolder(scratch.string()))
            fail("cannot flush " + folder.string());
        jet::Transaction commit(registry);
        registry.execute("UPDATE registry SET memo = ? WHERE n = 1", {"run " + std::to_string(run)});
        discard(commit.commit(), DiscardReason::CheckedByTheTest);
        if (!files::removeAll(replaced.string()) || !files::flushFolder(scratch.string()))
            fail("cannot remove " + replaced.string());
    });
}

// The batch runner of the engines' run, noting when the last batch it ran ended: the viewer
// comes up as its batch ends, whatever the splash over the main window still shows.
class TimedBatches : public process::Launcher {
public:
    explicit TimedBatches(process::Launcher& runner) : runner_(runner), previous_(process::install(this)) {}
    ~TimedBatches() override { process::install(previous_); }
    std::int64_t start(const process::Command& command) override
    {
        const std::int64_t started = runner_.start(command);
        ended = std::chrono::steady_clock::now();
        return started;
    }
    std::chrono::steady_clock::time_point ended;

private:
    process::Launcher& runner_;
    process::Launcher* previous_;
};

// Runs a command line in a folder, its output thrown away; false when it fails.
bool runIn(const std::string& folder, const std::string& line)
{
    return std::system(("cd '" + folder + "' && (" + line + ") < /dev/null > /dev/null 2>&1").c_str()) == 0;
}

void checkQuiet(const msg::ScriptedMessages& messages, const char* action)
{
    if (!messages.shown().empty())
        fail(std::string(action) + " showed \"" + messages.last().prompt + "\"");
}

} // namespace

int main(int argc, char** argv)
{
    const int sections = argc > 1 ? std::atoi(argv[1]) : 1500;
    const int points = argc > 2 ? std::atoi(argv[2]) : 300;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    const bool quietOnly = argc > 4 && std::string(argv[4]) == "quiet";
    if (sections < 2 || points < 10 || runs < 1 || (argc > 4 && !quietOnly))
        fail("usage: actions-benchmark [sections>=2 points>=10 runs>=1 [quiet]]");
    ::setenv("VALMORA_BIN_DIR", VALMORA_BIN_DIR, 0);
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testapp::Application();

    TestRoot root("actions_benchmark");
    const std::string r = root.root.string();
    {
        auto master = jet::Database::open(files::resolve(apppaths::GetMasterMdbPath(r)));
        buildReach(*master, sections, points);
    }
    testapp::EngineRun engines(root.root, {"selmar", "ruvane", "pavlek", "jyudan"});
    testapp::InstallViewerStandIn(root.root);
    const std::string simulate = files::resolve(r + "/simulate");
    const std::string bin = VALMORA_BIN_DIR;
    const std::string scratch = (root.scratch / "floor").string();
    fs::create_directories(scratch);
    auto registry = jet::Database::create(scratch + "/registry.mdb");
    registry->execute("CREATE TABLE registry (n LONG, memo TEXT(50))");
    registry->execute("INSERT INTO registry VALUES (1, '')");

    Shell shell;
    fmdiMain window(shell);
    {
        msg::ScriptedMessages quiet;
        if (mdlKadoMain::Main(shell, window) != mdlKadoMain::Started::Running)
            fail("the program did not start");
        window.RefreshMenus();
    }

    const bool enginesTakeIt = sections <= 1500;
    int saves = 0; // case 1 is there from the second save on
    const auto round = [&](Figures& figures) {
        Best &read = figures.read, &save = figures.save, &batch = figures.batch, &list = figures.list,
             &profile = figures.profile;
        for (int run = 0; run < runs; ++run) {
            // 読み込み: the master's reach, present sections of every survey year.
            {
                msg::ScriptedMessages messages;
                testapp::ModalScript script;
                script.on<fdlgOpenSelect>([](fdlgOpenSelect& d) {
                    d.Option1[0]->setChecked(true);
                    d.cmdOK->click();
                });
                script.on<fdlgOpenMaster>([](fdlgOpenMaster& d) {
                    QListWidgetItem* river = d.DBList1->findItems(QString::fromUtf8(kRiver), Qt::MatchExactly).value(0);
                    if (!river)
                        fail("the river is not listed");
                    d.DBList1->setCurrentItem(river);
                    d.Text3->setText("2026");
                    d.Option2->setChecked(true);
                    d.Command3->click();
                });
                const Timed action = timed([&] { window.RunCommand("menuRead"); });
                checkQuiet(messages, "the read");
                if (shell.state.gintDataLoaded != 1)
                    fail("the reach was not read");
                read.take(action, bareCopy(files::resolve(apppaths::GetMasterMdbPath(r)), scratch + "/copy.mdb"));
            }
            // 保存 as case 1 (the second run on replaces it).
            {
                msg::ScriptedMessages messages;
                window.RunCommand("menuWrite");
                auto* form = dynamic_cast<Form6*>(window.Screen(512));
                if (!form)
                    fail("no save form");
                form->Text1->setText("1");
                if (saves > 0)
                    messages.answer(msg::Yes); // case 1 is there: overwrite it
                messages.answer(msg::Yes);
                const Timed action = timed([&] { form->Command1->click(); });
                window.RefreshMenus();
                if (form->isVisible())
                    fail("the save failed: " + messages.last().prompt);
                save.take(action, durableSave(r, *shell.gdbWork, files::resolve(apppaths::GetWorkMdbPath(r)),
                                              files::resolve(apppaths::GetCaseDir(r, 1)), scratch, *registry, saves));
                ++saves;
            }
            // The section engines take at most 1,500 sections: a longer reach is read and saved only.
            if (!enginesTakeIt)
                continue;
            // 計算実行 of the flow: Flowbat.bat through vcmd, run to its end.
            {
                msg::ScriptedMessages messages;
                testapp::ModalScript script;
                script.on<fdlgFutouParam>([](fdlgFutouParam& d) { d.cmdUpdate->click(); });
                const Timed action = timed([&] { window.RunCommand("menuCalcFlow"); });
                checkQuiet(messages, "the flow run");
                const std::string caseDir = files::resolve(apppaths::GetCaseDir(r, 1));
                if (!fs::exists(files::resolve(caseDir + "/data7311.dat")))
                    fail("the flow run wrote no levels; see " + simulate + "/run.txt");
                const Timed floor = timed([&] {
                    if (!runIn(simulate, "'" + bin + "/selmar' && '" + bin + "/ruvane' && '" + bin + "/pavlek'"))
                        fail("the engines failed when run directly");
                });
                batch.take(action, floor);
            }
            // The flow result list, from the command to the rows shown.
            {
                msg::ScriptedMessages messages;
                testapp::ModalScript script;
                double shown = 0;
                int rows = 0;
                const unsigned long flushes = files::flushesMade();
                settle();
                resetPeakMemory();
                const auto start = std::chrono::steady_clock::now();
                script.on<FormKekkaFutou2>([&](FormKekkaFutou2& d) {
                    shown = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    rows = d.MSFlexGrid1->Rows();
                    d.cmdCancel->click();
                });
                window.RunCommand("menuKekaFutou");
                const unsigned long listPeak = peakMemoryMb();
                checkQuiet(messages, "the flow list");
                if (rows < sections)
                    fail("the flow list shows " + std::to_string(rows) + " rows");
                const std::string caseDir = files::resolve(apppaths::GetCaseDir(r, 1));
                const Timed floor = timed([&] {
                    for (const char* file : {"data7311.dat", "data716.dat"})
                        if (testapp::ReadFile(files::resolve(caseDir + "/" + file)).empty())
                            fail(std::string("no ") + file);
                });
                list.take({shown, files::flushesMade() - flushes, listPeak}, floor);
            }
            // The water-level profile: the plot batch started by the command, then the viewer's
            // first page as it starts (its window's first drawing through the rendering library).
            {
                msg::ScriptedMessages messages;
                const std::string plot = files::resolve(apppaths::GetCaseDir(r, 1)) + "/fig1.plt";
                fs::remove(plot);
                viewer::Viewer viewer{"Quillet",
                                      scratch + "/viewer",
                                      {mdlZvCommon::FileExists,
                                       [](const std::vector<std::string>&, int, const std::string&) { return std::int64_t(1); },
                                       [] {}}};
                viewer::RenderLibrary library{{VALMORA_LIB_DIR}};
                std::unique_ptr<viewer::FormPlot> form;
                TimedBatches batches(engines.runner);
                const unsigned long flushes = files::flushesMade();
                settle();
                resetPeakMemory();
                const auto start = std::chrono::steady_clock::now();
                window.RunCommand("menuZumenJudan");
                if (!fs::exists(plot))
                    fail("no profile plot; see " + simulate + "/run.txt");
                const double plotted = std::chrono::duration<double>(batches.ended - start).count();
                const double action = plotted + secondsOf([&] {
                    if (viewer.Main({"2", plot}, r) != viewer::Viewer::Started::Show)
                        fail("the viewer did not start");
                    form = std::make_unique<viewer::FormPlot>(viewer, library);
                    form->Form_Init();
                });
                if (!library.Error().empty())
                    fail(library.Error());
                const unsigned long profileFlushes = files::flushesMade() - flushes;
                const unsigned long profilePeak = peakMemoryMb();
                quillet::ReferencePrinter reference;
                const Timed floor = timed([&] {
                    if (!runIn(simulate, "'" + bin + "/jyudan'"))
                        fail("jyudan failed when run directly");
                    QImage picture(form->Picture().size(), QImage::Format_RGB32);
                    picture.fill(Qt::white);
                    quillet::ImageDevice target(picture);
                    const viewer::DrawRequest request = form->Rules().ScreenDrawing(0, 0);
                    if (library.DrawPlot(&reference.device(), static_cast<quillet::Device*>(&target), plot, request.pages,
                                         request.offsetX, request.offsetY, request.scale, request.scale) != -1)
                        fail("the library did not draw " + plot);
                });
                profile.take({action, profileFlushes, profilePeak}, floor);
            }
        }
    };
    Figures quiet, busy;
    round(quiet);
    if (!quietOnly) {
        const testsupport::BusyDisk disk(r);
        busyRound.disk = &disk;
        round(busy);
        busyRound.disk = nullptr;
    }
    const double load = [] {
        double l[1] = {0};
        return ::getloadavg(l, 1) == 1 ? l[0] : -1;
    }();
    std::printf("%d sections of %d points, best of %d runs, load average %.1f\n", sections, points, runs, load);
    // The targets of a round: the read's, the save's and the batch's.
    const auto printRound = [&](const Figures& f, const char* read, const char* save, const char* batch) {
        print("読み込み", f.read, read);
        print("保存", f.save, save);
        if (!enginesTakeIt)
            return;
        print("flow batch", f.batch, batch);
        print("flow result list", f.list, "<= 0.3 s");
        print("profile first page", f.profile, "<= 0.3 s");
    };
    printRound(quiet, "<= 0.3 s, <= 1.3 x floor", "<= 0.45 s, <= 1.3 x durable floor", "<= 1.2 x floor");
    if (quietOnly)
        return 0;
    std::printf("busy disk: another writer in the same folder, at least %.2f GB waiting to be written as each began\n",
                double(busyRound.least) / double(1u << 30));
    printRound(busy, "<= 1.5 x floor", "<= 1.5 x durable floor", "<= 1.5 x floor");
    if (!enginesTakeIt)
        std::printf("the flow batch, its list and its profile take at most 1500 sections\n");
    return 0;
}
