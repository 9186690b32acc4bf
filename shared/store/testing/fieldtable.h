/*
 * Keeps two fixed lists, the columns with what fills them and the tables that are copies of
 * others, and two helpers that read the probe names in the first list. `RowsProbedBy` splits a
 * row's probes at '|' and gives the rows that name a screen. `ExpectTheTableNamesItsScreens` uses
 * it to go from a test's screens to the rows, then walks the rows itself to go from the probes
 * back to the screens. Both compare names as exact text, so a screen renamed in a test has to be
 * renamed in the rows too.
 */
#pragma once
// Every numeric column of the installed databases, by what writes it: the quantity and role a
// box, grid, list, import or editor of either program stores in it (its range and the engine
// field it goes to are the quantity's), the screens and imports that write it, and the names
// of the probes of the side-by-side tests that type the quantity's ends into them. A column
// no screen writes (keys, codes picked from a list, values the programs compute, the lists
// the programs keep) says what writes it instead; a copy of a table names the table.
#include "shared/common/quantities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fieldtest {

// One row for a column in one role, so table and column together are not a unique key: 粗度係数 of
// 計画横断面図座標テーブル has a row for a single point and one for a zone, with different quantities. A row
// owns nothing; it points to string literals and to quantity objects defined elsewhere. The
// members are filled by position, so a new one belongs at the end with a default, or else the rows
// below have to change with it.
struct Column {
    // The name exactly as the database spells it. A slash, as in その他/痕跡水位テーブル or 距離標/測量年度テーブル, is
    // part of the name and does not separate two tables.
    const char* table;
    // Spelt as in the table, down to the width of the digits: the items of 河川構造物テーブル are 項目１ to
    // 項目７ with full-width digits, those of 係数テーブル 項目1 to 項目10 with ASCII ones. Mixing the two
    // gives the name of a column that does not exist.
    const char* column;
    // The helper below compares this by address, so a row has to point to the very object a test
    // passes; another quantity with equal limits does not match. Where it is null, the next member
    // has to say what fills the column.
    const quantities::Quantity* quantity; // none: no box or import types a number into it
    // Text for the reader; the two helpers below do not look at it. Rows with the same source
    // share one of the constants at the top of `Columns`, and a source that needs its own
    // explanation, such as that of 内挿距離, is written out in the row.
    const char* writers;                  // the screens and imports, or what else writes it
    // Names are parted by '|' with no blanks around it, since a blank would become part of a name
    // and the comparison would fail. A row may have a quantity and no probe: 区間始点 of 支流条件テーブル
    // holds a distance, but it is copied from a picked range and not typed. The default is an
    // empty string and not null, because the helpers make a string_view of it, which must not be
    // made from a null pointer.
    const char* probes = "";              // "Valmora <screen>|Pellock <screen>|..."
    // Tells rows of the same table and column apart. 項目１ of 河川構造物テーブル has six rows, and two of
    // them, for 潜水橋 and for 床止め, even share the quantity Offset, so without the role they would
    // look like duplicates.
    const char* role = "";                // of a column whose role depends on its record's kind
};

// The copies the programs keep of a table: the rows of the table they copy say what fills each
// column of its name and type, a row of their own what fills any other.
struct Copy {
    // The copy. It needs no rows of its own in `Columns` unless it has a column that the table it
    // copies does not.
    const char* table;
    // The table copied. It has to be one with rows in `Columns`, because those rows speak for the
    // copy; naming another copy here would lead to a table without them. The list below refers to
    // five such tables.
    const char* of;
    // When or why the programs fill the copy, worded to follow the name of the table copied.
    // Several copies share a purpose, so it does not identify one.
    const char* purpose;
};

// Lists the copies so that their columns need not be repeated in `Columns`. 計画河道断面出力テーブル shows how
// the two lists work together: its columns are explained by the rows of 計画河道断面テーブル, except 内挿断面設定,
// which has its own row. The scratch tables of the grids, such as 計画座標編集テーブル, are not entered here
// and have rows of their own instead.
inline const std::vector<Copy>& CopiedTables()
{
    // Built on the first call and kept until the program ends. As the function is inline, the test
    // sources that include this header share the one list.
    static const std::vector<Copy> tables = {
        {"河川マスターワークテーブル", "河川マスターテーブル", "for a run"},
        {"河川マスター保存テーブル", "河川マスターテーブル", "kept by an edit"},
        {"河川マスター出力テーブル", "河川マスターテーブル", "for the section export"},
        {"マスター未挿入保存テーブル", "河川マスターテーブル", "before interpolation"},
        {"検索用保存テーブル", "河川マスターテーブル", "for the search"},
        {"選択後河川マスター", "河川マスターテーブル", "after a selection"},
        {"計画断面ワークテーブル", "計画河道断面テーブル", "for a run"},
        {"計画断面保存テーブル", "計画河道断面テーブル", "kept by an edit"},
        {"計画未挿入保存テーブル", "計画河道断面テーブル", "before interpolation"},
        {"計画河道断面出力テーブル", "計画河道断面テーブル", "for the case save and the section export"},
        {"現況断面ワークテーブル", "現況河道断面テーブル", "for a run"},
        {"現況断面保存テーブル", "現況河道断面テーブル", "kept by an edit"},
        {"現況未挿入保存テーブル", "現況河道断面テーブル", "before interpolation"},
        {"現況河道断面出力テーブル", "現況河道断面テーブル", "for the case save and the section export"},
        {"計画座標ワークテーブル", "計画横断面図座標テーブル", "for a run"},
        {"計画座標保存テーブル", "計画横断面図座標テーブル", "kept by an edit"},
        {"計画横断面図座標出力テーブル", "計画横断面図座標テーブル", "for the case save and the section export"},
        {"現況座標ワークテーブル", "現況横断面図座標テーブル", "for a run"},
        {"現況座標保存テーブル", "現況横断面図座標テーブル", "kept by an edit"},
        {"現況横断面図座標出力テーブル", "現況横断面図座標テーブル", "for the case save and the section export"},
    };
    // Returned by reference, so no call copies the list, and a reference to it or to one of its
    // entries stays good.
    return tables;
}

