/*
 * Edits one set of riverbed calculation conditions in a private temporary database, whose table 属性
 * holds pairs of item name and text. DBNew or DBLoad fills that copy, the getters and setters open
 * it anew on each call and convert between text and numbers, and SaveAs, DBSave or DBSaveNew
 * copies it to its place; until then no edit reaches the set's own file. A successful load or save
 * also records the set's path, on which DBSave, Delete and ResultExist depend.
 */
#include "valmora/calc/riverbed/kasyocond.h"

#include "valmora/calc/riverbed/calcstatus.h"

#include "shared/common/apppaths.h"
#include "platform/files/discard.h"
#include "platform/msg/errors.h"
#include "valmora/calc/document/filecopy.h"
#include "platform/files/files.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/common/profile.h"
#include "valmora/calc/document/zvcommon.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

// Two digits, zero-padded: 1 gives 粒径01 and 12 gives 粒径12.
std::string ryukeiName(int index)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", index);
    return std::string("粒径") + buffer;
}

// The boundaries an earlier-format set receives: eleven, ten classes.
const char* const kUpgradeBounds[] = {"0.00", "0.05", "0.1", "0.5", "1.0", "5.0", "10.0", "50.0", "100.0", "500.0", "1000.0"};

// Opens 属性 of the set database at `path`, seeks the item `name` and hands the table
// to `use`, found or not (NoMatch); false without a call when the table has no rows.
template <class Use>
bool atItem(const std::string& path, const std::string& name, Use use)
{
    // Database and table are closed again on return, so no connection from here is open when a
    // save copies the file.
    auto db = jet::Database::open(path);
    auto rs = db->openRecordset("属性", jet::RecordsetType::Table);
    // An empty table has no record to seek from, so the caller learns of it by the return value
    // and `use` is not run.
    if (rs.isBOF() && rs.isEOF())
        return false;
    // Seek works on a table's current index, so the index has to be chosen first.
    rs.setIndex("PrimaryKey");
    rs.Seek("=", {name});
    use(rs);
    return true;
}

} // namespace

clsKasyoCond::clsKasyoCond(ProgramEnv env) : env_(std::move(env))
{
    // An empty name means that no temporary file could be had. The object is still constructed
    // after the warning, which is why the destructor tests for it.
    PathWork_ = mdlFunctions::TempFileName(env_.app.FileName_TmpPrefix);
    if (PathWork_.empty())
        mdlMsgBox::MsgWarning("clsKasyoCond.Class_Initialize");
}

clsKasyoCond::~clsKasyoCond()
{
    // A private temporary copy; one that stays lies in the system's temporary folder.
    if (!PathWork_.empty())
        discard(files::remove(PathWork_), DiscardReason::ReadByNoOne);
}

std::string clsKasyoCond::Path_KasyoresDat(int i) const
{
    return DirSrc_ + "Kasyores0" + std::to_string(i) + ".Dat";
}

