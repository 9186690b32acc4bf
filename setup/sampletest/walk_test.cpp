// The README's first walk on a new root with the sample, through the main window: the
// planned sections of 2023 of both rivers read (the index map shows them; a screenshot is
// written; the bends give expansion and contraction points), saved as case 1, the flow run
// by its batch with the real engines, the list opened, and the profile plotted by its
// batch; then the riverbed run on a new condition set with its list and bed-elevation chart,
// and the flow capacity of the case with its list. The design discharge stays subcritical
// and every level lies between the bed and the levee crown plus 2 m; the sample's flood
// moves the bed by centimetres, its sediment budget balances, and its friction velocities
// agree with sqrt(g R I) of the flow run.
#include "setup/sample.h"

#include "valmora/calc/forms/FormKekkaFutou.h"
#include "valmora/calc/forms/FormKekkaKasyo.h"
#include "valmora/calc/forms/FormKekkaRyuka.h"
#include "valmora/calc/forms/condforms.h"
#include "shared/testing/screenshot.h"
#include "shared/testing/manageddisplay.h"
#include "shared/widgets/MSFlexGrid.h"
#include "shared/common/apppaths.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"
#include "platform/text/cp932.h"
#include "valmora/shell/forms/dialogs.h"
#include "valmora/reach/forms/fdlgOpenMaster.h"
#include "platform/files/files.h"
#include "valmora/app/fmdiMain.h"
#include "valmora/chart/forms/frmQdChart.h"
#include "valmora/calc/riverbed/kasyocond.h"
#include "valmora/calc/forms/kasyoforms.h"
#include "valmora/calc/controller/kadocomm.h"
#include "valmora/app/testing/mainprogram.h"
#include "shared/testing/modalscript.h"
#include "platform/msg/testing/msg_script.h"
#include "engines/plot/file/plotfile.h"
#include "platform/process/process.h"
#include "valmora/calc/forms/ryukaforms.h"
#include "platform/testing/scratch.h"
#include "valmora/interp/rules/shisui.h"
#include "shared/testing/testapp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

namespace fs = std::filesystem;

namespace {

using testapp::BatchRunner;
using testapp::ModalScript;

// flow.dsk: per river its name and, per section, the computed level, the crowns and the bed.
struct ProfileSection {
    std::string km;
    double level, crownLeft, crownRight, bed;
};
std::vector<std::pair<std::string, std::vector<ProfileSection>>> readProfile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line); // the case
    std::getline(in, line);
    const int rivers = std::stoi(line.substr(0, 5));
    std::vector<std::pair<std::string, std::vector<ProfileSection>>> out;
    auto real = [&line](std::size_t column) { return std::stod(line.substr(column, 10)); };
    for (int r = 0; r < rivers && std::getline(in, line); ++r) {
        out.push_back({line.substr(0, 19), {}});
        std::getline(in, line);
        const int sections = std::stoi(line.substr(0, 5));
        for (int s = 0; s < sections && std::getline(in, line); ++s)
            out.back().second.push_back({line.substr(0, 10), real(60), real(30), real(40), real(70)});
    }
    return out;
}

std::vector<std::string> fileLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

double field(const std::string& line, std::size_t column, std::size_t width = 10)
{
    return std::stod(line.substr(column, width));
}

// The last block of Kasyores01.Dat: per section its initial mean bed, its bed change since the
// start and the largest friction velocity of its low-water channel, sections in the order of
// the section file.
struct BedResult {
    double km, initial, change, frictionVelocity;
};
std::vector<BedResult> lastBedBlock(const std::string& path)
{
    const auto lines = fileLines(path);
    std::vector<BedResult> out;
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        if (lines[i].rfind("Loop=", 0) != 0)
            continue;
        out.clear();
        const std::size_t sections = std::stoul(lines[i + 2].substr(5));
        for (std::size_t s = 0; s < sections && i + 3 + s < lines.size(); ++s) {
            const std::string& l = lines[i + 3 + s];
            out.push_back({field(l, 4), field(l, 14), field(l, 34), field(l, 44)});
        }
    }
    return out;
}

