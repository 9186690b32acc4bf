#pragma once
// The two roughness calculators as plain functions: Manning's n of the flood plain from
// the water depth and the grass height, and of the low-water channel by river segment.
// Inputs are the boxes' texts; a result is a value or the box to show instead.
#include <optional>
#include <string>

namespace roughness {

// What a computation gives: n, or the message box that replaces it (nothing at all when
// both are empty).
struct Outcome {
    std::optional<double> n;
    std::string message;
    std::string title;
    int style = 0; // msg::Style
};

// The result box's text ("##,##0.000").
std::string Shown(double n);

// Checks on leaving a box; an empty box passes. The message to show, "" when good.
// Flood plain: a number with min <= x < max (the calculator passes 0 and 100).
std::string check_actual_number(const std::string& text, double min, const std::string& hikaku1, double max,
                                const std::string& hikaku2);
// Low-water channel: a number that is not negative.
std::string check_actual_number(const std::string& text);
// Low-water channel slope denominators: a whole number 0 or more in the 16-bit range.
std::string check_positive_number(const std::string& text);

double Log10(double x);

// FormSodoKouSuijiki.
Outcome KouSuijiki(const std::string& depth, const std::string& grassHeight);

enum class Sandbar { NotChosen, Single, Multi, None };

// FormSodoTeiSuiro's four columns.
Outcome Segment1(const std::string& slopeN, const std::string& grainMm, const std::string& depth, Sandbar bar);
Outcome Segment21(const std::string& slopeN, const std::string& grainMm, const std::string& depth, Sandbar bar);
Outcome Segment22(const std::string& grainMm, const std::string& d84Mm, const std::string& d16Mm,
                  const std::string& depth);
Outcome Segment3(const std::string& grainMm, const std::string& share);

} // namespace roughness
