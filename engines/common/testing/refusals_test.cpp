// Every value an engine refuses against what the programs store for its field: the widest
// value a box, an editor or an import stores runs to a normal end, or a box refuses it first
// (named in the row), and then the engine's own refusal names the file, line and field too.
// Values go in as the case files write them, on the engines' own fixtures.
#include "engines/common/testing/enginecase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Row {
    const char* engine; // a program, or "ruvane+pavlek" for the flow batch's two
    const char* field;  // the stored field, as its box names it
    std::vector<fs::path> inputs;
    std::vector<enginecase::Field> fields; // the stored value, and what it needs beside it
    // Empty: the run ends normally. Else the box that refuses the value first, or kStopped
    // for a value its box takes that the engine's arithmetic cannot carry, and what the
    // engine says of it when a file holds it.
    const char* refusedAt;
    std::string message;
};

// A value its box takes, on which the engine stops with its own named message.
constexpr const char* kStopped = "stopped, named";

enginecase::Engine Program(const std::string& name)
{
    return enginecase::Program(enginecase::ProgramOf(ENGINE_PROGRAMS, name));
}

// The sections' values reach Pavlek through Ruvane's tables.
enginecase::Engine EngineOf(const std::string& name)
{
    return name == "ruvane+pavlek" ? enginecase::InTurn({Program("ruvane"), Program("pavlek")}) : Program(name);
}