// The main river's sections of a section file (data712.dat): distance mark and points (code,
// distance, height), in file order; the main river's records come first.
struct SectionPoints {
    double km;
    std::vector<std::tuple<int, double, double>> points;
};
std::vector<SectionPoints> mainRiverSections(const std::string& path)
{
    const auto lines = fileLines(path);
    std::vector<SectionPoints> out;
    for (std::size_t i = 0; i + 3 < lines.size() && !lines[i].empty() && lines[i][0] == '0';) {
        SectionPoints s{field(lines[i], 20), {}};
        const int count = std::stoi(lines[i + 3].substr(60, 10));
        i += 4;
        while (int(s.points.size()) < count && i < lines.size()) {
            for (std::size_t c = 0; c + 32 <= lines[i].size(); c += 32)
                s.points.emplace_back(std::stoi(lines[i].substr(c, 2)), field(lines[i], c + 2), field(lines[i], c + 12));
            ++i;
        }
        out.push_back(std::move(s));
    }
    return out;
}

// Hydraulic radius of the low-water channel (from its last code-2 point to its last code-3
// point) at a level above its banks.
double channelRadius(const SectionPoints& s, double level)
{
    std::size_t from = 0, to = 0;
    for (std::size_t p = 0; p < s.points.size(); ++p) {
        if (std::get<0>(s.points[p]) == 2)
            from = p;
        if (std::get<0>(s.points[p]) == 3)
            to = p;
    }
    double area = 0, wetted = 0;
    for (std::size_t p = from; p < to; ++p) {
        const auto& [c0, x0, z0] = s.points[p];
        const auto& [c1, x1, z1] = s.points[p + 1];
        area += (std::max(0.0, level - z0) + std::max(0.0, level - z1)) / 2 * (x1 - x0);
        wetted += std::hypot(x1 - x0, z1 - z0);
    }
    return area / wetted;
}

// Pages of a plot file: each ends with the pen code 777.
int plotPages(const std::string& path)
{
    plot::PlotReader reader(path);
    plot::PlotCommand command;
    int pages = 0;
    while (reader.next(command))
        pages += command.record.code == plot::RecordCode::PL && command.record.i1 == 777;
    return pages;
}

// ファイル › 読み込み: マスターデータ, then the river, 2023, 計画 and ＯＫ.
void ReadPlannedReach(fmdiMain& window, const char* river)
{
    msg::ScriptedMessages messages;
    ModalScript script;
    script.on<fdlgOpenSelect>([](fdlgOpenSelect& d) {
        d.Option1[0]->setChecked(true);
        d.cmdOK->click();
    });
    script.on<fdlgOpenMaster>([river](fdlgOpenMaster& d) {
        const auto found = d.DBList1->findItems(river, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        d.DBList1->setCurrentItem(found.front());
        d.Text3->setText("2023");
        d.Option1->setChecked(true);
        d.Command1->click();
    });
    window.RunCommand("menuRead");
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

// A screen the walk reaches, as the managed display shows it: its window in front of the others
// and active, something drawn on it, and its picture saved for a person to look at.
void ExpectInFront(QWidget& screen, const std::string& file)
{
    testapp::Settle();
    QWidget& window = *screen.window();
    EXPECT_TRUE(screen.isVisible()) << file;
    const auto order = testapp::Display().Stacking();
    EXPECT_TRUE(!order.empty() && order.back() == window.winId()) << file << ": not in front";
    EXPECT_EQ(QApplication::activeWindow(), &window) << file << ": not active";
    const QImage picture = testapp::DisplayPicture(window, 50);
    EXPECT_TRUE(testapp::ShowsLinesOrText(picture, 50)) << file << ": blank";
    EXPECT_TRUE(picture.save(QString::fromStdString(testsupport::PictureFile(file)))) << file;
}

// The same for a modal dialog the script acts on: looked at once its own loop runs, then acted
// on (the script's step is over by then, so waiting for the display does not act twice).
template <class Dialog> std::function<void(Dialog&)> InFrontThen(std::string file, std::function<void(Dialog&)> act)
{
    return [file, act](Dialog& dialog) {
        QTimer::singleShot(0, &dialog, [file, act, d = QPointer<Dialog>(&dialog)] {
            if (!d)
                return;
            ExpectInFront(*d, file);
            act(*d);
        });
    };
}

// The walks look at their screens as a user sees them: on a display of their own with a real
// window manager, which decides what comes in front.
class SampleWalk : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testapp::Display();
        testapp::Application();
    }
};

} // namespace