// The list itself, grouped by subject: the river master, sections and their points, levees,
// features, levels, discharges, coefficients, the riverbed database, and last the tables the
// programs fill themselves. To add a column, give it a row with its quantity and probes, or a null
// quantity and the reason. A column whose meaning changes with the record needs a row for each
// meaning, told apart by the role.
inline const std::vector<Column>& Columns()
{
    using namespace quantities;
    // For record numbers, orders, IDs and case numbers, and for 情報管理フラグ of the river master. Not
    // every レコード情報 has it: in 一覧表テーブル and in the vegetation range tables the number is carried
    // over from elsewhere, and the row names that source instead.
    static const char* const kKey = "key, given by the program";
    // The user picks an entry and types no number, so there are no ends of a range to try and the
    // quantity stays null. 構造物フラグ is such a code, and it decides which role the items 項目１ to 項目７
    // of the same record have.
    static const char* const kCode = "code picked from a list";
    // For values such as 座標数 and 流量配分数. Check planned and present separately before using it: 平均流速
    // is computed in 現況河道断面テーブル but typed in 計画河道断面テーブル, where it has the quantity Velocity and a
    // probe.
    static const char* const kComputed = "computed by the program";
    // For the four numeric columns of 一覧表テーブル. They repeat values of the river master, so their
    // limits are those of the master's own columns, and its rows are the ones to look at when a
    // range changes.
    static const char* const kIndexList = "list of the index database, from the river master";
    // For バックアップテーブル apart from ケース番号, which is a key. Year, range and kind are taken over from
    // the case, so no range is stated for them a second time.
    static const char* const kBackup = "record of the backups, from the case backed up";
    // For 急拡急縮地点テーブル. Its 距離標 has the same name as the typed column of the river master but comes
    // out of a calculation, which is why it has no quantity here.
    static const char* const kFlowRun = "computed by the flow run";
    // For the two flags and the source record number of 射流内挿テーブル; the record number that
    // identifies the row there is a key like the others.
    static const char* const kInterpolation = "computed by the interpolation";
    // For 内挿断面設定 of the planned and the present output table. The tables these two copy have no
    // row for such a column, so it has to be listed under the copies themselves.
    static const char* const kInterpolated = "set by the case save's rebuild: 1 for a section the interpolation inserted";
    // For 植生距離テーブル, 植生死水域範囲テーブル and 植生死水域テーブル, with the same four columns in each. Their values
    // follow from what was typed into 植生テーブル, so the typed ends are tried there and not here.
    static const char* const kVegetationRanges = "computed from 植生テーブル";
    // For 最大値 and 最小値 of 河川計算区間テーブル, the ends found among the distances of a river's sections.
    static const char* const kSectionsRange = "computed from the river's sections";
    // For the three numeric columns of 距離標/測量年度テーブル. They list sections that exist already, so a
    // value here has passed the limits of the section it came from, if that had any.
    static const char* const kSectionList = "list of the sections";
    // For 計算区間テーブル, including 選択, which is a mark on the entry and not a measured value.
    static const char* const kRangeList = "list of the calculation ranges";
    // For 計算区間測量年度テーブル. The user picks among existing sections, so a distance or year no section
    // has cannot be typed. `RunSectionsOf` reads the year and the kind of section from this table,
    // which makes the picked range decide which sections a structure is held to.
    static const char* const kRangesPicked =
        "the ranges picked in the range dialog, each from a section's own distance and year";
    // For the two ends in 本川計算区間テーブル. They are taken from sections and not typed, unlike 区間始点 and
    // 区間終点 of 流量配分テーブル, which have the quantity Distance.
    static const char* const kMainRange = "the main river's range, from its sections";
    // For the measured columns of the four tables whose names begin with J. Their ID, JWidthID and
    // 順序 are given by the program and carry the key text instead. The values come from files, so
    // there is no box in which to try a limit.
    static const char* const kSurvey = "the survey converter, from survey files";
    // Has to stay static: `RowsProbedBy` hands out pointers to these rows, and they would dangle
    // if the list were built anew for each call. A row may stop after the writers, or after the
    // probes, and the members left out take their defaults.
    static const std::vector<Column> columns = {
        // The river master: one row a record of every kind.
        {"河川マスターテーブル", "レコード情報", nullptr, kKey},
        {"河川マスターテーブル", "距離標", &Distance, "every editor's 距離 box (Valmora: the river's own range), Pellock's imports",
         "Pellock 取込 距離標|Pellock 痕跡水位 距離標|Pellock 観測水位 距離標|Pellock 河床材料 距離標|Pellock 植生 距離標"},
        {"河川マスターテーブル", "区間距離", &SectionInterval, "Valmora section panel, Pellock section import and editor",
         "Valmora 断面 区間距離|Pellock 断面 区間距離|Pellock 取込 区間距離"},
        {"河川マスターテーブル", "測量年度", &Year, "Pellock section and vegetation editors and imports",
         "Pellock 現況断面 測量年度|Pellock 植生 測量年度|Pellock 植生 取込の年度"},
        {"河川マスターテーブル", "情報管理フラグ", nullptr, kKey},
        {"河川マスターテーブル", "基本水準面コード", nullptr, kCode},
        {"河川マスターテーブル", "河口フラグ", nullptr, kCode},
        {"河川マスターテーブル", "下流側接続地点", &Distance, "Pellock river settings", "Pellock 河川設定 下流端接続地点"},
        {"河川マスターテーブル", "上流側接続地点", &Distance, "Pellock river settings", "Pellock 河川設定 上流端接続地点"},
        {"河川情報テーブル", "基本水準面コード", nullptr, kCode},
        {"河川情報テーブル", "河口フラグ", nullptr, kCode},
        {"河川情報テーブル", "下流側接続地点", &Distance, "Pellock river settings", "Pellock 河川設定 下流端接続地点"},
        {"河川情報テーブル", "上流側接続地点", &Distance, "Pellock river settings", "Pellock 河川設定 上流端接続地点"},
        // Sections.
        {"計画河道断面テーブル", "レコード情報", nullptr, kKey},
        {"計画河道断面テーブル", "本支流区分", nullptr, kCode},
        {"計画河道断面テーブル", "左岸杭座標(X)", &PileCoordinate, "section panels and editors, section import", "Valmora 計画断面 左岸杭座標(X)|Pellock 計画断面 左岸杭座標(X)|Pellock 取込 杭座標"},
        {"計画河道断面テーブル", "左岸杭座標(Y)", &PileCoordinate, "section editors, section import", "Pellock 計画断面 左岸杭座標(Y)|Pellock 取込 杭座標"},
        {"計画河道断面テーブル", "右岸杭座標(X)", &PileCoordinate, "section panels and editors, section import", "Valmora 計画断面 右岸杭座標(X)|Pellock 計画断面 右岸杭座標(X)|Pellock 取込 杭座標"},
        {"計画河道断面テーブル", "右岸杭座標(Y)", &PileCoordinate, "section editors, section import", "Pellock 計画断面 右岸杭座標(Y)|Pellock 取込 杭座標"},
        {"計画河道断面テーブル", "計画高水位", &Level, "section panels and editors, section import",
         "Valmora 計画断面 計画高水位|Pellock 計画断面 計画高水位"},
        {"計画河道断面テーブル", "余裕高", &Freeboard, "section panel", "Valmora 計画断面 余裕高"},
        {"計画河道断面テーブル", "計画堤防天端高", &Level, "section panels and editors, section import",
         "Valmora 計画断面 計画堤防天端高|Pellock 計画断面 計画堤防天端高"},
        {"計画河道断面テーブル", "計画左岸天端幅", &Offset, "section panels and editors", "Valmora 計画断面 計画左岸天端幅|Pellock 計画断面 計画左岸天端幅"},
        {"計画河道断面テーブル", "計画右岸天端幅", &Offset, "section panels and editors", "Valmora 計画断面 計画右岸天端幅|Pellock 計画断面 計画右岸天端幅"},
        {"計画河道断面テーブル", "計画幅", &Offset, "section panels and editors", "Valmora 計画断面 計画幅|Pellock 計画断面 計画幅"},
        {"計画河道断面テーブル", "計画低水路幅", &Offset, "section panels and editors", "Valmora 計画断面 計画低水路幅|Pellock 計画断面 計画低水路幅"},
        {"計画河道断面テーブル", "計画河床高", &Level, "section panel and editor", "Valmora 計画断面 計画河床高"},
        {"計画河道断面テーブル", "計画河床勾配", &BedSlope, "section panel and editors, section import",
         "Valmora 計画断面 計画河床勾配|Pellock 計画断面 計画河床勾配|Pellock 取込 河床勾配"},
        {"計画河道断面テーブル", "計画左岸堤内地比高", &Level, "section panel", "Valmora 計画断面 計画左岸堤内地比高"},
        {"計画河道断面テーブル", "計画右岸堤内地比高", &Level, "section panel", "Valmora 計画断面 計画右岸堤内地比高"},
        {"計画河道断面テーブル", "計画左岸高水敷高", &Level, "section panel", "Valmora 計画断面 計画左岸高水敷高"},
        {"計画河道断面テーブル", "計画右岸高水敷高", &Level, "section panel", "Valmora 計画断面 計画右岸高水敷高"},
        {"計画河道断面テーブル", "計画左岸高水敷幅", &Offset, "section panels and editors", "Valmora 計画断面 計画左岸高水敷幅|Pellock 計画断面 計画左岸高水敷幅"},
        {"計画河道断面テーブル", "計画右岸高水敷幅", &Offset, "section panels and editors", "Valmora 計画断面 計画右岸高水敷幅|Pellock 計画断面 計画右岸高水敷幅"},
        {"計画河道断面テーブル", "計画川積", &SectionArea, "section panel and editors, section import", "Valmora 計画断面 計画川積|Pellock 計画断面 計画川積|Pellock 取込 河積"},
        {"計画河道断面テーブル", "座標数", nullptr, kComputed},
        {"計画河道断面テーブル", "平均流速", &Velocity, "section panel", "Valmora 計画断面 平均流速"},
        {"計画河道断面テーブル", "流量配分", nullptr, kComputed},
        {"計画河道断面テーブル", "左岸死水域設定", nullptr, kCode},
        {"計画河道断面テーブル", "右岸死水域設定", nullptr, kCode},
        {"現況河道断面テーブル", "レコード情報", nullptr, kKey},
        {"現況河道断面テーブル", "本支流区分", nullptr, kCode},
        {"現況河道断面テーブル", "左岸杭座標(X)", &PileCoordinate, "section panels and editors, section import", "Valmora 現況断面 左岸杭座標(X)|Pellock 現況断面 左岸杭座標(X)|Pellock 取込 杭座標"},
        {"現況河道断面テーブル", "左岸杭座標(Y)", &PileCoordinate, "section editors, section import", "Pellock 現況断面 左岸杭座標(Y)|Pellock 取込 杭座標"},
        {"現況河道断面テーブル", "右岸杭座標(X)", &PileCoordinate, "section panels and editors, section import", "Valmora 現況断面 右岸杭座標(X)|Pellock 現況断面 右岸杭座標(X)|Pellock 取込 杭座標"},
        {"現況河道断面テーブル", "右岸杭座標(Y)", &PileCoordinate, "section editors, section import", "Pellock 現況断面 右岸杭座標(Y)|Pellock 取込 杭座標"},
        {"現況河道断面テーブル", "現況計算水位", &Level, "section panel and editor, section import",
         "Valmora 現況断面 現況計算水位|Pellock 現況断面 現況計算水位"},
        {"現況河道断面テーブル", "計画高水位", &Level, "section panel and editor", "Valmora 現況断面 計画高水位"},
        {"現況河道断面テーブル", "余裕高", &Freeboard, "section panel", "Valmora 現況断面 余裕高"},
        {"現況河道断面テーブル", "左岸堤防天端高", &Level, "section panel and editor",
         "Valmora 現況断面 左岸堤防天端高|Pellock 現況断面 修正 左岸堤防天端高"},
        {"現況河道断面テーブル", "右岸堤防天端高", &Level, "section panel and editor", "Valmora 現況断面 右岸堤防天端高"},
        {"現況河道断面テーブル", "現況左岸天端幅", &Offset, "section panels and editors", "Valmora 現況断面 現況左岸天端幅|Pellock 現況断面 現況左岸天端幅"},
        {"現況河道断面テーブル", "現況右岸天端幅", &Offset, "section panels and editors", "Valmora 現況断面 現況右岸天端幅|Pellock 現況断面 現況右岸天端幅"},
        {"現況河道断面テーブル", "現況川幅", &Offset, "section panels and editors", "Valmora 現況断面 現況川幅|Pellock 現況断面 現況川幅"},
        {"現況河道断面テーブル", "現況低水路幅", &Offset, "section panels and editors", "Valmora 現況断面 現況低水路幅|Pellock 現況断面 現況低水路幅"},
        {"現況河道断面テーブル", "現況河床高", &Level, "section panel and editor",
         "Valmora 現況断面 現況河床高|Pellock 現況断面 現況河床高"},
        {"現況河道断面テーブル", "現況河床勾配", &BedSlope, "section panel and editors, section import",
         "Valmora 現況断面 現況河床勾配|Pellock 現況断面 現況河床勾配|Pellock 取込 河床勾配"},
        {"現況河道断面テーブル", "左岸堤内地盤高", &Level, "section panel", "Valmora 現況断面 左岸堤内地盤高"},
        {"現況河道断面テーブル", "右岸堤内地盤高", &Level, "section panel", "Valmora 現況断面 右岸堤内地盤高"},
        {"現況河道断面テーブル", "現況左岸高水敷高", &Level, "section panel", "Valmora 現況断面 現況左岸高水敷高"},
        {"現況河道断面テーブル", "現況右岸高水敷高", &Level, "section panel", "Valmora 現況断面 現況右岸高水敷高"},
        {"現況河道断面テーブル", "現況左岸高水敷幅", &Offset, "section panels and editors", "Valmora 現況断面 現況左岸高水敷幅|Pellock 現況断面 現況左岸高水敷幅"},
        {"現況河道断面テーブル", "現況右岸高水敷幅", &Offset, "section panels and editors", "Valmora 現況断面 現況右岸高水敷幅|Pellock 現況断面 現況右岸高水敷幅"},
        {"現況河道断面テーブル", "現況河積", &SectionArea, "section panel and editors, section import", "Valmora 現況断面 現況河積|Pellock 現況断面 現況河積|Pellock 取込 河積"},
        {"現況河道断面テーブル", "現況流下能力", &FlowCapacity, "section panel and editors", "Valmora 現況断面 現況流下能力|Pellock 現況断面 現況流下能力"},
        {"現況河道断面テーブル", "現況左岸構造区分", nullptr, kCode},
        {"現況河道断面テーブル", "現況右岸構造区分", nullptr, kCode},
        {"現況河道断面テーブル", "座標数", nullptr, kComputed},
        {"現況河道断面テーブル", "平均流速", nullptr, kComputed},
        {"現況河道断面テーブル", "流量配分", nullptr, kComputed},
        {"現況河道断面テーブル", "左岸死水域設定", nullptr, kCode},
        {"現況河道断面テーブル", "右岸死水域設定", nullptr, kCode},
        // Section points, and the grids' scratch tables that hold them while edited.
        {"計画横断面図座標テーブル", "レコード情報", nullptr, kKey},
        {"計画横断面図座標テーブル", "順序", nullptr, kKey},
        {"計画横断面図座標テーブル", "座標コード", nullptr, kCode},
        {"計画横断面図座標テーブル", "距離", &CrossPosition, "座標 grid, point editor, section import",
         "Valmora 座標 grid 距離|Pellock 計画断面 座標 距離|Pellock 取込 座標 距離"},
        {"計画横断面図座標テーブル", "高さ", &Level, "座標 grid and its shift, point editor, section import",
         "Valmora 座標 grid 高さ|Pellock 計画断面 座標 高さ"},
        {"計画横断面図座標テーブル", "粗度係数", &Roughness, "座標 grid, 粗度係数 dialog, point editor, section import",
         "Valmora 座標 grid|Valmora 粗度係数 dialog|Pellock 計画断面 座標 粗度係数|Pellock 取込 粗度係数", "a point"},
        {"計画横断面図座標テーブル", "粗度係数", &ZoneRoughness, "一括変更 of a zone's points", "Valmora 一括変更", "a zone"},
        {"現況横断面図座標テーブル", "レコード情報", nullptr, kKey},
        {"現況横断面図座標テーブル", "順序", nullptr, kKey},
        {"現況横断面図座標テーブル", "座標コード", nullptr, kCode},
        {"現況横断面図座標テーブル", "距離", &CrossPosition, "座標 grid, point editor, section import",
         "Valmora 座標 grid 距離|Pellock 現況断面 座標 距離|Pellock 取込 座標 距離"},
        {"現況横断面図座標テーブル", "高さ", &Level, "座標 grid and its shift, point editor, section import",
         "Valmora 座標 grid 高さ|Pellock 現況断面 座標 高さ"},
        {"現況横断面図座標テーブル", "粗度係数", &Roughness, "座標 grid, 粗度係数 dialog, point editor, section import",
         "Valmora 座標 grid|Valmora 粗度係数 dialog|Pellock 取込 粗度係数", "a point"},
        {"現況横断面図座標テーブル", "粗度係数", &ZoneRoughness, "一括変更 of a zone's points", "Valmora 一括変更", "a zone"},
        {"計画座標編集テーブル", "座標コード", nullptr, kCode},
        {"計画座標編集テーブル", "距離", &CrossPosition, "座標 grid", "Valmora 座標 grid 距離"},
        {"計画座標編集テーブル", "高さ", &Level, "座標 grid", "Valmora 座標 grid 高さ"},
        {"計画座標編集テーブル", "粗度係数", &Roughness, "座標 grid", "Valmora 座標 grid"},
        {"現況座標編集テーブル", "座標コード", nullptr, kCode},
        {"現況座標編集テーブル", "距離", &CrossPosition, "座標 grid", "Valmora 座標 grid 距離"},
        {"現況座標編集テーブル", "高さ", &Level, "座標 grid", "Valmora 座標 grid 高さ"},
        {"現況座標編集テーブル", "粗度係数", &Roughness, "座標 grid", "Valmora 座標 grid"},
        // Levees.
        {"計画堤防断面テーブル", "レコード情報", nullptr, kKey},
        {"計画堤防断面テーブル", "区間始点", &Distance, "levee editor and import", "Pellock 計画堤防 区間|Pellock 取込 距離標"},
        {"計画堤防断面テーブル", "区間終点", &Distance, "levee editor and import", "Pellock 計画堤防 区間|Pellock 取込 距離標"},
        {"計画堤防断面テーブル", "現況低水路粗度係数", &Roughness, "levee editor and import",
         "Pellock 計画堤防 現況低水路粗度係数|Pellock 取込 粗度係数"},
        {"計画堤防断面テーブル", "計画低水路粗度係数", &Roughness, "levee editor and import",
         "Pellock 計画堤防 計画低水路粗度係数|Pellock 取込 粗度係数"},
        {"計画堤防断面テーブル", "現況左岸高水敷粗度係数", &Roughness, "levee editor and import",
         "Pellock 計画堤防 左岸現況高水敷粗度係数|Pellock 取込 粗度係数"},
        {"計画堤防断面テーブル", "計画左岸高水敷粗度係数", &Roughness, "levee editor and import",
         "Pellock 計画堤防 左岸計画高水敷粗度係数|Pellock 取込 粗度係数"},
        {"計画堤防断面テーブル", "現況右岸高水敷粗度係数", &Roughness, "levee editor and import",
         "Pellock 計画堤防 右岸現況高水敷粗度係数|Pellock 取込 粗度係数"},
        {"計画堤防断面テーブル", "計画右岸高水敷粗度係数", &Roughness, "levee editor and import",
         "Pellock 計画堤防 右岸計画高水敷粗度係数|Pellock 取込 粗度係数"},
        {"計画堤防断面テーブル", "左岸天端高", &Level, "levee editor and import",
         "Pellock 計画堤防 左岸天端高|Pellock 取込 水位"},
        {"計画堤防断面テーブル", "右岸天端高", &Level, "levee editor and import",
         "Pellock 計画堤防 右岸天端高|Pellock 取込 水位"},
        {"計画堤防断面テーブル", "左岸余裕高", &Freeboard, "levee editor and import",
         "Pellock 計画堤防 左岸余裕高|Pellock 取込 余裕高"},
        {"計画堤防断面テーブル", "右岸余裕高", &Freeboard, "levee editor and import",
         "Pellock 計画堤防 右岸余裕高|Pellock 取込 余裕高"},
        {"計画堤防断面テーブル", "左岸川表段数", &Count, "levee import; the berm editor counts its berms", "Pellock 取込 本数"},
        {"計画堤防断面テーブル", "左岸川裏段数", &Count, "levee import; the berm editor counts its berms", "Pellock 取込 本数"},
        {"計画堤防断面テーブル", "右岸川表段数", &Count, "levee import; the berm editor counts its berms", "Pellock 取込 本数"},
        {"計画堤防断面テーブル", "右岸川裏段数", &Count, "levee import; the berm editor counts its berms", "Pellock 取込 本数"},
        {"堤防横断面図小段テーブル", "レコード情報", nullptr, kKey},
        {"堤防横断面図小段テーブル", "小段位置", nullptr, kCode},
        {"堤防横断面図小段テーブル", "順序", nullptr, kKey},
        {"堤防横断面図小段テーブル", "法勾配", &BermSlope, "berm editor, levee import", "Pellock 堤防断面 法勾配|Pellock 取込 法勾配"},
        {"堤防横断面図小段テーブル", "小段高", &Level, "berm editor, levee import", "Pellock 堤防断面 小段高|Pellock 取込 水位"},
        {"堤防横断面図小段テーブル", "小段幅", &Offset, "berm editor, levee import", "Pellock 堤防断面 小段幅|Pellock 取込 0 から"},
        // Features.
        {"植生テーブル", "レコード情報", nullptr, kKey},
        {"植生テーブル", "本支流区分", nullptr, kCode},
        {"植生テーブル", "横断位置", &PatchPosition, "植生 forms of both programs, vegetation import",
         "Valmora 植生 繁茂範囲|Pellock 植生 繁茂範囲|Pellock 取込 植生の横断位置"},
        {"植生テーブル", "植生長さ", &Size, "植生 forms of both programs, vegetation import",
         "Valmora 植生 長さ|Pellock 取込 植生の寸法"},
        {"植生テーブル", "植生幅", &Size, "植生 forms of both programs, vegetation import",
         "Valmora 植生 幅|Pellock 植生 植生幅|Pellock 取込 植生の寸法"},
        {"植生テーブル", "植生高さ", &TreeHeight, "植生 forms of both programs, section panel, vegetation import",
         "Valmora 植生 植生高さ|Pellock 植生 植生高さ|Pellock 取込 植生高さ"},
        {"植生テーブル", "枝下高さ", &Offset, "植生 forms of both programs, vegetation import", "Valmora 植生 枝下高さ|Pellock 植生 枝下長さ|Pellock 取込 0 から"},
        {"植生テーブル", "繁茂タイプ", nullptr, kCode},
        {"植生テーブル", "樹タイプ", nullptr, kCode},
        {"河川構造物テーブル", "レコード情報", nullptr, kKey},
        {"河川構造物テーブル", "本支流区分", nullptr, kCode},
        {"河川構造物テーブル", "構造物フラグ", nullptr, kCode},
        // A structure's items by its kind, as the one table of structure items names them; an
        // item its kind does not name (an unclassified structure's) only the import writes.
        {"河川構造物テーブル", "項目１", &Level, "堰 forms, structure import", "Valmora 堰 堰天端高|Pellock 堰 堰天端高|Pellock 取込 水位", "堰 堰天端高"},
        {"河川構造物テーブル", "項目１", &StructureHeight, "落差工 forms, structure import", "Valmora 落差工 段差|Pellock 落差工 段差|Pellock 取込 構造物の高さ", "落差工 段差"},
        {"河川構造物テーブル", "項目１", &StructureCoefficient, "橋脚 forms, structure import", "Valmora 橋脚 抗力係数|Pellock 橋脚 抗力係数|Pellock 取込 構造物の係数", "橋脚 抗力係数"},
        {"河川構造物テーブル", "項目１", &Offset, "潜水橋 forms, structure import", "Valmora 潜水橋 橋脚１基の投影幅|Pellock 潜水橋 橋脚１基の投影幅|Pellock 取込 構造物の寸法", "潜水橋 橋脚１基の投影幅"},
        {"河川構造物テーブル", "項目２", &Offset, "堰 forms, structure import", "Valmora 堰 堰天端幅|Pellock 堰 堰天端幅|Pellock 取込 構造物の寸法", "堰 堰天端幅"},
        {"河川構造物テーブル", "項目２", &Offset, "橋脚 forms, structure import", "Valmora 橋脚 水路幅|Pellock 橋脚 水路幅|Pellock 取込 構造物の寸法", "橋脚 水路幅"},
        {"河川構造物テーブル", "項目２", &StructureWidth, "落差工 forms", "Valmora 落差工 幅|Pellock 落差工 幅", "落差工 幅"},
        {"河川構造物テーブル", "項目２", &StructureCoefficient, "潜水橋 forms, structure import", "Valmora 潜水橋 橋脚の抗力係数|Pellock 潜水橋 橋脚の抗力係数|Pellock 取込 構造物の係数", "潜水橋 橋脚の抗力係数"},
        {"河川構造物テーブル", "項目３", &StructureCoefficient, "堰 forms, structure import", "Valmora 堰 上流側勾配|Pellock 堰 上流側勾配|Pellock 取込 構造物の係数", "堰 上流側勾配"},
        {"河川構造物テーブル", "項目３", &Offset, "橋脚 forms, structure import", "Valmora 橋脚 全水路幅|Pellock 橋脚 全水路幅|Pellock 取込 構造物の寸法", "橋脚 全水路幅"},
        {"河川構造物テーブル", "項目３", &Offset, "潜水橋 forms, structure import", "Valmora 潜水橋 橋脚の長さ|Pellock 潜水橋 橋脚の長さ|Pellock 取込 構造物の寸法", "潜水橋 橋脚の長さ"},
        {"河川構造物テーブル", "項目４", &StructureCoefficient, "堰 forms, structure import", "Valmora 堰 下流側勾配|Pellock 堰 下流側勾配|Pellock 取込 構造物の係数", "堰 下流側勾配"},
        {"河川構造物テーブル", "項目４", &Offset, "橋脚 forms, structure import", "Valmora 橋脚 ピア１基の幅|Pellock 橋脚 ピア１基の幅|Pellock 取込 構造物の寸法", "橋脚 ピア１基の幅"},
        {"河川構造物テーブル", "項目４", &StructureHeight, "潜水橋 forms, structure import", "Valmora 潜水橋 桁の厚さ|Pellock 潜水橋 桁の厚さ|Pellock 取込 構造物の高さ", "潜水橋 桁の厚さ"},
        {"河川構造物テーブル", "項目５", &StructureWidth, "堰 forms", "Valmora 堰 堰幅|Pellock 堰 堰幅", "堰 堰幅"},
        {"河川構造物テーブル", "項目５", &Offset, "潜水橋 forms, structure import", "Valmora 潜水橋 桁の長さ|Pellock 潜水橋 桁の長さ|Pellock 取込 構造物の寸法", "潜水橋 桁の長さ"},
        {"河川構造物テーブル", "項目６", &StructureCoefficient, "潜水橋 forms, structure import", "Valmora 潜水橋 桁の抗力係数|Pellock 潜水橋 桁の抗力係数|Pellock 取込 構造物の係数", "潜水橋 桁の抗力係数"},
        {"河川構造物テーブル", "項目７", &Count, "橋脚 forms, structure import", "Valmora 橋脚 ピア本数|Pellock 橋脚 ピア本数|Pellock 取込 本数", "橋脚 ピア本数"},
        {"河川構造物テーブル", "項目７", &Count, "潜水橋 forms, structure import", "Valmora 潜水橋 橋脚基数|Pellock 潜水橋 橋脚基数|Pellock 取込 本数", "潜水橋 橋脚基数"},
        {"河川構造物テーブル", "項目１", &Offset, "structure import", "Pellock 取込 構造物の寸法", "床止め 項目１"},
        {"河川構造物テーブル", "項目１", &StructureItem, "structure import", "", "an item its kind does not name"},
        {"河川構造物テーブル", "項目２", &StructureItem, "structure import", "", "an item its kind does not name"},
        {"河川構造物テーブル", "項目３", &StructureItem, "structure import", "", "an item its kind does not name"},
        {"河川構造物テーブル", "項目４", &StructureItem, "structure import", "", "an item its kind does not name"},
        {"河川構造物テーブル", "項目５", &StructureItem, "structure import", "", "an item its kind does not name"},
        {"河川構造物テーブル", "項目６", &StructureItem, "structure import", "", "an item its kind does not name"},
        {"河川構造物テーブル", "項目７", &Count, "structure import", "Pellock 取込 本数", "an item its kind does not name"},
        {"河床材料テーブル", "レコード情報", nullptr, kKey},
        {"河床材料テーブル", "本支流区分", nullptr, kCode},
        {"河床材料テーブル", "採取位置", &SamplePosition, "河床材料 forms of both programs, bed-material import",
         "Valmora 河床材料 採取位置|Pellock 河床材料 採取位置|Pellock 取込 採取位置"},
        {"河床材料テーブル", "粒径加積(d10)", &GrainSize, "河床材料 forms, import", "Pellock 取込 粒径"},
        {"河床材料テーブル", "粒径加積(d20)", &GrainSize, "河床材料 forms, import", "Pellock 取込 粒径"},
        {"河床材料テーブル", "粒径加積(d30)", &GrainSize, "河床材料 forms, import", "Pellock 取込 粒径"},
        {"河床材料テーブル", "粒径加積(d40)", &GrainSize, "河床材料 forms, import", "Pellock 取込 粒径"},
        {"河床材料テーブル", "粒径加積(d50)", &GrainSize, "河床材料 forms, import", "Pellock 取込 粒径"},
        {"河床材料テーブル", "粒径加積(d60)", &GrainSize, "河床材料 forms, import", "Pellock 取込 粒径"},
        {"河床材料テーブル", "粒径加積(d70)", &GrainSize, "河床材料 forms, import", "Pellock 取込 粒径"},
        {"河床材料テーブル", "粒径加積(d80)", &GrainSize, "河床材料 forms, import", "Pellock 取込 粒径"},
        {"河床材料テーブル", "粒径加積(d90)", &GrainSize, "河床材料 forms, import", "Pellock 取込 粒径"},
        {"河床材料テーブル", "粒径加積(d100)", &GrainSize, "河床材料 forms, import", "Pellock 取込 粒径"},
        {"河床材料テーブル", "平均粒径", &GrainSize, "河床材料 forms, import", "Valmora 河床材料 平均粒径|Pellock 取込 粒径"},
        {"河床材料テーブル", "代表粒径", &GrainSize, "河床材料 forms, import", "Valmora 河床材料 代表粒径|Pellock 取込 粒径"},
        {"河床材料テーブル", "密度", &Density, "河床材料 forms, import",
         "Valmora 河床材料 密度|Pellock 河床材料 密度|Pellock 取込 密度"},
        // Levels.
        {"その他/痕跡水位テーブル", "レコード情報", nullptr, kKey},
        {"その他/痕跡水位テーブル", "本支流区分", nullptr, kCode},
        {"その他/痕跡水位テーブル", "左岸痕跡水位", &Level, "痕跡水位 forms of both programs, import",
         "Valmora 痕跡水位 左岸|Pellock 痕跡水位 左岸痕跡水位|Pellock 取込 水位"},
        {"その他/痕跡水位テーブル", "右岸痕跡水位", &Level, "痕跡水位 forms of both programs, import",
         "Valmora 痕跡水位 右岸|Pellock 取込 水位"},
        {"その他/観測水位・ハイドロテーブル", "レコード情報", nullptr, kKey},
        {"その他/観測水位・ハイドロテーブル", "本支流区分", nullptr, kCode},
        {"その他/観測水位・ハイドロテーブル", "水位・ハイドロ", nullptr, kCode},
        {"その他/観測水位・ハイドロテーブル", "ピーク水位", &ObservedLevel, "観測水位 forms of both programs, import",
         "Valmora 観測水位 ピーク水位|Pellock 観測水位 ピーク水位|Pellock 取込 観測水位"},
        {"その他/観測水位・ハイドロテーブル", "インターバル", &Interval, "観測水位 forms of both programs, import",
         "Valmora 観測水位 インターバル|Pellock 観測水位 インターバル|Pellock 取込 インターバル"},
        {"その他/観測水位・ハイドロテーブル", "データ数", nullptr, "観測水位 form and import: a count from 0 within its 16-bit column, which its ten-column field holds"},
        {"水位時系列テーブル", "レコード情報", nullptr, kKey},
        {"水位時系列テーブル", "順序", nullptr, kKey},
        {"水位時系列テーブル", "水位", &ObservedLevel, "observed series import and editor", "Pellock 取込 観測水位|Pellock 観測水位 水位"},
        {"水位編集テーブル", "水位", nullptr, "observed series grid: a copy of 水位時系列テーブル shown, no box types it"},
        // Discharges.
        {"流量配分テーブル", "レコード情報", nullptr, kKey},
        {"流量配分テーブル", "本支流区分", nullptr, kCode},
        {"流量配分テーブル", "区間始点", &Distance, "Pellock 流量配分 editor and import", "Pellock 取込 距離標"},
        {"流量配分テーブル", "区間終点", &Distance, "Pellock 流量配分 editor and import", "Pellock 取込 距離標"},
        {"流量配分テーブル", "流量", &Discharge, "Pellock 流量配分 editor and import", "Pellock 流量配分 流量|Pellock 取込 流量"},
        {"流量配分テーブル", "水位", &Level, "Pellock 流量配分 editor and import", "Pellock 流量配分 水位|Pellock 取込 水位"},
        {"支流条件テーブル", "区間始点", &Distance, "河川条件, copied from the calculation range picked (a section's own distance); no box types it"},
        {"支流条件テーブル", "区間終点", &Distance, "河川条件, copied from the calculation range picked (a section's own distance); no box types it"},
        {"支流条件テーブル", "測量年度", &Year, "河川条件, copied from the calculation range picked (a section's own year); no box types it"},
        {"支流条件テーブル", "ケース番号", nullptr, kKey},
        {"支流条件テーブル", "堰", nullptr, kCode},
        {"支流条件テーブル", "橋脚", nullptr, kCode},
        {"支流条件テーブル", "潜水橋", nullptr, kCode},
        {"支流条件テーブル", "湾曲", nullptr, kCode},
        {"支流条件テーブル", "予備1", nullptr, "written by no program"},
        {"支流条件テーブル", "予備2", nullptr, "written by no program"},
        {"支流条件テーブル", "水路幅合流後本川", &Offset, "河川条件 (a tributary's)", "Valmora 河川条件 合流後本川水路幅"},
        {"支流条件テーブル", "流量配分数", nullptr, kComputed},
        {"支流条件テーブル", "合流角度1", &JunctionAngle, "河川条件 (a tributary's)", "河川条件 合流角度 Θ1"},
        {"支流条件テーブル", "合流角度2", &JunctionAngle, "河川条件 (a tributary's)", "河川条件 合流角度 Θ2"},
        {"支流条件テーブル", "水路幅合流前本川", &Offset, "河川条件 (a tributary's)", "Valmora 河川条件 合流前本川水路幅"},
        {"支流条件テーブル", "水路幅合流前支川", &Offset, "河川条件 (a tributary's)", "Valmora 河川条件 合流前支川水路幅"},
        {"支流条件テーブル", "植生", nullptr, kCode},
        {"支流条件流量配分テーブル", "区間始点", &Distance, "河川条件 流量配分, within the river's range", "河川条件 流量配分 From(km)"},
        {"支流条件流量配分テーブル", "区間終点", &Distance, "河川条件 流量配分, within the river's range", "河川条件 流量配分 To(km)"},
        {"支流条件流量配分テーブル", "流量", &Discharge, "河川条件 流量配分", "Valmora 河川条件 流量"},
        {"支流条件流量配分テーブル", "水位", &Level, "河川条件 流量配分", "Valmora 河川条件 水位"},
        {"流量水位配分編集テーブル", "区間始点", &Distance, "河川条件 流量配分 grid, within the river's range", "河川条件 流量配分 From(km)"},
        {"流量水位配分編集テーブル", "区間終点", &Distance, "河川条件 流量配分 grid, within the river's range", "河川条件 流量配分 To(km)"},
        {"流量水位配分編集テーブル", "流量", &Discharge, "河川条件 流量配分 grid", "Valmora 河川条件 流量"},
        {"流量水位配分編集テーブル", "水位", &Level, "河川条件 流量配分 grid", "Valmora 河川条件 水位"},
        {"断面内挿区間テーブル", "区間始め", &Distance, "断面内挿区間, within the river's range", "断面内挿区間 設定区間From(km)"},
        {"断面内挿区間テーブル", "区間終わり", &Distance, "断面内挿区間, within the river's range", "断面内挿区間 設定区間To(km)"},
        {"断面内挿区間テーブル", "内挿距離", nullptr, "断面内挿区間: a spacing in m its box takes from 0 to below its interval's length, so no one range, and not one Ruvane's ten columns write as 0"},
        {"断面内挿区間テーブル", "死水域を考慮する", nullptr, kCode},
        // Coefficients.
        {"係数テーブル", "項目1", &TreeTopRoughness, "係数設定", "Valmora 係数設定 水没樹木群の上面"},
        {"係数テーブル", "項目2", &MixingCoefficient, "係数設定", "Valmora 係数設定 急拡"},
        {"係数テーブル", "項目3", &MixingCoefficient, "係数設定", "Valmora 係数設定 b/B<0.6"},
        {"係数テーブル", "項目4", &MixingCoefficient, "係数設定", "Valmora 係数設定 0.6≦b/B<0.8"},
        {"係数テーブル", "項目5", &MixingCoefficient, "係数設定", "Valmora 係数設定 0.8≦b/B"},
        {"係数テーブル", "項目6", &MixingCoefficient, "係数設定", "Valmora 係数設定 堤防に接する f"},
        {"係数テーブル", "項目7", &MixingCoefficient, "係数設定", "Valmora 係数設定 流れに挟まれる f"},
        {"係数テーブル", "項目8", &MixingCoefficient, "係数設定", "Valmora 係数設定 樹木群境界"},
        {"係数テーブル", "項目9", &ReductionRate, "係数設定", "Valmora 係数設定 割引率"},
        {"係数テーブル", "項目10", &ReductionRate, "係数設定", "Valmora 係数設定 割引率 水没"},
        // The riverbed database.
        {"空隙率", "ID", nullptr, kKey},
        {"空隙率", "河川ID", nullptr, kKey},
        {"空隙率", "From(km)", &Distance, "空隙率 range list, within the river's range", "河床変動 From(km)"},
        {"空隙率", "To(km)", &Distance, "空隙率 range list, within the river's range", "河床変動 To(km)"},
        {"空隙率", "空隙率", &Porosity, "空隙率 range list", "河床変動 空隙率"},
        {"交換層厚", "ID", nullptr, kKey},
        {"交換層厚", "河川ID", nullptr, kKey},
        {"交換層厚", "From(km)", &Distance, "交換層厚 range list, within the river's range", "河床変動 From(km)"},
        {"交換層厚", "To(km)", &Distance, "交換層厚 range list, within the river's range", "河床変動 To(km)"},
        {"交換層厚", "交換層厚", &ExchangeLayer, "交換層厚 range list", "河床変動 交換層厚"},
        {"ハイドロ", "ID", nullptr, kKey},
        {"ハイドロ", "河川ID", nullptr, kKey},
        {"ハイドロ", "インターバル", &HydrographInterval, "hydrograph editor", "河床変動 ハイドロ インターバル"},
        {"ハイドロ区間", "ID", nullptr, kKey},
        {"ハイドロ区間", "ハイドロID", nullptr, kKey},
        {"ハイドロ区間", "From(km)", &Distance, "hydrograph section editor, within the river's range", "河床変動 From(km)"},
        {"ハイドロ区間", "To(km)", &Distance, "hydrograph section editor, within the river's range", "河床変動 To(km)"},
        {"ハイドロ流量", "Order1", nullptr, kKey},
        {"ハイドロ流量", "ハイドロ区間ID", nullptr, kKey},
        {"ハイドロ流量", "流量", &HydrographDischarge, "hydrograph 流量 box", "河床変動 ハイドロ 流量"},
        // Tables the programs fill themselves; no box or import types a number into them.
        {"計画河道断面出力テーブル", "内挿断面設定", nullptr, kInterpolated},
        {"現況河道断面出力テーブル", "内挿断面設定", nullptr, kInterpolated},
        {"一覧表テーブル", "距離標", nullptr, kIndexList},
        {"一覧表テーブル", "測量年度", nullptr, kIndexList},
        {"一覧表テーブル", "情報管理フラグ", nullptr, kIndexList},
        {"一覧表テーブル", "レコード情報", nullptr, kIndexList},
        {"バックアップテーブル", "ケース番号", nullptr, kKey},
        {"バックアップテーブル", "測量年度", nullptr, kBackup},
        {"バックアップテーブル", "区間始点", nullptr, kBackup},
        {"バックアップテーブル", "区間終点", nullptr, kBackup},
        {"バックアップテーブル", "断面種類", nullptr, kBackup},
        {"急拡急縮地点テーブル", "距離標", nullptr, kFlowRun},
        {"急拡急縮地点テーブル", "レコード番号", nullptr, kFlowRun},
        {"射流内挿テーブル", "レコード情報", nullptr, kKey},
        {"射流内挿テーブル", "射流内挿断面フラグ", nullptr, kInterpolation},
        {"射流内挿テーブル", "射流内挿済みフラグ", nullptr, kInterpolation},
        {"射流内挿テーブル", "射流断面元レコード情報", nullptr, kInterpolation},
        {"植生距離テーブル", "植生始まり", nullptr, kVegetationRanges},
        {"植生距離テーブル", "植生終わり", nullptr, kVegetationRanges},
        {"植生距離テーブル", "死水域終わり", nullptr, kVegetationRanges},
        {"植生距離テーブル", "レコード情報", nullptr, kVegetationRanges},
        {"植生死水域範囲テーブル", "植生始まり", nullptr, kVegetationRanges},
        {"植生死水域範囲テーブル", "植生終わり", nullptr, kVegetationRanges},
        {"植生死水域範囲テーブル", "死水域終わり", nullptr, kVegetationRanges},
        {"植生死水域範囲テーブル", "レコード情報", nullptr, kVegetationRanges},
        {"植生死水域テーブル", "植生始まり", nullptr, kVegetationRanges},
        {"植生死水域テーブル", "植生終わり", nullptr, kVegetationRanges},
        {"植生死水域テーブル", "死水域終わり", nullptr, kVegetationRanges},
        {"植生死水域テーブル", "レコード情報", nullptr, kVegetationRanges},
        {"河川計算区間テーブル", "最大値", nullptr, kSectionsRange},
        {"河川計算区間テーブル", "最小値", nullptr, kSectionsRange},
        {"距離標/測量年度テーブル", "情報管理フラグ", nullptr, kSectionList},
        {"距離標/測量年度テーブル", "距離標", nullptr, kSectionList},
        {"距離標/測量年度テーブル", "測量年度", nullptr, kSectionList},
        {"計算区間テーブル", "区間始点", nullptr, kRangeList},
        {"計算区間テーブル", "区間終点", nullptr, kRangeList},
        {"計算区間テーブル", "選択", nullptr, kRangeList},
        {"計算区間測量年度テーブル", "区間始点", nullptr, kRangesPicked},
        {"計算区間測量年度テーブル", "区間終点", nullptr, kRangesPicked},
        {"計算区間測量年度テーブル", "測量年度", nullptr, kRangesPicked},
        {"計算区間測量年度テーブル", "ケース番号", nullptr, kRangesPicked},
        {"計算区間測量年度テーブル", "断面種類", nullptr, kRangesPicked},
        {"本川計算区間テーブル", "区間始点", nullptr, kMainRange},
        {"本川計算区間テーブル", "区間終点", nullptr, kMainRange},
        {"河川名", "ID", nullptr, kKey},
        {"JLength", "ID", nullptr, kKey},
        {"JLength", "距離標", nullptr, kSurvey},
        {"JLength", "単距離", nullptr, kSurvey},
        {"JLength", "追加距離", nullptr, kSurvey},
        {"JLength", "左岸堤防高", nullptr, kSurvey},
        {"JLength", "右岸堤防高", nullptr, kSurvey},
        {"JLength", "最深河床高", nullptr, kSurvey},
        {"JLength", "平均河床高", nullptr, kSurvey},
        {"JLength", "計画高水位", nullptr, kSurvey},
        {"JLengthConstruction", "ID", nullptr, kKey},
        {"JLengthConstruction", "距離標", nullptr, kSurvey},
        {"JLengthConstruction", "左右岸区分", nullptr, kSurvey},
        {"JLengthConstruction", "高さ", nullptr, kSurvey},
        {"JWidth", "ID", nullptr, kKey},
        {"JWidth", "距離標", nullptr, kSurvey},
        {"JWidth", "流心間距離", nullptr, kSurvey},
        {"JWidth", "左岸距離杭高", nullptr, kSurvey},
        {"JWidth", "右岸距離杭高", nullptr, kSurvey},
        {"JWidth", "左岸水際杭高", nullptr, kSurvey},
        {"JWidth", "右岸水際杭高", nullptr, kSurvey},
        {"JWidth", "測点数", nullptr, kSurvey},
        {"JWidth", "左岸堤防法尻", nullptr, kSurvey},
        {"JWidth", "左岸堤内地平均", nullptr, kSurvey},
        {"JWidth", "右岸堤防法尻", nullptr, kSurvey},
        {"JWidth", "右岸堤内地平均", nullptr, kSurvey},
        {"JWidth", "河川構造物フラグ", nullptr, kSurvey},
        {"JWidthCoordSection", "ID", nullptr, kKey},
        {"JWidthCoordSection", "JWidthID", nullptr, kKey},
        {"JWidthCoordSection", "順序", nullptr, kKey},
        {"JWidthCoordSection", "節点名", nullptr, kSurvey},
        {"JWidthCoordSection", "距離", nullptr, kSurvey},
        {"JWidthCoordSection", "高さ", nullptr, kSurvey},
    };
    // A reference to the one list, so the address of a row is the same for each caller and can be
    // kept.
    return columns;
}