TEST(Refusals, WhatTheProgramsStoreRunsOrIsRefusedAtItsBox)
{
    const std::vector<fs::path> reach = {enginecase::FixtureDir("sections") / "reach" / "input",
                                         enginecase::FixtureDir("flow") / "reach" / "input"};
    const std::vector<fs::path> flow = {enginecase::FixtureDir("sections") / "reach" / "expected",
                                        enginecase::FixtureDir("flow") / "reach" / "input"};
    const fs::path network = enginecase::FixtureDir("network") / "worked_example";
    const fs::path grain = enginecase::FixtureDir("grain") / "worked-example";
    const fs::path riverbed = enginecase::FixtureDir("riverbed") / "main20";
    const Row rows[] = {
        // Sections: the point editors store a point up to 0.5 m behind the one before.
        {"ruvane+pavlek", "横断 距離", reach, {{"data712.dat", 6, 3, 10, "49.500"}}, "", ""},
        {"ruvane+pavlek", "区間距離", reach, {{"data712.dat", 8, 31, 10, "0.000"}}, "", ""},
        {"ruvane+pavlek", "植生 幅", reach, {{"data715.dat", 1, 51, 10, "0.001"}}, "", ""},
        {"ruvane+pavlek", "植生 長さ", reach, {{"data715.dat", 1, 61, 10, "0.001"}}, "", ""},
        {"ruvane+pavlek", "植生 高さ", reach, {{"data715.dat", 2, 71, 10, "0.001"}}, "", ""},
        // A top above 10000 m does not fit the stage tables' eight columns.
        {"ruvane+pavlek", "植生 高さ", reach, {{"data715.dat", 2, 71, 10, "100.000"}}, "", ""},
        // No tree is 100 km tall: every box and import of a tree's height ends at 100 m.
        {"ruvane+pavlek", "植生 高さ", reach, {{"data715.dat", 2, 71, 10, "99999999.0"}}, "植生 植生高さ",
         "data712.dat の断面の間に内挿した断面 (河川 本川 距離標 1.450) の値が出力の欄に収まりません"},
        {"ruvane+pavlek", "植生 高さ", reach, {{"data715.dat", 2, 71, 10, "0.000"}}, "断面パネル 植生 高さ",
         "data715.dat 2 行目 71-80 桁: 河川 本川                距離標      1.600 の樹木群の植生高さが 0 以下です"},
        {"ruvane+pavlek", "断面内挿区間", reach, {{"RUVANE.INP", 14, 1, 2, "0"}}, "", ""},
        // Wendar reads the same section file; the case save writes pile coordinates, singles,
        // with as many of three decimals as ten columns hold.
        {"wendar", "杭座標", {enginecase::FixtureDir("dbplot") / "planned"},
         {{"data712.dat", 1, 41, 10, "-1000000.0"}, {"data712.dat", 1, 61, 10, "1000000.00"}}, "", ""},
        // A discharge reaches the flow engine with the decimals it has, never rounded up to the
        // least the engine computes with: an import keeps one below it, which the run refuses.
        {"ruvane+pavlek", "流量配分 流量", reach, {{"selmar.wrk", 4, 11, 8, "0.149"}}, "", ""},
        {"ruvane+pavlek", "流量配分 流量", reach, {{"selmar.wrk", 4, 11, 8, "0.05"}}, "流量配分 流量",
         " 設定流量が小さい (流量)<0.1 支川                     0.000(km) -      1.000(km) 流量=0.05"},
        // Structures: a pier count, a pier width and a channel width of 0.
        {"pavlek", "ピア本数", flow, {{"data716.dat", 1, 101, 10, "0"}}, "", ""},
        {"pavlek", "ピア幅", flow, {{"data716.dat", 1, 91, 10, "0.000"}}, "", ""},
        {"pavlek", "上流側の水路幅", flow, {{"data716.dat", 1, 71, 10, "0.000"}}, "", ""},
        // A weir or drop structure of width 0 passes no water; the fixture's pier made one.
        {"pavlek", "堰幅", flow, {{"data716.dat", 1, 51, 10, "1"}, {"data716.dat", 1, 101, 10, "0.000"}}, "堰 堰幅",
         " 堰幅が有効ではありません。 河川：本川 堰：第一橋, 距離標：0.40000"},
        {"pavlek", "落差工 幅", flow, {{"data716.dat", 1, 51, 10, "4"}, {"data716.dat", 1, 71, 10, "0.000"}}, "落差工 幅",
         " 落差工データ Err !!!! 河川：本川 落差工：第一橋, 距離標：0.40000"},
        // A drop structure steps down; its box takes no step below 0.
        {"pavlek", "落差工 段差", flow, {{"data716.dat", 1, 51, 10, "4"}, {"data716.dat", 1, 61, 10, "-1.000"}}, "落差工 段差",
         " data716.dat 1 行目 61-70 桁: 第一橋               の段差が負です"},
        // A weir a millimetre wide, which its box takes, lifts the flow kilometres above the banks.
        {"pavlek", "堰幅", flow,
         {{"data716.dat", 1, 51, 10, "1"}, {"data716.dat", 1, 61, 10, "12.000"}, {"data716.dat", 1, 101, 10, "0.001"}},
         kStopped, " 計算水位が断面の最高点を越えすぎています: 河川=本川"},
        // Junctions.
        {"selmar", "合流幅", {network}, {{"data721.dat", 7, 54, 10, "0.0"}}, "", ""},
        {"selmar", "合流幅", {network}, {{"data721.dat", 7, 54, 10, "-1.0"}}, "流量配分 合流幅 (取込み)",
         "data721.dat 7 行目 54-63 桁: 合流部の川幅 (合流前本川) が負です"},
        // The H-Q fit over the flow runs' discharges, which the distribution stores from 0.1 up.
        {"vistel", "流量配分 流量", {enginecase::FixtureDir("hq") / "two-cases"},
         {{"case1/data7311.dat", 2, 105, 10, "0.1"}, {"case2/data7311.dat", 2, 105, 10, "999999.0"}}, "", ""},
        // The flow runs write no negative discharge; a file that holds one is named.
        {"vistel", "流量配分 流量", {enginecase::FixtureDir("hq") / "two-cases"},
         {{"case2/data7311.dat", 2, 105, 10, "-100.0"}}, kStopped,
         "data7311.dat 2 行目 105-114 桁: 流量が負で H-Q 曲線を求められません (ケース「流下能力 サンプル流量 2」 距離標 1.000)"},
        // Bed material.
        {"ostrin", "粒径範囲", {grain}, {{"Kasyojou01.Dat", 2, 3, 10, "0.000"}}, "", ""},
        {"ostrin", "粒径範囲", {grain}, {{"Kasyojou01.Dat", 2, 33, 10, "10000.000"}}, "", ""},
        {"ostrin", "粒度分布 粒径", {grain}, {{"data714.dat", 1, 51, 10, "0.000"}}, "", ""},
        // The sizes of a grading curve rise or stay.
        {"ostrin", "粒度分布 粒径", {grain}, {{"data714.dat", 1, 61, 10, "0.200"}}, "", ""},
        {"ostrin", "空隙率", {grain}, {{"Kasyojou01.Dat", 1, 2, 10, "0.900"}}, "", ""},
        {"ostrin", "空隙率", {grain}, {{"Kasyojou01.Dat", 1, 2, 10, "0.999"}}, "空隙率",
         "Kasyojou01.Dat 1 行目 2-11 桁: 空隙率は 0 以上 0.9 以下でなければなりません"},
        {"ostrin", "交換層厚", {grain}, {{"Datakok.Dat", 3, 31, 10, "0.001"}}, "", ""},
        // The riverbed run.
        {"durnel", "空隙率", {riverbed}, {{"Ostrin.Wrk", 3, 31, 10, "0.900"}}, "", ""},
        {"durnel", "空隙率", {riverbed}, {{"Ostrin.Wrk", 3, 31, 10, "0.999"}}, "空隙率",
         "Ostrin.Wrk 3 行目 31-40 桁: 空隙率は 0 以上 0.9 以下でなければなりません 河川=本川 距離標=     3.800"},
        {"durnel", "交換層厚", {riverbed}, {{"Ostrin.Wrk", 3, 41, 10, "0.001"}}, "", ""},
        {"durnel", "交換層厚", {riverbed}, {{"Ostrin.Wrk", 3, 41, 10, "999999.000"}}, "", ""},
        {"durnel", "ハイドロ 流量", {riverbed}, {{"Datahy.Dat", 2, 1, 10, "0.000"}}, "", ""},
        {"durnel", "ハイドロ 流量", {riverbed}, {{"Datahy.Dat", 2, 1, 10, "0.050"}}, "", ""},
        {"durnel", "ハイドロ 流量", {riverbed}, {{"Datahy.Dat", 2, 1, 10, "-200.000"}}, "ハイドロ 流量",
         "Datahy.Dat 2 行目 1-10 桁: 流量ハイドロの流量が負です 距離標=     3.800"},
        // The flow run's top discharge on the fixture's 120 m channel: no level carries it.
        {"durnel", "ハイドロ 流量", {riverbed}, {{"Datahy.Dat", 2, 1, 10, "999999.000"}}, kStopped,
         " 射流水位の探索が収束しません SUB:SHARYU_NEW 河川=本川 距離標=     0.200 流量=999999.000\n"},
        // The section file writes roughness with five decimals.
        {"durnel", "粗度係数", {riverbed}, {{"data713.dat", 5, 87, 10, "0.00001"}}, "", ""},
        {"durnel", "粗度係数", {riverbed}, {{"data713.dat", 5, 87, 10, "0.2"}}, "", ""},
        {"durnel", "粗度係数", {riverbed}, {{"data713.dat", 5, 87, 10, "0.000001"}}, "粗度係数",
         "data713.dat 5 行目 87-96 桁: 河道内の粗度係数が 0.00001 未満です 距離標=     0.000"},
        // 0 marks a part of a section without roughness: a check before the run must find one
        // between the bed's first and last.
        {"durnel", "粗度係数", {riverbed}, {{"data713.dat", 5, 87, 10, "0.00000"}}, "河床変動計算 計算実行",
         "data713.dat 5 行目 87-96 桁: 河道内 (粗度係数が 0 でない最初の点と最後の点の間) の粗度係数が 0"},
        {"durnel", "区間距離", {riverbed}, {{"data713.dat", 37, 31, 10, "0.000"}}, "", ""},
        {"durnel", "dt", {riverbed}, {{"Kasyojou02.Dat", 1, 11, 1, "2"}, {"Kasyojou02.Dat", 1, 12, 10, "60"}}, "", ""},
        // A step as long as the fixture's hydrograph of a day takes it whole as one step at its
        // last discharge; one reaching twice as far as its end stops the run.
        {"durnel", "dt", {riverbed}, {{"Kasyojou02.Dat", 1, 11, 1, "2"}, {"Kasyojou02.Dat", 1, 12, 10, "86340"}}, "",
         ""},
        {"durnel", "dt", {riverbed}, {{"Kasyojou02.Dat", 1, 11, 1, "2"}, {"Kasyojou02.Dat", 1, 12, 10, "86400"}}, "",
         ""},
        {"durnel", "dt", {riverbed}, {{"Kasyojou02.Dat", 1, 11, 1, "2"}, {"Kasyojou02.Dat", 1, 12, 10, "16777216"}},
         kStopped, "ISTP>2*IED ERROR SUB : CALCU"},
        // The starting level of the river's downstream end: below its deepest bed no level.
        {"durnel", "河川条件 出発水位", {riverbed}, {{"Tobrin.Wrk", 2, 19, 8, "50.000"}}, "河川条件 出発水位",
         "出発水位が最深河床高以下で水位を計算できません"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.engine) + " " + row.field);
        const enginecase::Engine engine = EngineOf(row.engine);
        if (std::string(row.refusedAt).empty()) {
            enginecase::ExpectRuns(row.inputs, engine, row.fields);
        } else {
            SCOPED_TRACE(std::string("refused first at ") + row.refusedAt);
            enginecase::ExpectRefused(row.inputs, engine, row.fields, row.message);
        }
    }
}

} // namespace
