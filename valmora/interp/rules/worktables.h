#pragma once
// Names and column lists of the interpolation's tables, shared by the procedures of the
// AutoDanmen module.
#include "platform/jet/jet.h"
#include "shared/store/sectionkind.h"

#include <string>
#include <vector>

namespace AutoDanmen::tables {

inline const char* const kMasterOut = "河川マスター出力テーブル";
inline const char* const kMasterSave = "河川マスター保存テーブル";
inline const char* const kMasterWork = "河川マスターワークテーブル";
inline const char* const kMasterNotInserted = "マスター未挿入保存テーブル";
inline const char* const kRiverMaster = "河川マスターテーブル";

inline std::string sectionOut(SectionKind kind) { return kind == SectionKind::Planned ? "計画河道断面出力テーブル" : "現況河道断面出力テーブル"; }
inline std::string pointOut(SectionKind kind) { return kind == SectionKind::Planned ? "計画横断面図座標出力テーブル" : "現況横断面図座標出力テーブル"; }
inline std::string sectionSave(SectionKind kind) { return kind == SectionKind::Planned ? "計画断面保存テーブル" : "現況断面保存テーブル"; }
inline std::string pointSave(SectionKind kind) { return kind == SectionKind::Planned ? "計画座標保存テーブル" : "現況座標保存テーブル"; }
inline std::string sectionWork(SectionKind kind) { return kind == SectionKind::Planned ? "計画断面ワークテーブル" : "現況断面ワークテーブル"; }
inline std::string pointWork(SectionKind kind) { return kind == SectionKind::Planned ? "計画座標ワークテーブル" : "現況座標ワークテーブル"; }
inline std::string sectionNotInserted(SectionKind kind) { return kind == SectionKind::Planned ? "計画未挿入保存テーブル" : "現況未挿入保存テーブル"; }

// The thirteen columns of the master layout, as the copies name them.
const std::vector<std::string>& masterColumns();
// The columns of the point layout.
const std::vector<std::string>& pointColumns();
// The columns a copied section row carries: every column of the table but the dead-water
// settings, which stay empty, and (present kind) the planned-only flow columns.
std::vector<std::string> sectionColumns(jet::Database& db, const std::string& table, SectionKind kind);

// "a, b, c", each name quoted; with a prefix ("s.") before each.
std::string columnList(const std::vector<std::string>& names, const std::string& prefix = {});

} // namespace AutoDanmen::tables