TEST_F(SampleWalk, ReadSaveAndRunTheThreeCalculationsOnTheSample)
{
    testsupport::ScratchDir scratch("samplewalk");
    const fs::path windir = scratch.path() / "windows", root = scratch.path() / "root";
    ::setenv("VALMORA_WINDIR", windir.c_str(), 1);
    setup::layOutWithSample({root.string(), "", windir.string()}, SAMPLE_DIR);
    const std::string r = root.string();

    // The engines from the build; the viewer a stand-in that notes its arguments.
    testapp::EngineRun engines(root, {"selmar", "ruvane", "pavlek", "jyudan", "tobrin", "ostrin", "durnel", "vistel"});
    testapp::InstallViewerStandIn(root);
    const BatchRunner& runner = engines.runner;

    Shell shell;
    fmdiMain window(shell);
    ASSERT_NO_FATAL_FAILURE(testapp::StartQuietly(shell, window));

    // ファイル › 読み込み: マスターデータ, then 水城川, 2023, 計画 and ＯＫ.
    ASSERT_NO_FATAL_FAILURE(ReadPlannedReach(window, "水城川"));
    ASSERT_EQ(shell.state.gintDataLoaded, 1);
    const std::string caption = window.windowTitle().toStdString();
    EXPECT_EQ(caption.rfind("Valmora - ﾏｽﾀ  : 計画 : 2023 : 水城川", 0), 0u) << caption;

    // The index map shows both rivers: a screenshot of the window, and its picture not blank.
    ASSERT_TRUE(window.IndexMap());
    EXPECT_FALSE(window.IndexMap()->Drawing().items.empty());
    window.resize(1024, 768);
    window.show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    // The window drawn by itself: other tests share the display when they run in parallel.
    const QPixmap shot = window.grab();
    ASSERT_TRUE(shot.save(QString::fromStdString(testsupport::PictureFile("sample_index_map.png"))));
    const QImage map = window.IndexMap()->Pic1->grab().toImage();
    int drawn = 0;
    for (int y = 0; y < map.height(); y += 2)
        for (int x = 0; x < map.width(); x += 2)
            drawn += map.pixelColor(x, y).lightness() < 200;
    EXPECT_GT(drawn, 200) << "the rivers on the index map";

    // The bends give the search of sudden expansions and contractions points to list.
    ASSERT_TRUE(shisui::SearchKyusyukuKyukaku(*shell.gdbWork, *shell.dbIndex, *shell.state.DanmenKind()));
    EXPECT_GT(shisui::ListLines(*shell.dbIndex).size(), 2u);

    // ファイル › 保存 as case 1.
    EXPECT_EQ(testapp::SaveCase(window, 1), std::vector<std::string>{"この情報を保存しますか？"});
    const std::string caseDir = files::resolve(apppaths::GetCaseDir(r, 1));
    ASSERT_TRUE(fs::exists(files::resolve(caseDir + "/data71.dat")));

    // 不等流計算 › 計算実行 with the options as they are.
    EXPECT_EQ(testapp::RunFlow(window), std::vector<std::string>{});
    ASSERT_EQ(runner.started.size(), 1u);
    const std::string simulate = runner.started[0].workingDir;
    const std::string console = testsupport::ReadFile(simulate + "/run.txt");
    ASSERT_TRUE(fs::exists(caseDir + "/flow.dsk")) << console;
    EXPECT_FALSE(files::exists(simulate + "/pavlek.err")) << console;
    // The engine's texts are CP932; the discharge line shows that the search can find them.
    ASSERT_TRUE(files::exists(simulate + "/pavlek.log"));
    const std::string log = console + testsupport::ReadFile(files::resolve(simulate + "/pavlek.log"));
    EXPECT_NE(log.find(cp932::fromUtf8(" 設定流量")), std::string::npos) << cp932::toUtf8(log);
    EXPECT_EQ(log.find(cp932::fromUtf8("射流")), std::string::npos) << cp932::toUtf8(log);

    const auto profile = readProfile(caseDir + "/flow.dsk");
    ASSERT_EQ(profile.size(), 2u);
    std::size_t sections = 0;
    for (const auto& [river, rows] : profile) {
        EXPECT_GT(rows.size(), 30u) << river;
        sections += rows.size();
        for (const auto& s : rows) {
            EXPECT_GT(s.level, s.bed) << river << s.km;
            EXPECT_LT(s.level, std::min(s.crownLeft, s.crownRight) + 2.0) << river << s.km;
        }
    }

    // 計算リスト表示: a row per section.
    {
        msg::ScriptedMessages messages;
        ModalScript script;
        int rows = 0;
        script.on<FormKekkaFutou2>([&rows](FormKekkaFutou2& d) {
            rows = d.MSFlexGrid1->Rows() - 1;
            d.cmdCancel->click();
        });
        window.RunCommand("menuKekaFutou");
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
        EXPECT_EQ(rows, int(sections));
    }

    // 水位縦断図表示: the plot batch writes the profile, one page per river, and starts the viewer.
    {
        msg::ScriptedMessages messages; // the first plot finds no print area yet and says so
        window.RunCommand("menuZumenJudan");
    }
    ASSERT_EQ(runner.started.size(), 2u);
    const std::string plot = caseDir + "/fig1.plt";
    ASSERT_TRUE(fs::exists(plot)) << testsupport::ReadFile(simulate + "/run.txt");
    EXPECT_EQ(plotPages(plot), 2);
    EXPECT_EQ(testsupport::ReadFile(simulate + "/viewer-args.txt"), "2\n" + plot + "\n");

    // 河床変動計算: a new condition set as it comes, the riverbed batch (Tobrin, Ostrin,
    // Durnel), the bed-height list and the bed-elevation chart.
    {
        msg::ScriptedMessages messages;
        ModalScript script;
        script.on<fdlgKasyoFile>([](fdlgKasyoFile& d) {
            d.txtTitle->setText("サンプル");
            d.cmdOK->click();
        });
        window.RunCommand("mnuCondKasyoFNew");
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    }
    ASSERT_TRUE(shell.gclsKadoComm->gclsDoc->KasyoCond);
    const clsKasyoCond& set = *shell.gclsKadoComm->gclsDoc->KasyoCond;
    {
        msg::ScriptedMessages messages;
        window.RunCommand("mnuCalcKasyo");
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    }
    ASSERT_EQ(runner.started.size(), 3u);
    const std::string riverbedConsole = testsupport::ReadFile(simulate + "/run.txt");
    for (const char* marker : {"Tobrin.err", "Ostrin.err", "Durnel.err"})
        EXPECT_FALSE(files::exists(simulate + "/" + marker)) << marker << "\n" << riverbedConsole;
    for (int kind = 1; kind <= 5; ++kind)
        EXPECT_GT(fs::file_size(files::resolve(set.Path_KasyoresDat(kind))), 0u) << kind;
    // Each year's bed-change check says where the bed fell and rose most.
    const std::string durnelLog = cp932::toUtf8(testsupport::ReadFile(files::resolve(simulate + "/Durnel.log")));
    EXPECT_NE(durnelLog.find(" 最大変動地点(km)"), std::string::npos) << durnelLog;
    EXPECT_EQ(durnelLog.find(" 河床高変動地点なし"), std::string::npos) << durnelLog;

    // The run computes the main river alone, and says so: the tributary is no continuation of
    // it upstream, and the main river's hydrograph does not reach it.
    EXPECT_NE(durnelLog.find(" 支川の断面・河川構造物・流量ハイドロは計算しません (本川のみ計算) SUB:RDANMEN 本川=水城川 "
                             "河川=桜井川 断面数=31 河川構造物数=2 流量ハイドロ数=0"),
              std::string::npos)
        << durnelLog;
    const auto mainBed = lastBedBlock(files::resolve(set.Path_KasyoresDat(1)));
    ASSERT_EQ(mainBed.size(), profile[0].second.size());
    EXPECT_TRUE(std::is_sorted(mainBed.begin(), mainBed.end(),
                               [](const BedResult& a, const BedResult& b) { return a.km < b.km; }));

    // What the engineer looks at: the flood moves the bed by centimetres, nowhere by metres,
    // and lowers it below the drop structure (11.0 km) and the weir (14.0 km), which hold it.
    double largest = 0;
    for (const auto& b : mainBed) {
        EXPECT_LT(std::abs(b.change), 3.0) << b.km;
        largest = std::max(largest, std::abs(b.change));
    }
    EXPECT_GT(largest, 0.05);
    const auto at = [&mainBed](double km) {
        return std::find_if(mainBed.begin(), mainBed.end(), [km](const BedResult& r) { return std::abs(r.km - km) < 1e-3; });
    };
    auto changeAt = [&](double km) { return at(km) == mainBed.end() ? std::nan("") : at(km)->change; };
    EXPECT_LT(changeAt(10.8), -0.02);
    EXPECT_LT(changeAt(13.8), -0.02);
    // Where only a tributary structure has its distance mark (桜井潜水橋 1.6 km, 上郷落差工
    // 3.0 km), the main river's bed shows no structure: its initial bed is no step above its
    // neighbours', and neither it nor the section below it moves more than the free reach.
    {
        std::vector<double> mainMarks, tributaryMarks;
        for (const std::string& l : fileLines(files::resolve(caseDir + "/data716.dat")))
            if (!l.empty())
                (l[0] == '0' ? mainMarks : tributaryMarks).push_back(field(l, 40));
        ASSERT_EQ(tributaryMarks.size(), 2u);
        for (double km : tributaryMarks) {
            if (std::any_of(mainMarks.begin(), mainMarks.end(), [km](double m) { return std::abs(m - km) < 1e-3; }))
                continue;
            const auto b = at(km);
            ASSERT_NE(b, mainBed.end()) << km;
            ASSERT_TRUE(b != mainBed.begin() && b + 1 != mainBed.end()) << km;
            EXPECT_NEAR(b->initial, ((b - 1)->initial + (b + 1)->initial) / 2, 0.1) << km;
            EXPECT_LT(std::abs(b->change), 0.02) << km;
            EXPECT_LT(std::abs((b - 1)->change), 0.02) << km;
        }
    }
    std::string outside;
    for (const auto& b : mainBed)
        if (b.frictionVelocity < 0.05 || b.frictionVelocity > 0.3)
            outside += " " + std::to_string(b.km) + ":" + std::to_string(b.frictionVelocity);
    EXPECT_EQ(outside, "") << "friction velocities (m/s) outside 0.05-0.3 at these distance marks";
    // The friction velocity at the peak against sqrt(g R I) of the flow run at the design
    // discharge, below the first structure: R of the planned channel at the computed level, I
    // the slope of the energy line between the neighbours.
    {
        const auto flowRows = fileLines(files::resolve(caseDir + "/data7311.dat"));
        const auto planned = mainRiverSections(files::resolve(caseDir + "/data712.dat"));
        ASSERT_GT(flowRows.size(), 8u);
        ASSERT_GT(planned.size(), 7u);
        auto energy = [&flowRows](std::size_t i) {
            const double v = field(flowRows[i + 1], 124);
            return field(flowRows[i + 1], 54) + v * v / (2 * 9.8);
        };
        for (std::size_t i = 1; i <= 6; ++i) {
            ASSERT_DOUBLE_EQ(field(flowRows[i + 1], 4), planned[i].km);
            ASSERT_DOUBLE_EQ(mainBed[i].km, planned[i].km);
            const double slope = (energy(i + 1) - energy(i - 1)) / ((planned[i + 1].km - planned[i - 1].km) * 1000);
            const double expected = std::sqrt(9.8 * channelRadius(planned[i], field(flowRows[i + 1], 54)) * slope);
            EXPECT_NEAR(mainBed[i].frictionVelocity, expected, 0.1 * expected) << planned[i].km;
        }
    }
    // The sediment budget of the reach balances: what came in less what went out is what the
    // bed gained.
    {
        const auto budget = fileLines(files::resolve(set.Path_KasyoresDat(5)));
        const auto all = std::find_if(budget.rbegin(), budget.rend(), [](const std::string& l) { return l.rfind(" ALL", 0) == 0; });
        ASSERT_NE(all, budget.rend());
        const double in = field(*all, 4) + field(*all, 24), out = field(*all, 14) + field(*all, 34), change = field(*all, 44);
        EXPECT_GT(std::abs(change), 100.0) << *all;
        EXPECT_NEAR(in - out, change, 0.01 * std::abs(change)) << *all;
    }
    {
        msg::ScriptedMessages messages;
        ModalScript script;
        int rows = 0, steps = 0;
        script.on<FormKekkaKasyo>([&](FormKekkaKasyo& d) {
            steps = d.List1->count();
            d.List1->setCurrentRow(steps - 1);
            rows = d.MSFlexGrid1->Rows() - 1;
            d.cmdCancel->click();
        });
        window.RunCommand("mnuKekkaKasyoKasyodaka");
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
        EXPECT_GT(steps, 0);
        EXPECT_EQ(rows, int(profile[0].second.size()));
    }
    {
        msg::ScriptedMessages messages;
        ModalScript script;
        int series = 0;
        script.on<frmQdChart>([&series](frmQdChart& d) {
            if (d.CurrentChart())
                series = d.CurrentChart()->Group("1").Count();
            d.reject();
        });
        window.RunCommand("mnuZumenKasyoudaka(0)");
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
        EXPECT_GT(series, 0);
    }

    // 流下能力計算 › 現在のケースに対して計算 with the sample discharges as they come: the
    // flow batch once per sample, Vistel, and the capacity list.
    {
        msg::ScriptedMessages messages;
        ModalScript script;
        script.on<fdlgRyukaUnitParam>([](fdlgRyukaUnitParam& d) { d.cmdUpdate->click(); });
        window.RunCommand("menuCalcRKUnit");
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    }
    ASSERT_EQ(runner.started.size(), 4u);
    const std::string capacityConsole = testsupport::ReadFile(simulate + "/run.txt");
    EXPECT_NE(capacityConsole.find("終了 流下能力計算"), std::string::npos) << capacityConsole;
    ASSERT_TRUE(fs::exists(caseDir + "/ryuka.dat")) << capacityConsole;
    {
        msg::ScriptedMessages messages;
        window.RunCommand("menuKekaRyuka");
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
        FormKekkaRyuka* list = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = dynamic_cast<FormKekkaRyuka*>(w))
                list = found;
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Grid1->Rows() - 1, int(sections));
        list->close();
    }

    {
        msg::ScriptedMessages messages;
        messages.answer(msg::Yes);
        EXPECT_TRUE(window.Commands().ConfirmQuit());
    }
}

