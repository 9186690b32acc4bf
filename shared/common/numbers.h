#pragma once
// Number rules of the old runtime that stored files and input checks rely on.
#include <optional>
#include <string>
#include <string_view>

namespace numbers {

// The leading number of a text: blanks, tabs and line feeds are ignored everywhere (so
// "1 2" is 12), a sign, digits, one point and an exponent (E or D) are read up to the
// first other character; 0 when the text does not begin with a number.
double Val(std::string_view text);

// True when the whole text, blanks around it aside, is a number: a sign, digits with
// optional thousands commas, an optional point and decimals, an optional exponent.
bool IsNumeric(std::string_view text);

// The old runtime's conversion of a typed text to a number: whole-text numbers only
// (thousands commas allowed); none otherwise.
std::optional<double> Convert(std::string_view text);

// A value formatted with a number picture ("#####0.000;-####0.000"): "0" a digit always
// shown, "#" a digit shown when significant, "." the point, ";" a section for negative
// values carrying its own "-"; other characters are copied. The value is rounded to the
// picture's decimals with ties away from zero on its 15 significant digits, as the old
// runtime did (2.675 with "0.00" gives 2.68, where printf gives 2.67).
std::string Format(double value, std::string_view picture);

// The general text form of a number (0.05, 1, -1, 1E+20): 15 significant digits.
std::string Text(double value);

// The text form of a single (12.6, 9999, 1E+20): 7 significant digits, so that a value
// stored as float reads back as typed rather than as its double expansion.
std::string SingleText(float value);

// A field's text for a number column: an empty field stands for 0.
std::string EmptyToZero(const std::string& value);

} // namespace numbers
