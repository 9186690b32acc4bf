#include "shared/casefields/sectionlines.h"

#include "shared/casefields/casefields.h"
#include "shared/common/basString2.h"
#include "shared/common/numbers.h"
#include "shared/common/quantities.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace casefiles {
namespace {

struct HeaderField {
    char rule;          // F (a number in `field`), K (10 bytes), N, D, 0 (the digit 0), blank ' '
    const char* column; // the column, or nullptr for a blank/fixed field
    const quantities::EngineField* field = &quantities::layout::Fixed3;
    // The quantity of a value an engine computes with, whose range a stored value must meet.
    const quantities::Quantity* computed = nullptr;
};

// A number in its quantity's field that an engine computes with.
HeaderField computedField(const char* column, const quantities::Quantity& quantity)
{
    return {'F', column, &quantity.field, &quantity};
}

// A value an engine computes with, stored outside its quantity's range (by an older program,
// before the boxes refused it), would run as another river (a negative freeboard puts the
// evaluation level above the crown): it stops the file, named as its box names it. How many
// decimals the field writes, or a value it writes as 0, is the field's own check. `item()`
// gives the name, only for the message.
template <class Item>
void checkStoredRange(const LineFields& f, const quantities::Quantity& quantity, double value, const Item& item)
{
    const storedvalue::Fault fault = quantities::Check(quantity, value);
    if (fault != storedvalue::Fault::None && fault != storedvalue::Fault::NotAsTyped &&
        fault != storedvalue::Fault::WrittenAsZero)
        f.Fail(FieldOverflowError, item() + " の値 " + numbers::ShortestText(float(value)) + " が " +
                                       quantities::RangeText(quantity) + " を満たしません");
}

// Three decimals would write a slope of 1/2500 as 0.
constexpr const quantities::EngineField* kSlope = &quantities::BedSlope.field;

// Header lines 2 to 4 of a section, planned and present.
const std::vector<std::vector<HeaderField>> kPlannedHeader = {
    {{' ', nullptr}, {'F', "計画高水位"}, computedField("余裕高", quantities::Freeboard), {'F', "計画堤防天端高"},
     {' ', nullptr}, {'F', "計画左岸天端幅"}, {'F', "計画右岸天端幅"}},
    {{'F', "計画幅"}, {'F', "計画低水路幅"}, {'F', "計画河床高"}, {'F', "計画河床勾配", kSlope}, {'K', "計画セグメント分類"},
     {'F', "計画左岸堤内地比高"}, {'F', "計画右岸堤内地比高"}},
    {{'F', "計画左岸高水敷高"}, {'F', "計画右岸高水敷高"}, {'F', "計画左岸高水敷幅"}, {'F', "計画右岸高水敷幅"},
     {'F', "計画川積", &quantities::SectionArea.field}, {'F', "平均流速", &quantities::Velocity.field}, {'N', "座標数"},
     {'D', "左岸死水域設定"}, {'D', "右岸死水域設定"}, {'0', nullptr}, {'0', nullptr}, {'D', "内挿断面設定"}},
};
const std::vector<std::vector<HeaderField>> kPresentHeader = {
    {{'F', "現況計算水位"}, {'F', "計画高水位"}, computedField("余裕高", quantities::Freeboard), {'F', "左岸堤防天端高"},
     {'F', "右岸堤防天端高"}, {'F', "現況左岸天端幅"}, {'F', "現況右岸天端幅"}},
    {{'F', "現況川幅"}, {'F', "現況低水路幅"}, {'F', "現況河床高"}, {'F', "現況河床勾配", kSlope}, {'K', "現況セグメント分類"},
     {'F', "左岸堤内地盤高"}, {'F', "右岸堤内地盤高"}},
    {{'F', "現況左岸高水敷高"}, {'F', "現況右岸高水敷高"}, {'F', "現況左岸高水敷幅"}, {'F', "現況右岸高水敷幅"},
     {'F', "現況河積", &quantities::SectionArea.field}, {'F', "現況流下能力", &quantities::FlowCapacity.field},
     {'N', "座標数"}, {'D', "左岸死水域設定"}, {'D', "右岸死水域設定"}, {'D', "現況左岸構造区分"}, {'D', "現況右岸構造区分"},
     {'D', "内挿断面設定"}},
};

// `points`: the number of point rows written after the header. The count field gives that
// number, not the stored 座標数: the readers take as many point lines as the count says
// (none for 0), so a count that disagreed would shift every later section.
void headerLine(LineFields& f, const jet::Recordset& rs, const std::vector<HeaderField>& fields, long points)
{
    for (const auto& h : fields) {
        switch (h.rule) {
        case 'F':
            f.Field(*h.field, rs[h.column], h.column);
            // A value that is no number has stopped the file above.
            if (h.computed)
                checkStoredRange(f, *h.computed, rs[h.column].toDouble(), [&] { return std::string(h.column); });
            break;
        case 'N': f.N(jet::Value(points), h.column); break;
        case 'D': f.D(rs[h.column], h.column); break;
        case 'K': f.K(rs[h.column], 10); break;
        case '0': f.Text("0"); break;
        default: f.Blank(10);
        }
    }
}


} // namespace