// Each river of the sample runs its flow read alone as a reach: the tributary's conditions
// give it a level to start from, where it joins the main river.
TEST_F(SampleWalk, TheTributaryReadAloneRunsItsFlow)
{
    testsupport::ScratchDir scratch("sampletributary");
    const fs::path windir = scratch.path() / "windows", root = scratch.path() / "root";
    ::setenv("VALMORA_WINDIR", windir.c_str(), 1);
    setup::layOutWithSample({root.string(), "", windir.string()}, SAMPLE_DIR);
    testapp::EngineRun engines(root, {"selmar", "ruvane", "pavlek"});

    Shell shell;
    fmdiMain window(shell);
    ASSERT_NO_FATAL_FAILURE(testapp::StartQuietly(shell, window));
    ASSERT_NO_FATAL_FAILURE(ReadPlannedReach(window, "桜井川"));
    ASSERT_EQ(shell.state.gintDataLoaded, 1);
    EXPECT_EQ(testapp::SaveCase(window, 1), std::vector<std::string>{"この情報を保存しますか？"});
    const std::string caseDir = files::resolve(apppaths::GetCaseDir(root.string(), 1));

    EXPECT_EQ(testapp::RunFlow(window), std::vector<std::string>{});
    ASSERT_EQ(engines.runner.started.size(), 1u);
    const std::string simulate = engines.runner.started[0].workingDir;
    const std::string console = testsupport::ReadFile(simulate + "/run.txt");
    EXPECT_EQ(cp932::toUtf8(console).find("出発水位が未定義"), std::string::npos) << cp932::toUtf8(console);
    for (const char* marker : {"selmar.err", "ruvane.err", "pavlek.err"})
        EXPECT_FALSE(files::exists(simulate + "/" + marker)) << marker << cp932::toUtf8(console);
    ASSERT_TRUE(fs::exists(caseDir + "/flow.dsk")) << cp932::toUtf8(console);
    const auto profile = readProfile(caseDir + "/flow.dsk");
    ASSERT_EQ(profile.size(), 1u);
    EXPECT_EQ(cp932::toUtf8(profile[0].first).rfind("桜井川", 0), 0u);
    EXPECT_GT(profile[0].second.size(), 30u);
    for (const auto& s : profile[0].second) {
        EXPECT_GT(s.level, s.bed) << s.km;
        EXPECT_LT(s.level, std::min(s.crownLeft, s.crownRight) + 2.0) << s.km;
    }

    msg::ScriptedMessages messages;
    messages.answer(msg::Yes);
    EXPECT_TRUE(window.Commands().ConfirmQuit());
}

