#pragma once
// Messages and stops of the riverbed engine: every text it writes lives here.
#include "engines/riverbed/model.h"

#include <initializer_list>
#include <string>

namespace durnel::msg {

// Conditions.
inline constexpr const char* kJoukenHead = "     *** 計算条件";
inline constexpr const char* kIryu0 = "     河床変動なし";
inline constexpr const char* kIryu1 = "     河床変動あり";
inline constexpr const char* kIryuBad = " 河床変動コード ERROR, IRYU=";
inline constexpr const char* kIsels[] = {"      掃流砂なし", "      佐藤・吉川・芦田の式",
                                         "      芦田・道上の式 (掃流砂)", "      篠原・椿の式"};
inline constexpr const char* kIselsBad = "          掃流砂量算定式不明 ; ISELS=";
inline constexpr const char* kIself[] = {"      浮遊砂なし", "      Lane-Kalinske の式", "      芦田・道上の式 (浮遊砂)"};
inline constexpr const char* kIselfBad = "          浮遊砂量算定式不明 ; ISELF=";
inline constexpr const char* kKyokyu1 = "     上流端供給砂量ゼロ";
inline constexpr const char* kKyokyu2 = "     上流端流量規模による供給砂量";
inline constexpr const char* kKyokyuBad = "     供給砂量コード不明   SUB : RJYOUKEN  KYOKYU=";
inline constexpr const char* kStep1 = "     Time Step CFL条件";
inline constexpr const char* kStep2 = "     Time Step 固定 Δt : ";
inline constexpr const char* kStep3 = "     Time Step 与えられたハイドロのステップ";
inline constexpr const char* kStepBad = " タイムステップ設定 ERROR!!, ISTPJYO=";
inline constexpr const char* kGaiso = "     最上流端外挿断面数";
inline constexpr const char* kGaisoBad = " 最上流端外挿断面数 > 10, NGAISO=";

// Sections.
inline constexpr const char* kTooManyPoints1 = " 河道断面座標数";
inline constexpr const char* kTooManyPoints2 = "を越えています。";
inline constexpr const char* kStars = " **************************************** ";
inline constexpr const char* kCompressed = " 横断座標の近似点を圧縮しました ";
inline constexpr const char* kNoSections = " 計算断面がありません";
inline constexpr const char* kNoBed = " 河道区間判定できず SUB:RDANMEN";
inline constexpr const char* kNoCode2 = " 断面コード2の指定がない, 距離標=";
inline constexpr const char* kNoCode3 = " 断面コード3の指定がない, 距離標=";
inline constexpr const char* kZeroChannel = " 低水路内河積ゼロ";
inline constexpr const char* kOneSegment = "      セグメント分割なし";
inline constexpr const char* kSegments = "      セグメント分割数 =";
inline constexpr const char* kGaisoStation = " 流量区間判定できず";
inline constexpr const char* kTributariesLeftOut =
    " 支川の断面・河川構造物・流量ハイドロは計算しません (本川のみ計算) SUB:RDANMEN 本川=";

// Bed material and hydrograph.
inline constexpr const char* kGrainHead = "     ＜ 計算粒径 ＞";
inline constexpr const char* kHydroHead = "  ハイドロ (距離標, インターバル(分), データ数)";
inline constexpr const char* kNotDischarge = " 流量ハイドロデータでない, IH= ";
inline constexpr const char* kOver50Days = " 流量ハイドロデータ50日を越えています。";
inline constexpr const char* kHydroEnd = " ハイドロデータ READ END ";
inline constexpr const char* kStationNoSection = " 流量ハイドロ地点に一致する断面がありません (流量ゼロ), 距離標=";

// Profile and geometry.
inline constexpr const char* kZeroArea = " 河積の計算値がゼロ,距離標 =";
inline constexpr const char* kZeroAreaStop = "SUB : CALIDA";
inline constexpr const char* kZeroConveyance = " HHN1=0 STOP  SUB : CALIDA";
inline constexpr const char* kPerimeter = " 潤辺 < 0 , SUB:CALHAR1 PMA=";
inline constexpr const char* kSupercritical = " 射流のため水位修正";
inline constexpr const char* kNegativeArea = " 小断面の河積が負 SUB:QLMAKE 距離標=";

// Sediment.
inline constexpr const char* kNoD65 = " 篠原･椿式での掃流砂量が計算できません。";
inline constexpr const char* kNoD65Stop = " SUB:ST ";
inline constexpr const char* kTenkaiStop = " SUB:TENKAI2 ";
inline constexpr const char* kBedLevel = " 計算された河床高変動量に対する平均河床高が";
inline constexpr const char* kBedLevel2 = "計算できません。";
inline constexpr const char* kNextStop = " SUB:NEXTST ";
inline constexpr const char* kHold = " 落差工地点での流砂量の修正ができません。";
inline constexpr const char* kHoldStop = " SUB:SYURYUSYA ";

// Structures.
inline constexpr const char* kUnknownStructure = " 河川構造物種不明";
inline constexpr const char* kUnknownStructureStop = " SUB:KSETTEI ";

// Time loop.
inline constexpr const char* kBlockOverrun = "ISTP>2*IED ERROR SUB : CALCU";
inline constexpr const char* kNoChange = " 河床高変動地点なし";
inline constexpr const char* kMaxPlace = " 最大変動地点(km)";
inline constexpr const char* kFall = "  変動量(低下)(m)";
inline constexpr const char* kRise = "  変動量(上昇)(m)";
inline constexpr const char* kNoFall = " 河床低下なし";
inline constexpr const char* kNoRise = " 河床上昇なし";
inline constexpr const char* kCritical = " 限界流 (Fr=1.0) のため時間ステップを決められません SUB:CFL 距離標=";
inline constexpr const char* kEnd = " 河床変動計算終了";

// Stops that the loops and tables of this engine add.
inline constexpr const char* kDtfixShort = " 固定時間ステップが 60 秒未満で計算が進みません SUB:CALCU DTFIX=";
// Said once a run, in the log and on the console; the riverbed result list finds it there.
inline constexpr const char* kStepOverBlock =
    " 計算時間ステップ 1 つがハイドロブロック全体にわたり、ブロックはその末尾の流量だけで計算されます SUB:CALCU ブロック=";
inline constexpr const char* kStepOverBlockStep = " 時間ステップ(秒)=";
inline constexpr const char* kStepOverBlockYear = " 計算年=";
inline constexpr const char* kOneSection =
    " 計算断面が 1 断面だけで CFL 条件の時間ステップを決められません SUB:CALCU 河川=";
inline constexpr const char* kNoAdvance = " 時間ステップが進みません SUB:CALCU JJ=";
inline constexpr const char* kBracketCap = " 射流水位の探索が収束しません SUB:SHARYU_NEW 河川=";
inline constexpr const char* kPierCap = " 堰上げ水位の反復が収束しません SUB:PEAR1 距離標=";
inline constexpr const char* kNoSample = " 河床材料データがない SUB:RSUIRI 河川=";
inline constexpr const char* kTableLimit = " 入力データが上限を越えています ";
inline constexpr const char* kBadChannel = " 低水路の位置が不正 SUB:RDANMEN 距離標=";
inline constexpr const char* kBadInterval = " ハイドロのインターバルまたはデータ数が不正 SUB:RRYURYOU 距離標=";
inline constexpr const char* kNoHydro = " 流量ハイドロデータがありません SUB:RRYURYOU";
inline constexpr const char* kGaisoReach = " 外挿断面数が断面数に対して多すぎます SUB:GAISO NGAISO=";
inline constexpr const char* kNoInterval = " 区間距離がゼロで上流側の断面からも決められません SUB:RDANMEN 河川=";
inline constexpr const char* kStartBelowBed = " 出発水位が最深河床高以下で水位を計算できません SUB:RKADO 河川=";
inline constexpr const char* kNoBedWidth = " 低水路幅がゼロで河床変動量を計算できません SUB:FUTORU 河川=";

// Input that would reach a division by zero, named by file, line and columns (the run adds
// the procedure).
inline constexpr const char* kNoGrainClasses = ": 粒径階数が空白か 0 で平均粒径が 0 になります";
inline constexpr const char* kBadDiameter = ": 粒径は 0 mm より大きくなければなりません";
inline constexpr const char* kDiameterPastReals = ": 粒径の 3 乗が実数の範囲を越え沈降速度を求められません";
inline constexpr const char* kNoGrading = ": 河床材料の粒度構成の合計が 0 で平均粒径が 0 になります";
// A bed looser than nine tenths void moves ten times the volume of the sediment it gains or
// loses, and the levels of a run run away (0.999 on the sample).
inline constexpr float kLoosestPorosity = 0.9f;
inline constexpr const char* kBadPorosity = ": 空隙率は 0 以上 0.9 以下でなければなりません";
inline constexpr const char* kBadLayer = ": 交換層厚は 0 より大きくなければなりません";
inline constexpr const char* kNegativeInterval = ": 区間距離が負で下流断面までの距離になりません 河川=";
inline constexpr const char* kZeroRoughness = ": 河道内 (粗度係数が 0 でない最初の点と最後の点の間) の粗度係数が 0 で断面の通水能を求められません";
// The least roughness the section file's five decimals write; below it a channel has no friction.
inline constexpr float kLeastRoughness = 0.00001f;
inline constexpr const char* kTinyRoughness = ": 河道内の粗度係数が 0.00001 未満です";
inline constexpr const char* kNegativeDischarge = ": 流量ハイドロの流量が負です 距離標=";
// Work files cut short by their writer.
inline constexpr const char* kShortNetwork1 = ": 1 行目の河川区間数 ";
inline constexpr const char* kShortNetwork2 = " に対しファイルには ";
inline constexpr const char* kShortNetwork3 = " 区間しかありません (作業ファイルが不完全です)";
inline constexpr const char* kNoStartLevel = ": 出発水位の前でレコードが終わっています (作業ファイルが不完全です)";
// Set-ups that compute nothing, or nothing that could be right.
inline constexpr const char* kNoYears = " 計算年数が負で計算するものがありません SUB:RJYOKEN NYEAR=";
inline constexpr const char* kStructureMisfit = " 河川構造物の高さまたは幅が断面に合いません SUB:KSETTEI 河川=";
// Values past the reals, named by the section and the inputs they came from.
inline constexpr const char* kHydraulicsOverflow = " 水位と流量から断面の水理量が有限の値になりません SUB:";
inline constexpr const char* kLevelAboveSection = " 計算水位が断面の最高点を越えすぎています SUB:STRACT 河川=";
inline constexpr const char* kStructureOverflow = " 河川構造物による水位上昇が有限の値になりません SUB:STRACT 河川=";
inline constexpr const char* kLayerOverflow = " 交換層の粒度構成が有限の値になりません SUB:KHEND 河川=";

} // namespace durnel::msg

namespace durnel {

// A message to the log and then the console.
void Say(Model& m, const eng::Formatted& line);
void SayLog(Model& m, const eng::Formatted& line);
void SayConsole(Model& m, const eng::Formatted& line);
// Ends the run at once, the error marker kept; `text` is the last console line when given.
[[noreturn]] void Stop(Model& m, const std::string& text = {});
// Stops in `procedure` on a quantity of section I at level H that is not finite, naming the
// section, the level and its discharge: the first value a level or discharge no river has
// carries past the reals.
void StopUnlessFinite(Model& m, const char* procedure, int I, Level H, std::initializer_list<float> values);
// Stops when `count` passes `limit`: names the table, the limit and where the input is.
void CheckLimit(Model& m, int count, int limit, const std::string& what, const std::string& where);

// Free-form numbers as the messages show them.
std::string Num(int v);
std::string Num(double v);
// Fw.d, widened as far as the value needs: a value that does not fit is still named.
std::string FitF(double v, int width, int decimals);
// A distance mark in 10 columns with three decimals.
std::string Km(float km);

} // namespace durnel