// Returns -1 alike for an empty table, a missing item and any error, and leaves `text` as it was
// in all three cases.
std::int16_t clsKasyoCond::AttrGet(const std::string& name, std::string& text)
{
    try {
        bool found = false;
        atItem(PathWork_, name, [&](jet::Recordset& rs) {
            found = !rs.NoMatch();
            if (found)
                text = rs.field(1).toString();
        });
        return found ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

// Changes an existing item and adds none. Returns 0 when written, -1 when the table is empty, and
// otherwise the number of the error.
std::int32_t clsKasyoCond::AttrSet(const std::string& name, const std::string& text)
{
    try {
        const bool hasRows = atItem(PathWork_, name, [&](jet::Recordset& rs) {
            // A missing item is raised as an error so that it leaves through the catch below with
            // its own number, distinct from the -1 of an empty table.
            if (rs.NoMatch())
                throw jet::noCurrentRecord();
            rs.Edit();
            rs.set(rs.fieldName(1), text);
            rs.Update();
        });
        return hasRows ? 0 : -1;
    } catch (...) {
        return msg::trappedError().number;
    }
}

// An item that is missing or cannot be read gives "", so the getters built on this cannot tell it
// from a blank one.
std::string clsKasyoCond::itemText(const std::string& name)
{
    std::string text;
    discard(AttrGet(name, text), DiscardReason::FallbackIsTheAnswer);
    return text;
}

// Ties round to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
std::int16_t clsKasyoCond::integerItem(const std::string& name)
{
    return std::int16_t(std::nearbyint(numbers::Val(itemText(name))));
}

float clsKasyoCond::singleItem(const std::string& name) { return float(numbers::Val(itemText(name))); }

std::string clsKasyoCond::Title() { return itemText("タイトル"); }

std::int32_t clsKasyoCond::Title(const std::string& value)
{
    return AttrSet("タイトル", value);
}

float clsKasyoCond::Ryukei(int index)
{
    return singleItem(ryukeiName(index));
}

std::int32_t clsKasyoCond::Ryukei(int index, float value)
{
    return AttrSet(ryukeiName(index), numbers::ShortestText(value));
}

// Counts the boundaries before the first negative one; values after that are not looked at. An
// upgraded set, with 0.00 to 1000.0 in 01 to 11 and -1 from there on, gives 11, which bounds ten
// classes. Every step opens the database anew.
std::int16_t clsKasyoCond::RyukeiNum()
{
    std::int16_t n = 0;
    while (n < RyukeiNumMax && Ryukei(n + 1) >= 0)
        ++n;
    return n;
}

// Each getter below shares its name with its setter. A setter hands on AttrSet's result, so a
// failed write can be noticed, while a failed read cannot.
std::int16_t clsKasyoCond::RyusaRyosiki_Soryusa() { return integerItem("掃流砂量式"); }
std::int32_t clsKasyoCond::RyusaRyosiki_Soryusa(std::int16_t v) { return AttrSet("掃流砂量式", numbers::Text(v)); }
std::int16_t clsKasyoCond::RyusaRyosiki_Fuyusa() { return integerItem("浮遊砂量式"); }
std::int32_t clsKasyoCond::RyusaRyosiki_Fuyusa(std::int16_t v) { return AttrSet("浮遊砂量式", numbers::Text(v)); }
std::int16_t clsKasyoCond::KekkaSyuturyokuStep() { return integerItem("結果出力ステップ"); }
std::int32_t clsKasyoCond::KekkaSyuturyokuStep(std::int16_t v) { return AttrSet("結果出力ステップ", numbers::Text(v)); }
std::int16_t clsKasyoCond::KeisanNen() { return integerItem("計算年"); }
std::int32_t clsKasyoCond::KeisanNen(std::int16_t v) { return AttrSet("計算年", numbers::Text(v)); }
std::int16_t clsKasyoCond::KeisanTimeStep() { return integerItem("計算タイムステップ"); }
std::int32_t clsKasyoCond::KeisanTimeStep(std::int16_t v) { return AttrSet("計算タイムステップ", numbers::Text(v)); }
std::int16_t clsKasyoCond::Kokansoatu() { return integerItem("交換層厚"); }
std::int32_t clsKasyoCond::Kokansoatu(std::int16_t v) { return AttrSet("交換層厚", numbers::Text(v)); }
std::int16_t clsKasyoCond::Kugekiritu() { return integerItem("空隙率"); }
std::int32_t clsKasyoCond::Kugekiritu(std::int16_t v) { return AttrSet("空隙率", numbers::Text(v)); }
float clsKasyoCond::Kokansoatu_a() { return singleItem("交換層厚a"); }
std::int32_t clsKasyoCond::Kokansoatu_a(float v) { return AttrSet("交換層厚a", numbers::ShortestText(v)); }
float clsKasyoCond::Kugekiritu_ramda() { return singleItem("空隙率λ"); }
std::int32_t clsKasyoCond::Kugekiritu_ramda(float v) { return AttrSet("空隙率λ", numbers::ShortestText(v)); }

// Converted here and not by integerItem, whose 16-bit result ends at 32767.
std::int32_t clsKasyoCond::KeisanTimeStep_Dt()
{
    return std::int32_t(std::nearbyint(numbers::Val(itemText("計算タイムステップdt"))));
}

std::int32_t clsKasyoCond::KeisanTimeStep_Dt(std::int32_t v)
{
    return AttrSet("計算タイムステップdt", numbers::Text(v));
}

// -1 when the item cannot be read, which UpgradeRyukei takes as the sign of an earlier format.
std::int16_t clsKasyoCond::Major()
{
    std::string text;
    if (AttrGet("Major", text) != 0)
        return -1;
    return std::int16_t(std::nearbyint(numbers::Val(text)));
}

// Adds the boundary items that an earlier-format set lacks. Major itself is not written, so such a
// set is upgraded again at its next load, and the inserts must put up with rows that are already
// there.
void clsKasyoCond::UpgradeRyukei()
{
    if (Major() != -1)
        return;
    auto db = jet::Database::open(PathWork_);
    for (int i = 1; i <= RyukeiNumMax; ++i) {
        try {
            // Items 1 to 11 take the table's entries 0 to 10. The rest get -1, the value that ends
            // the count in RyukeiNum.
            db->execute("INSERT INTO 属性 VALUES (?, ?)", {ryukeiName(i), std::string(i <= 11 ? kUpgradeBounds[i - 1] : "-1")});
        } catch (const jet::Error& e) {
            // A duplicate key means that the set already has this boundary: its value is kept and
            // the loop goes on. Other errors go up to DBLoad.
            if (e.number() != jet::ErrDuplicateKey)
                throw;
        }
    }
}

void clsKasyoCond::SetPathSrc(const std::string& path)
{
    PathSrc_ = path;
    // The folder keeps its trailing slash: "a/b/c.mdb" gives "a/b/". A path without a slash gives
    // an empty folder, which Delete refuses and ResultExist answers with 0.
    const auto slash = path.rfind('/');
    DirSrc_ = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::int16_t clsKasyoCond::DBNew()
{
    return calc::trapped([&] { filecopy::copyOver(env_.app.Path_KasyoCondMaster(), PathWork_); });
}

// The path is recorded only after the copy has succeeded. The upgrade changes the temporary copy
// alone, so the file at `path` keeps its earlier format until a save.
std::int16_t clsKasyoCond::DBLoad(const std::string& path)
{
    return calc::trapped([&] {
        filecopy::copyOver(path, PathWork_);
        SetPathSrc(path);
        UpgradeRyukei();
    });
}

std::int16_t clsKasyoCond::SaveAs(const std::string& target)
{
    // Copying comes first, so that a copy that throws leaves later calls of DBSave on the previous
    // file.
    return calc::trapped([&] {
        filecopy::copyOver(PathWork_, target);
        SetPathSrc(target);
    });
}

std::int16_t clsKasyoCond::DBSave()
{
    if (PathSrc_.empty())
        return -1;
    return SaveAs(PathSrc_);
}

std::int16_t clsKasyoCond::DBSaveNew(std::int16_t caseNo)
{
    // The set takes its folder's name only with its file on the disk: a power cut leaves the
    // case without it, never with an empty set.
    const std::string& prefix = env_.app.FileName_KasyoCondPrefix;
    // The digits fill the folder name up to eight characters: a prefix of five leaves three
    // digits, so the loop ends at 1000 and the highest number is 999.
    std::int32_t largest = 1;
    for (std::size_t i = prefix.size(); i < 8; ++i)
        largest *= 10;
    std::int32_t start = 0;
    // The callback puts the set into the folder while it still has its interim name `making`.
    const std::string folder =
        mdlZvCommon::MakeTmpDir(apppaths::GetCaseDir(env_.folders.gstrRootDir, caseNo), prefix, start, largest - 1,
                                [&](const std::string& making) { filecopy::copyOver(PathWork_, making + "/" + env_.app.FileName_KasyoCond); });
    if (folder.empty())
        return -1;
    SetPathSrc(folder + "/" + env_.app.FileName_KasyoCond);
    return 0;
}

// Guards the recursive removal in Delete. The folder must carry a set's name, lie in a numbered
// case folder, and that in turn directly under the root of this program's cases.
bool clsKasyoCond::IsSetFolder(const std::string& dir) const
{
    namespace fs = std::filesystem;
    // prefix followed by digits only: all `digits` of them, or at least one when 0.
    auto numbered = [](const fs::path& path, const std::string& prefix, std::size_t digits) {
        const std::string name = path.filename().string();
        return name.size() > prefix.size() && (digits == 0 || name.size() == prefix.size() + digits) &&
               name.compare(0, prefix.size(), prefix) == 0 &&
               name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
    };
    const std::string& prefix = env_.app.FileName_KasyoCondPrefix;
    const fs::path casePrefix(apppaths::GetCaseDirPrefix(env_.folders.gstrRootDir));
    const fs::path folder(dir), caseFolder = folder.parent_path();
    std::error_code ec;
    // The length test stands first because 8 - prefix.size() is unsigned and would wrap for a
    // longer prefix. symlink_status does not follow links, so a link in place of either folder is
    // refused. If the two roots cannot be compared, equivalent gives false and the folder is
    // refused as well.
    return prefix.size() < 8 && numbered(folder, prefix, 8 - prefix.size()) &&
           fs::symlink_status(folder).type() == fs::file_type::directory &&
           numbered(caseFolder, casePrefix.filename().string(), 0) &&
           fs::symlink_status(caseFolder).type() == fs::file_type::directory &&
           fs::equivalent(caseFolder.parent_path(), files::resolve(casePrefix.parent_path().string()), ec);
}

std::int16_t clsKasyoCond::Delete()
{
    try {
        if (DirSrc_.empty())
            throw msg::NumberedError(msg::ErrPathFileAccess, "条件セットが読み込まれていません。");
        // The trailing slash is cut off because filename() of a path that ends in one is empty,
        // and the name check would then fail.
        const std::string dir = files::resolve(DirSrc_.substr(0, DirSrc_.size() - 1));
        if (!IsSetFolder(dir))
            throw msg::NumberedError(msg::ErrPathFileAccess, "条件セットのフォルダではありません: " + dir);
        // A partial removal counts as a failure, and the error names the path that stayed behind.
        if (const files::Removal left = files::removeAll(dir); !left)
            throw std::filesystem::filesystem_error("cannot remove", left.stayed,
                                                    std::error_code(left.error, std::generic_category()));
        return 0;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("clsKasyoCond.Delete");
        return -1;
    }
}

// Bit i - 1 stands for result file i: with files 1 and 3 present the mask is 1 + 4 = 5.
std::int16_t clsKasyoCond::ResultExist()
{
    std::int16_t mask = 0;
    // Without a source folder the names would be relative and could match files in the current
    // directory, so nothing is looked up.
    for (int i = 1; i <= 5; ++i)
        if (!DirSrc_.empty() && mdlZvCommon::FileExists(Path_KasyoresDat(i)))
            mask |= std::int16_t(1 << (i - 1));
    return mask;
}