// The road from a changed case to its capacity list: the run saves the case first (OK), the
// save removes the flow results of the old inputs, so the capacity run is refused naming the
// flow run; after the flow run the capacity list lists a capacity at every section with a
// fitted curve. Every screen the walk reaches is pictured as the window manager shows it.
TEST_F(SampleWalk, AChangedCasesCapacityListTakesTheLevelsOfItsOwnFlowRun)
{
    testsupport::ScratchDir scratch("samplechanged");
    const fs::path windir = scratch.path() / "windows", root = scratch.path() / "root";
    ::setenv("VALMORA_WINDIR", windir.c_str(), 1);
    setup::layOutWithSample({root.string(), "", windir.string()}, SAMPLE_DIR);
    testapp::EngineRun engines(root, {"selmar", "ruvane", "pavlek", "vistel"});

    Shell shell;
    fmdiMain window(shell);
    ASSERT_NO_FATAL_FAILURE(testapp::StartQuietly(shell, window));
    window.resize(1024, 768);
    window.show();
    ASSERT_NO_FATAL_FAILURE(ReadPlannedReach(window, "桜井川"));
    ExpectInFront(window, "walk_1_read.png");
    window.RunCommand("menuWrite");
    ASSERT_TRUE(window.Screen(512));
    ExpectInFront(*window.Screen(512), "walk_2_save.png");
    EXPECT_EQ(testapp::SaveCase(window, 1), std::vector<std::string>{"この情報を保存しますか？"});
    {
        msg::ScriptedMessages messages;
        ModalScript script;
        script.on<fdlgFutouParam>(InFrontThen<fdlgFutouParam>(
            "walk_3_flow_options.png", [](fdlgFutouParam& d) { d.cmdUpdate->click(); }));
        window.RunCommand("menuCalcFlow");
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    }
    const std::string caseDir = files::resolve(apppaths::GetCaseDir(root.string(), 1));
    ASSERT_TRUE(files::exists(caseDir + "/data7311.dat"));

    // A change: the first discharge of the river's distribution, through its screen.
    {
        msg::ScriptedMessages messages;
        window.RunCommand("mnuCondKasen");
        auto* select = dynamic_cast<frmCondSelect*>(window.Screen(5411));
        ASSERT_TRUE(select);
        ExpectInFront(*select, "walk_4_conditions.png");
        select->Command1->click();
        auto* honsen = dynamic_cast<frmCondHonsen*>(window.Screen(54112));
        ASSERT_TRUE(honsen && honsen->isVisible());
        honsen->DBGrid1->setCurrentCell(0, 0);
        honsen->Text1[2]->setText(QString::number(honsen->Text1[2]->text().toDouble() * 1.05));
        honsen->Set_Button->click();
        ExpectInFront(*honsen, "walk_5_distribution.png");
        honsen->Command1->click();
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    }
    // The capacity run makes its own flow runs: once the case is saved it goes ahead, though
    // the save removed the flow run's results; the list, which takes its levels from them,
    // says so and opens nothing.
    const std::size_t started = engines.runner.started.size();
    {
        msg::ScriptedMessages messages;
        messages.answer(msg::Ok);
        ModalScript script;
        script.on<fdlgRyukaUnitParam>([](fdlgRyukaUnitParam& d) { d.cmdUpdate->click(); });
        window.RunCommand("menuCalcRKUnit");
        const std::vector<std::string> shown = messages.prompts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind("ケース番号1を保存した後に変更されたデータがあります。", 0), 0u) << shown[0];
    }
    EXPECT_GT(engines.runner.started.size(), started);
    {
        msg::ScriptedMessages messages;
        window.RunCommand("menuKekaRyuka");
        EXPECT_EQ(messages.prompts(),
                  std::vector<std::string>{"計算リストを開けません。流下能力計算結果リストの計算水位は、ケース 1 の不等流計算の"
                                           "結果から求めます。ケース 1 の不等流計算は終了しましたが、その後ケースが保存され、その保存で"
                                           "結果が削除されました。不等流計算を実行し直してください。"});
    }

    EXPECT_EQ(testapp::RunFlow(window), std::vector<std::string>{});
    {
        msg::ScriptedMessages messages;
        ModalScript script;
        script.on<fdlgRyukaUnitParam>(InFrontThen<fdlgRyukaUnitParam>(
            "walk_6_capacity_options.png", [](fdlgRyukaUnitParam& d) { d.cmdUpdate->click(); }));
        window.RunCommand("menuCalcRKUnit");
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    }
    ASSERT_TRUE(files::exists(caseDir + "/ryuka.dat"));
    msg::ScriptedMessages messages;
    window.RunCommand("menuKekaRyuka");
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    FormKekkaRyuka* list = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<FormKekkaRyuka*>(w); found && found->isVisible())
            list = found;
    ASSERT_TRUE(list);
    int fitted = 0;
    for (const KekkaRyukaList::Row& row : list->List.rows) {
        if (!(std::stod(row[RyukaCol::R].substr(0, row[RyukaCol::R].find('*'))) <= 900))
            continue;
        ++fitted;
        EXPECT_FALSE(row[RyukaCol::LevelL].empty()) << row[RyukaCol::Km];
        EXPECT_NE(row[RyukaCol::CapL], "-999.") << row[RyukaCol::Km];
        EXPECT_NE(row[RyukaCol::CapR], "-999.") << row[RyukaCol::Km];
    }
    EXPECT_GT(fitted, 0);
    // Opened after the run's boxes, the list comes in front of the main window.
    ExpectInFront(*list, "walk_7_capacity_list.png");
    list->close();
    messages.answer(msg::Yes);
    EXPECT_TRUE(window.Commands().ConfirmQuit());
}
