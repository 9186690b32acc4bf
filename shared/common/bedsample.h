#pragma once
// The limits of a bed material sample (河床材料) that every program checks before it stores
// one, worded in each program's way: no box left blank, sizes not negative, a density above
// water's and a grading curve whose sizes do not fall.
#include "shared/common/storedvalue.h"

#include <array>
#include <string>
#include <string_view>

namespace bedsample {

// The sample's values in the order of 河床材料テーブル's columns, whose names also name the
// boxes in a refusal: the grading curve d10 … d100, the mean and representative grain
// sizes, the density.
constexpr int kValues = 13;
constexpr int kCurveSizes = 10;
constexpr int kDensity = 12;
extern const std::array<const char*, kValues> kColumns;

// What value `index` allows: the range of a grain size or of a density.
storedvalue::Range Allowed(int index);

// An emptied box is no size of 0: the grading curve the engines read would take it as one.
bool Blank(std::string_view text);
// "<column>が入力されていません。" (Valmora), "<column>が未入力です" (Pellock).
std::string BlankMessage(storedvalue::Style style, int index);

// The refusal of the first curve size below the one before it (the sizes rise or stay with
// the share passing), "<dN>が<dN-10>より小さくなっています" in the program's words; "" when
// none falls.
std::string FallingSize(storedvalue::Style style, const std::array<double, kCurveSizes>& curve);

} // namespace bedsample
