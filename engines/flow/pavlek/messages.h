/*
 * Holds the fixed parts of the console and log messages as inline constants, so every source that
 * includes it shares one definition. Callers join them with labels and numbers, as FROUDE does
 * with a section's km label and level. Leading spaces, commas and closing equals signs or colons
 * are therefore part of the output format. The constants are plain pointers, so one operand must
 * be made a std::string before joining with +.
 */
#pragma once
// Every text Pavlek writes, in one place.
namespace pavlek::text {

// Stops of the system's own.
inline constexpr const char* kDischargeTooSmall = " 設定流量が小さい (流量)<0.1 ";
inline constexpr const char* kDiscountPositive = " 割引率が正の値である,";
// Ends in a percent sign and an equals sign, so the number appended has to be a percentage.
inline constexpr const char* kDiscountBetween = " 流れに挟まれる, 割引率(%)=";
inline constexpr const char* kDiscountSubmerged = " 流れに挟まれ水没, 割引率(%)=";
inline constexpr const char* kRoughness = "粗度係数の設定が正しくありません";
inline constexpr const char* kNoArea = "河積=0 となり計算できません";
// Starts at the unit, so the km label goes directly in front.
inline constexpr const char* kSectionUncomputable = "(km)断面の計算ができません。";
inline constexpr const char* kStructureLimitRule = "=====================================";
inline constexpr const char* kStructureLimit = " 構造物データ数が制限を越えた MAX=";
inline constexpr const char* kWeirWidth = " 堰幅が有効ではありません。";
inline constexpr const char* kDropData = " 落差工データ Err !!!!";
inline constexpr const char* kNotFinite = " 計算値が有限の値になりません: 距離標 ";
inline constexpr const char* kStructureMisfit = " 河川構造物の高さまたは幅が断面に合いません:";
inline constexpr const char* kLevelAboveSection = " 計算水位が断面の最高点を越えすぎています: 河川=";

// Progress and notices.
inline constexpr const char* kDischarge = " 設定流量";
inline constexpr const char* kDownstreamLevel = " 下流端水位";
inline constexpr const char* kLevelFromBelow = " 下流端水位は下流区間の計算水位を使用";
inline constexpr const char* kComputing = "(km) 計算中";
inline constexpr const char* kKm = "距離標";
inline constexpr const char* kHeadResidual = "(km) 水頭収束値";
inline constexpr const char* kSupercritical = " 射流が発生しました";
inline constexpr const char* kComputedLevel = " 計算水位(m)";
// FR2H logs this alone, without label or level, when a hundred halvings have not met the target.
inline constexpr const char* kSupercriticalNotConverged = " 射流計算収束せず";
inline constexpr const char* kDistributionNotConverged = " 流量調整収束せず、水位差=";
inline constexpr const char* kWeir = " 堰：";
inline constexpr const char* kPier = " 橋脚：";
inline constexpr const char* kBridge = " 潜水橋：";
inline constexpr const char* kDrop = " 落差工：";
// The leading comma means it continues a line already begun.
inline constexpr const char* kStructureKm = ", 距離標：";
inline constexpr const char* kStructureRiver = " 河川：";

// Input limits and inconsistencies that would otherwise run past a table or compute nothing.
inline constexpr const char* kLimitExceeded = " 入力が制限数を越えました: ";
// Sections are numbered going upstream, so a reach given as 5 to 1 is reversed.
inline constexpr const char* kReachReversed = " 計算区間の下流端断面が上流端断面より上流にあります: 区間";
inline constexpr const char* kReachBadSection = " 計算区間の断面番号が不正です: 区間";
// Values no river has, named by the file's line and columns.
inline constexpr const char* kNegativeInterval = "区間距離が負です";
inline constexpr const char* kFallingLevel = "水位が前の水位より低くなっています";
// Begins with a grammatical particle, so the name of the offending value must come before it.
inline constexpr const char* kNegativeStripValue = "が負です";
inline constexpr const char* kNegativeJunctionWidth = "合流部の川幅が負です";

// Guards of iterations and divisions: the run goes on, the log says what was done.
inline constexpr const char* kGuardBracket = " 射流水位の探索が収束せず、最良の水位を使用: 距離標";
inline constexpr const char* kGuardConfluence = " 合流計算が収束せず、水位上昇なし: 水位差=0";
inline constexpr const char* kGuardPier = " 橋脚の計算ができないため水位上昇なし: ";
inline constexpr const char* kGuardBridge = " 潜水橋の計算ができないため水位上昇なし: ";
inline constexpr const char* kGuardNotConverged = " 反復が収束せず、最後の値を使用: ";
// Tells the reader that velocity and slopes are taken as 0, which must stay true of what FROUDE
// and TERM return.
inline constexpr const char* kGuardNoArea = " 河積=0 のため流速・勾配を0とします: 距離標";
inline constexpr const char* kGuardInterval = " 区間距離=0 のため流速分布は初期分布: 距離標";

} // namespace pavlek::text