// The rows whose probes name the screen ("Valmora 係数設定 急拡").
inline std::vector<const Column*> RowsProbedBy(const std::string& screen)
{
    // Filled in the order of the list. Nothing removes duplicates, so a row that named the same
    // screen twice would be returned twice.
    std::vector<const Column*> rows;
    // Taken by reference because the address of the row is stored below; with a copy it would be
    // the address of a loop variable that is soon gone.
    for (const Column& c : Columns()) {
        // A view of the literal, so cutting out the names copies no text.
        const std::string_view probes = c.probes;
        // The comparison is <= so that an empty text still runs once, with one empty name, and a
        // text ending in '|' yields an empty last name. Starting at the very end is allowed for
        // both find and substr, which then give npos and an empty view.
        for (std::size_t at = 0; at <= probes.size();) {
            // After the last '|' find returns npos, which the minimum turns into the end of the
            // text. For "a|bc", with size 4, the parts run from 0 to 1 and from 2 to 4, and the
            // next start, 5, ends the loop. Positions count bytes; in UTF-8 no byte of a Japanese
            // character equals '|', so a name is not cut in the middle.
            const std::size_t end = std::min(probes.find('|', at), probes.size());
            // The whole name has to match. A search for the screen 割引率 of 係数設定 therefore does not
            // also find 割引率 水没, which a search within the text would. An empty screen name would
            // match the rows that have no probes.
            if (probes.substr(at, end - at) == screen)
                rows.push_back(&c);
            // Steps over the separator. After the last name this is one past the size, which ends
            // the loop.
            at = end + 1;
        }
    }
    // The pointers stay good after the return because they lead into the static list and not into
    // this vector.
    return rows;
}

