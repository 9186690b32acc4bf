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

// The one reading of a number typed in a box: the whole text, blanks around it aside, is
// a sign, digits, an optional point and decimals and an optional exponent (E or D). The
// whole digits may be grouped by thousands commas ("1,500.5"), properly only: a comma that
// cannot be a thousands separator ("1,5", "0,35", "12,34,567") makes the text no number,
// as a decimal comma must not be read as anything else. None when the text is no number;
// infinite when a double cannot hold it, too large or too small to be told from 0.
std::optional<double> Convert(std::string_view text);

// True when Convert reads the text as a number.
bool IsNumeric(std::string_view text);

// A value formatted with a number picture ("#####0.000;-####0.000"): "0" a digit always
// shown, "#" a digit shown when significant, "." the point, ";" a section for negative
// values carrying its own "-"; other characters are copied. The value is rounded to the
// picture's decimals with ties away from zero on its 15 significant digits, as the old
// runtime did (2.675 with "0.00" gives 2.68, where printf gives 2.67).
std::string Format(double value, std::string_view picture);

// The general text form of a number (0.05, 1, -1, 1E+20): 15 significant digits.
std::string Text(double value);

// The shortest text that reads back as the same value: what a box shows of a stored
// number, so that an untouched box stores it unchanged.
std::string ShortestText(float value);
std::string ShortestText(double value);
// Whether a number box was edited: its text reads as another number than the text it was
// shown with (or one of them is empty or no number). A box retyped in another spelling of the
// same number ("0.0350" for "0.035") is not edited, so a form writes only the values whose
// boxes changed and every other stored value stays as it is, to the bit.
bool BoxEdited(const std::string& typed, const std::string& shown);

// The longest text ShortestText gives of a single ("-1.00192186e-36"): a box that shows one
// takes at least this many characters, so that no value is cut as it is shown.
constexpr int ShortestSingleLength = 15;

// The text form of a single (12.6, 9999, 1E+20): 7 significant digits, so that a value
// stored as float reads back as typed rather than as its double expansion.
std::string SingleText(float value);

// A field's text for a number column: an empty field stands for 0.
std::string EmptyToZero(const std::string& value);

} // namespace numbers
