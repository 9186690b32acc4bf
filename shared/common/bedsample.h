#pragma once
// The limits of a bed material sample (河床材料) that every program checks before it stores
// one, worded in each program's way: no box left blank, sizes not negative, a density above
// water's and a grading curve whose sizes do not fall.
#include "shared/common/storedvalue.h"

#include <array>
#include <string>

namespace bedsample {

// The sample's values in the order of 河床材料テーブル's columns, whose names also name the
// boxes in a refusal: the grading curve d10 … d100, the mean and representative grain
// sizes, the density.
constexpr int kValues = 13;
constexpr int kCurveSizes = 10;
constexpr int kDensity = 12;
extern const std::array<const char*, kValues> kColumns;

// The first fault of a sample as typed (its boxes in kColumns' order), in the program's words;
// "" when it may be stored. One order for every program: box after box, a blank box (an
// emptied box is no size of 0: the grading curve the engines read would take it as one), a
// value that is no number or is negative, one its kind does not allow; then the first grading
// size below the one before it (the sizes rise or stay with the share passing).
// `shown`, the boxes as a stored sample was shown: a box that still reads as it was shown
// keeps what is stored, so it is not checked, nor is a grading pair of two such boxes.
// `refused`, when given, takes the column of the box the fault is in (kColumns).
std::string Fault(storedvalue::Style style, const std::array<std::string, kValues>& boxes,
                  const std::array<std::string, kValues>* shown = nullptr, std::string* refused = nullptr);

} // namespace bedsample