// A side-by-side test against the table: each screen it types a quantity's ends into is a
// probe of rows of that quantity, and each probe of the table under `prefix` is one of its
// screens.
inline void ExpectTheTableNamesItsScreens(const std::string& prefix,
                                          const std::vector<std::pair<std::string, const quantities::Quantity*>>& screens)
{
    // The names without the prefix, for the second half of the check. A set, so a test may give
    // the same screen more than once, for instance with two quantities to have the mismatch
    // reported.
    std::set<std::string> names;
    // First half: from the test to the list. It catches a screen that no row names and a row whose
    // quantity is not the one the test types.
    for (const auto& [name, quantity] : screens) {
        // Entered before the checks, so a screen that fails them is still known below and is not
        // reported a second time as missing from the test.
        names.insert(name);
        // Prefix and name are joined with nothing between them, so the blank has to be part of the
        // prefix. With the prefix "河床変動 " the name "From(km)" finds three rows: those of 空隙率, 交換層厚
        // and ハイドロ区間.
        const auto rows = RowsProbedBy(prefix + name);
        // Needed because the loop below does nothing for an empty result, so a misspelt screen
        // would pass unnoticed. An EXPECT, so the remaining screens are still checked after a
        // failure.
        EXPECT_FALSE(rows.empty()) << "no row is probed by " << prefix << name;
        // A screen may fill columns of several tables, and they must agree on the quantity. For
        // "From(km)" the three rows have to point to the same Distance that the test passes.
        for (const Column* row : rows)
            EXPECT_EQ(row->quantity, quantity) << row->table << "." << row->column << " probed by " << prefix << name;
    }
    // Second half: from the list to the test. It catches a probe that was entered in a row but
    // that the test does not type into. `RowsProbedBy` is no help here, as it needs a name to look
    // for, so the rows are split once more.
    for (const Column& c : Columns()) {
        const std::string_view probes = c.probes;
        // The same splitting as in `RowsProbedBy`, and the limits of the two loops should be kept
        // alike, or the two halves of the check would see different names.
        for (std::size_t at = 0; at <= probes.size();) {
            const std::size_t end = std::min(probes.find('|', at), probes.size());
            // One name with its prefix still on it; the message below prints it in this form, so
            // it can be searched for in the rows.
            const std::string_view probe = probes.substr(at, end - at);
            // A name shorter than the prefix gives a shorter piece and simply differs, so no check
            // of the length is needed. The prefix has to stand at the start, so "河川条件 " takes in
            // "河川条件 合流角度 Θ1" but not a probe that puts a program's name before 河川条件. With an empty
            // prefix the empty name of a row without probes would count as well and be reported.
            if (probe.substr(0, prefix.size()) == prefix) {
                // The rest after the prefix is turned into a std::string because the set looks up
                // its own key type, and a string_view does not convert to that by itself.
                EXPECT_TRUE(names.count(std::string(probe.substr(prefix.size()))))
                    << c.table << "." << c.column << " names " << probe << ", which no screen of the test is";
            }
            // Stands outside the condition, since names of other tests have to be stepped over
            // too; inside it, the loop would stay on the first one that does not match.
            at = end + 1;
        }
    }
}

} // namespace fieldtest