namespace {

// The point columns, by the number a point keeps of its first faulty one; their columns
// in the points query follow them.
const char* const kPointFields[] = {nullptr, "距離", "高さ", "粗度係数", "座標コード", "順序"};
enum PointField : std::uint8_t { None, Distance, Height, Roughness, Code, Order };
constexpr int kPointColumn[] = {-1, 3, 4, 5, 2, 1};

// The most points a section file's record holds.
constexpr long kMaxPoints = sectionkind::kMaxPoints;

// A point's values as the file takes them, kept small: a reach holds hundreds of thousands.
struct SectionPoint {
    std::int64_t order;
    std::int32_t id, code;
    float x, z, n;
    std::uint8_t missing;    // the first Null field (a PointField), or None
    std::uint8_t notNumeric; // the first field holding text, or None
    bool codeFits;           // the code is a whole number its two columns hold
};

// The points of the sections written, each section's together in their order.
struct SectionPoints {
    std::vector<SectionPoint> rows;
    std::unordered_map<std::int64_t, std::pair<long, long>> range; // id -> first row, count
};

// Load: the points stream straight from the engine in stored order; a reach holds hundreds
// of thousands, more than a recordset or an index walk reads quickly. Only the sections
// written take part. The room for them is taken once: grown by doubling, the rows would be
// copied and fresh memory touched several times over.
std::vector<SectionPoint> loadPoints(jet::Database& work, const std::string& table,
                                     const std::unordered_set<std::int64_t>& wanted)
{
    std::vector<SectionPoint> rows;
    rows.reserve(std::size_t(work.scalar("SELECT COUNT(*) FROM " + table).toLong()));
    jet::Cursor pts = work.openCursor("SELECT レコード情報, 順序, 座標コード, 距離, 高さ, 粗度係数 FROM " + table);
    // A section's points are stored together: whether it is written is looked up once.
    std::int64_t lastId = 0;
    bool keep = false;
    for (bool first = true; pts.next(); first = false) {
        const std::int64_t id = pts.toLong(0);
        if (first || id != lastId) {
            lastId = id;
            keep = wanted.count(id) != 0;
        }
        if (!keep)
            continue;
        const std::optional<double> x = pts.toDoubleOrNull(3), z = pts.toDoubleOrNull(4), n = pts.toDoubleOrNull(5);
        // A Null code is 0; a Null order leaves the point's place unknown.
        const std::uint8_t missing = !x ? Distance : !z ? Height : !n ? Roughness : pts.isNull(1) ? Order : None;
        // A numeric column that holds text (a database written elsewhere) would read as 0:
        // a code 0, a point moved to the front.
        std::uint8_t notNumeric = None;
        for (std::uint8_t f : {Distance, Height, Roughness, Code, Order})
            if (!notNumeric && pts.isText(kPointColumn[f]))
                notNumeric = f;
        const double code = pts.toDouble(2);
        const bool codeFits = code == std::trunc(code) && code >= -9 && code <= 99;
        rows.push_back({pts.toLong(1), std::int32_t(id), codeFits ? std::int32_t(code) : 0, float(x.value_or(0.0)),
                        float(z.value_or(0.0)), float(n.value_or(0.0)), missing, notNumeric, codeFits});
    }
    return rows;
}

// Sort: by section, then by the points' order within it (usually already so as stored).
SectionPoints sortPoints(std::vector<SectionPoint> rows)
{
    const auto before = [](const SectionPoint& a, const SectionPoint& b) {
        return a.id != b.id ? a.id < b.id : a.order < b.order;
    };
    if (!std::is_sorted(rows.begin(), rows.end(), before))
        std::stable_sort(rows.begin(), rows.end(), before);
    SectionPoints points{std::move(rows), {}};
    const auto begin = points.rows.begin();
    for (auto first = begin; first != points.rows.end();) {
        const auto end = std::find_if(first, points.rows.end(), [&](const SectionPoint& p) { return p.id != first->id; });
        points.range.emplace(first->id, std::pair{long(first - begin), long(end - first)});
        first = end;
    }
    return points;
}

// Report: the status line with the share of the joined rows written (a section with its
// points, or alone).
class SectionProgress {
public:
    SectionProgress(Progress* progress, jet::Recordset& sections, const SectionPoints& points) : progress_(progress)
    {
        if (!progress_)
            return;
        status_ = progress_->StatusGet();
        for (sections.MoveFirst(); !sections.isEOF(); sections.MoveNext()) {
            auto it = points.range.find(sections["レコード情報"].toLong());
            total_ += it == points.range.end() ? 1 : it->second.second;
        }
    }
    // Only a share that changed is shown: the status line repaints at each, and a long reach
    // has thousands of sections.
    void Show(long position)
    {
        if (!progress_)
            return;
        std::string text =
            status_ + " " + basString2::AlignRight(numbers::Format(100.0 * double(position) / double(total_), "0"), 2) + " %";
        if (text != shown_)
            progress_->StatusSet(shown_ = std::move(text));
    }

private:
    Progress* progress_;
    std::string status_;
    std::string shown_;
    long total_ = 0;
};

// The values of a section's columns and of its points' as the database holds them, for the
// messages of the values that cannot be written: read back as a Single, a value beyond a
// Single's range would show as infinite.
struct StoredValues {
    jet::Database& db;
    const std::string& sections;
    const std::string& points;

