/*
 * Runs river data files through import and export on a scratch data root, and supplies a small
 * input for each kind. Lines go to disk through Write, Import feeds that path to the dialog rules
 * with a kind made by Kind::make, and Export or Dump shows what was stored. All of it works on the
 * one state in r, so what one import stores is still there for the next call on the same object.
 * AddPlanLevees adds rows straight to the master database, past the import.
 */
#include "pellock/testing/kindfiles.h"

#include "platform/text/cp932.h"
#include "platform/files/files.h"
#include "pellock/rules/registration/bedmaterial.h"
#include "pellock/rules/registration/flowdistribution.h"
#include "pellock/rules/registration/observedlevel.h"
#include "pellock/rules/registration/planlevee.h"
#include "pellock/rules/registration/riverfile.h"
#include "pellock/rules/registration/structure.h"
#include "pellock/rules/registration/tracelevel.h"
#include "pellock/rules/registration/vegetation.h"
#include "pellock/rules/sections/sectionimport.h"
#include "pellock/rules/testing/sectiontesting.h"
#include "fixtures/river/river.h"

namespace pellocktest {

// r has created the folders and databases by the time the body runs, but its state is connected
// only by open(). master() dereferences gdbMaster, so the opening belongs here, before a test can
// call it.
KindFiles::KindFiles(bool withRiverSystem) : r(withRiverSystem) { r.open(); }

std::string KindFiles::Write(const std::string& name, const std::vector<std::string>& lines)
{
    std::string bytes;
    // Each line gets its own CR LF, the last one too; an empty list gives an empty file.
    for (const auto& l : lines)
        bytes += cp932::fromUtf8(l) + "\r\n";
    const std::string path = r.dir.str() + "/" + name;
    testsupport::WriteFile(path, bytes);
    return path;
}

bool KindFiles::Import(pellock::ImportKind& kind, const std::string& path, const std::string& river)
{
    // Only the dialog is told the mode here, from whether river is empty. A section import also
    // carries its own replace flag, set by Kind::make, so pass make the same choice.
    pellock::ImportDialogRules dialog(r.state, kind, [](const std::string&) {});
    dialog.SetReplaceMode(!river.empty());
    // Whether the file was stored is the answer, whatever stopped the import.
    static_cast<void>(dialog.readDataFile(path, river));
    return dialog.stored();
}

std::string KindFiles::ExportBytes(const Writer& writer, const std::string& river, const std::string& year)
{
    // The counter gives each call a new name, export1.txt, then export2.txt, so the existence test
    // below speaks of this writer and not of an earlier export. The writer's own result is
    // dropped: the file alone decides.
    const std::string path = r.dir.str() + "/export" + std::to_string(++exports_) + ".txt";
    writer(r.state, path, river, year);
    return files::exists(path) ? testsupport::ReadFile(path) : "";
}

std::vector<std::string> KindFiles::Export(const Writer& writer, const std::string& river, const std::string& year)
{
    std::vector<std::string> lines;
    // The bytes are cut into lines while still CP932 and decoded line by line. A missing file and
    // an empty one both arrive here as "".
    for (const auto& l : riverfile::SplitLines(ExportBytes(writer, river, year)))
        lines.push_back(cp932::toUtf8(l));
    return lines;
}

std::string KindFiles::Log()
{
    // The whole log is read on each call, so messages of earlier imports on this root are
    // included. To test one import, compare with the text from before it.
    const std::string path = r.root + "/Bin/ErrMsg.txt";
    return files::exists(path) ? cp932::toUtf8(testsupport::ReadFile(path)) : "";
}

namespace {

using sectiontest::r10;

std::string ints(long v) { return riverfile::Int10(v); }

std::vector<std::string> sectionLines()
{
    // Only km is set; everything else in the second record is the same default as in the first.
    // The plan and present kinds both use these lines.
    sectiontest::Sec second;
    second.km = "2.000";
    std::vector<std::string> lines = sectiontest::lines(sectiontest::Sec{});
    for (const auto& l : sectiontest::lines(second))
        lines.push_back(l);
    return lines;
}

// A 9999 year stays as the file has it.
std::optional<std::int16_t> keepYear() { return std::nullopt; }

// Makes imports that need no constructor argument. The replace flag is ignored and taken only so
// that every kind has the same maker signature.
template <class Import>
std::function<std::unique_ptr<pellock::ImportKind>(bool)> plain()
{
    return [](bool) { return std::make_unique<Import>(); };
}

// The kind is captured by value because the returned maker outlives this call.
std::function<std::unique_ptr<pellock::ImportKind>(bool)> sectionsOf(pellock::sections::SectionKind kind)
{
    return [kind](bool replace) {
        auto sections = std::make_unique<pellock::sections::SectionImport>(kind, keepYear);
        sections->replace = replace;
        return sections;
    };
}

} // namespace

std::vector<Kind> EveryKind()
{
    // Every record below opens with this, except the section records, which sectiontest::lines
    // builds whole.
    const std::string head = "0" + riverfile::RiverField("AOBA");
    const std::string bank = r10("0.040") + r10("0.035") + r10("12.500") + r10("1.200");
    std::string grains;
    for (int i = 1; i <= 10; ++i)
        grains += r10(std::to_string(i) + ".000");
    // The name is filled up to 20 columns because the fields after it are found by position:
    // "AOBA-SEKI" has 9 characters and gets 11 blanks.
    const std::string structureHead = head + cp932::padRight("AOBA-SEKI", 20);
    using pellock::sections::SectionKind;
    // The number of lines in a record follows its counts. The first levee's first bank ends in 1
    // and 0, so one berm line follows it; its second bank ends in 0 and 0 and has none, which
    // makes four lines, while the second levee has three. The second observed level ends in 3 and
    // is followed by a line of three values; the first ends in 0 and stands alone. Change a count
    // and its lines together.
    return {
        {1, "Flow", plain<pellock::FlowDistributionImport>(), pellock::WriteHaibun,
         {head + r10("0.000") + r10("1.500") + r10("800.000") + r10("9.850"),
          head + r10("1.500") + r10("3.200") + r10("600.000") + r10("10.100")}},
        {2, "PlanSections", sectionsOf(SectionKind::Planned), pellock::sections::WritePlanDuzoz, sectionLines()},
        {3, "PresentSections", sectionsOf(SectionKind::Present), pellock::sections::WriteNowDuzoz, sectionLines()},
        {4, "Levees", plain<pellock::PlanLeveeImport>(), pellock::WritePlanTeibou,
         {head + r10("0.000") + r10("2.000") + r10("0.030") + r10("0.030"), bank + ints(1) + ints(0),
          r10("2.000") + r10("11.000") + r10("3.000"), bank + ints(0) + ints(0),
          head + r10("2.000") + r10("4.000") + r10("0.030") + r10("0.030"), bank + ints(0) + ints(0), bank + ints(0) + ints(0)}},
        {5, "BedMaterial", plain<pellock::BedMaterialImport>(), pellock::WriteMaterial,
         {head + r10("0.100") + ints(0) + r10("40.000") + grains + r10("4.800") + r10("6.000") + r10("2.650"),
          head + r10("1.100") + ints(1) + r10("12.500") + grains + r10("4.800") + r10("6.000") + r10("2.650")}},
        {6, "Vegetation", [](bool) { return std::make_unique<pellock::VegetationImport>(keepYear); }, pellock::WriteSyokusei,
         {head + r10("2.400") + ints(0) + r10("15.000") + r10("30.000") + r10("200.000") + r10("6.400") + r10("2.500") + ints(2) +
              ints(3) + ints(2015),
          head + r10("6.000") + ints(1) + r10("12.000") + r10("25.000") + r10("400.000") + r10("4.000") + r10("1.500") + ints(1) +
              ints(2) + ints(2015)}},
        {7, "Structures", plain<pellock::StructureImport>(), pellock::WriteKouzou,
         {structureHead + r10("9.000") + ints(1),
          r10("1.500") + r10("4.000") + r10("0.500") + r10("0.200") + r10("60.000") + r10("0.000") + ints(0),
          structureHead + r10("3.000") + ints(2),
          r10("1.200") + r10("2.000") + r10("12.000") + r10("0.500") + r10("0.000") + r10("0.000") + ints(4)}},
        {8, "TraceLevels", plain<pellock::TraceLevelImport>(), pellock::WriteKonseki,
         {head + r10("2.000") + r10("11.600") + r10("11.500") + "200410202100",
          head + r10("5.000") + r10("14.600") + r10("14.400") + "200410202100"}},
        {9, "ObservedLevels", plain<pellock::ObservedLevelImport>(), pellock::WriteKansoku,
         {head + r10("4.000") + "1200410202100" + r10("10.900") + r10("60.000") + ints(0),
          head + r10("4.000") + "2200410200900" + r10("10.900") + r10("60.000") + ints(3), r10("7.200") + r10("7.250") + r10("7.300")}},
    };
}

// The ids 901 and 902 are fixed, so call this once for a database. Each id joins a master row, a
// levee row and, for 902, the berm rows.
void AddPlanLevees(jet::Database& master)
{
    pellock::LeveeValues plain;
    plain.start = 0, plain.end = 2, plain.presentLow = 0.03f, plain.plannedLow = 0.03f;
    plain.crown[0] = 12.5f, plain.crown[1] = 12.4f, plain.freeboard[0] = plain.freeboard[1] = 1.2f;
    pellock::InsertMasterRow(master, {901, fixture::kMainRiver, "", 9, std::nullopt, std::nullopt});
    pellock::InsertLeveeRow(master, 901, plain);
    // The copy keeps the crown, freeboard and low water values, so the two levees differ only in
    // range and berm counts. counts is indexed from 0 while the table numbers faces from 1:
    // counts[3] belongs to face 4.
    pellock::LeveeValues bermed = plain;
    bermed.start = 12.4f, bermed.end = 13.6f;
    bermed.counts[0] = 3, bermed.counts[3] = 3;
    pellock::InsertMasterRow(master, {902, fixture::kMainRiver, "", 9, std::nullopt, std::nullopt});
    pellock::InsertLeveeRow(master, 902, bermed);
    // The order is also stored as a value, 1.0 to 3.0, so a berm read back in the wrong place
    // shows.
    for (int order = 1; order <= 3; ++order)
        master.execute("INSERT INTO 堤防横断面図小段テーブル VALUES (902, 1, ?, 2, ?, 3)", {order, float(order)});
    master.execute("INSERT INTO 堤防横断面図小段テーブル VALUES (902, 4, 1, 2.5, 4, 5)");
}

} // namespace pellocktest