    std::string Section(const char* column, std::int64_t record) const
    {
        const std::string name = column;
        const std::string& table = name == "距離標" || name == "区間距離" ? kMaster : sections;
        return text(db.scalar("SELECT CAST(" + jet::quoteName(column) + " AS TEXT) FROM " + table + " WHERE レコード情報 = ?",
                              {record}));
    }
    std::string Point(const char* column, std::int64_t record, std::int64_t order) const
    {
        return text(db.scalar("SELECT CAST(" + jet::quoteName(column) + " AS TEXT) FROM " + points +
                                  " WHERE レコード情報 = ? AND 順序 = ?",
                              {record, order}));
    }

private:
    static inline const std::string kMaster = "河川マスター出力テーブル";
    static std::string text(const jet::Value& v) { return v.isNull() ? "Null" : v.toString(); }
};

// Format: a section's head and header lines, then its points four to a line. Returns the
// joined rows it stands for. Every field is checked before it is written: text, a Null
// where a value is required and a value its columns cannot hold stop the file, naming the
// section by its river, 距離標 and レコード情報.
long writeSection(const std::function<void(const std::string&)>& out, LineFields& f, const jet::Recordset& rs,
                  const std::vector<std::vector<HeaderField>>& header, const SectionPoints& points,
                  const StoredValues& stored)
{
    static const std::string codeTexts[] = {" 0", " 1", " 2", " 3", " 4"};
    const std::int64_t record = rs["レコード情報"].toLong();
    const SectionPoint* current = nullptr; // the point being written, for the stored values
    f.setRecord(rs["支流名"].toString(), rs["距離標"], record, [&](const char* field) {
        return current ? stored.Point(field, record, current->order) : stored.Section(field, record);
    });
    f.D(required(rs["本支流区分"], "本支流区分"), "本支流区分")
        .P19Fitted(rs["支流名"], "支流名")
        .C3(rs["距離標"], "距離標")
        .C3(rs["区間距離"], "区間距離");
    for (const char* pile : {"左岸杭座標(X)", "左岸杭座標(Y)", "右岸杭座標(X)", "右岸杭座標(Y)"})
        f.C3(rs[pile], pile);
    const auto emit = [&] {
        out(f.line());
        f.clear();
    };
    emit();
    auto it = points.range.find(record);
    if (it != points.range.end() && it->second.second > kMaxPoints)
        f.Fail(FieldOverflowError, "座標数 " + std::to_string(it->second.second) + " が上限の " + std::to_string(kMaxPoints) +
                                       " を超えています");
    for (const auto& line : header) {
        headerLine(f, rs, line, it == points.range.end() ? 0 : it->second.second);
        emit();
    }
    if (it == points.range.end())
        return 1;
    float accepted = std::numeric_limits<float>::quiet_NaN(); // the last roughness checked
    for (long i = 0; i < it->second.second; ++i) {
        const SectionPoint& p = points.rows[std::size_t(it->second.first + i)];
        current = &p;
        if (p.missing)
            f.Fail(NullValueError, std::string(kPointFields[p.missing]) + " がありません");
        if (p.notNumeric)
            f.NotNumeric(kPointFields[p.notNumeric]);
        if (!p.codeFits)
            f.TooWide(kPointFields[Code], stored.Point(kPointFields[Code], record, p.order), 2);
        // The engines read a code that is no point code as no bank mark at all.
        if (!quantities::Accepts(quantities::PointCode, p.code, storedvalue::Column::Integer))
            f.Fail(FieldOverflowError, std::string(kPointFields[Code]) + " の値 " + std::to_string(p.code) + " が " +
                                           numbers::ShortestText(quantities::PointCode.range().low) + " から " +
                                           numbers::ShortestText(quantities::PointCode.range().high) +
                                           " の範囲にありません");
        // Checked where it differs from the point before: a section repeats a few values.
        if (!(p.n == accepted)) {
            checkStoredRange(f, quantities::Roughness, p.n,
                             [&] { return "順序 " + std::to_string(p.order) + " の" + kPointFields[Roughness]; });
            accepted = p.n;
        }
        f.Text(codeTexts[p.code])
            .C3(p.x, "距離")
            .C3(p.z, "高さ")
            .Roughness(p.n, kPointFields[Roughness]);
        if (i % 4 == 3)
            emit();
    }
    if (!f.line().empty())
        emit();
    current = nullptr;
    return it->second.second;
}

} // namespace

void WriteSectionLines(jet::Database& db, SectionKind kind, const std::function<void(const std::string&)>& line,
                       Progress* progress)
{
    const std::string sections = kind == SectionKind::Planned ? "計画河道断面出力テーブル" : "現況河道断面出力テーブル";
    const std::string points = kind == SectionKind::Planned ? "計画横断面図座標出力テーブル" : "現況横断面図座標出力テーブル";
    const auto& header = kind == SectionKind::Planned ? kPlannedHeader : kPresentHeader;
    // The sections in one ordered query, their points in another ordered by section,
    // so that neither repeats per point nor runs per section.
    const std::string from = " FROM (河川マスター出力テーブル INNER JOIN 支流条件テーブル ON 支流条件テーブル.支流河川名 = "
                             "河川マスター出力テーブル.支流名) INNER JOIN " + sections + " ON 河川マスター出力テーブル.レコード情報 = " +
                             sections + ".レコード情報 WHERE 河川マスター出力テーブル.情報管理フラグ = ?";
    const int flag = sectionkind::ToFlag(kind);
    auto rs = db.openRecordset("SELECT DISTINCT 河川マスター出力テーブル.支流名, 河川マスター出力テーブル.距離標,"
                               " 河川マスター出力テーブル.区間距離, " + sections + ".*" + from + " ORDER BY " + sections +
                                   ".本支流区分, 河川マスター出力テーブル.支流名, 河川マスター出力テーブル.距離標",
                               jet::RecordsetType::Snapshot, {flag});
    if (rs.isEOF())
        return;
    std::unordered_set<std::int64_t> wanted;
    for (; !rs.isEOF(); rs.MoveNext())
        wanted.insert(rs["レコード情報"].toLong());
    const SectionPoints sorted = sortPoints(loadPoints(db, points, wanted));
    SectionProgress report(progress, rs, sorted);
    const StoredValues stored{db, sections, points};
    LineFields f(kind == SectionKind::Planned ? "計画断面" : "現況断面");
    long position = 0;
    for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext()) {
        report.Show(position);
        position += writeSection(line, f, rs, header, sorted, stored);
    }
}


} // namespace casefiles
