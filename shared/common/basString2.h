#pragma once
// Text routines shared by the whole system. Text is UTF-8 here; "bytes" are the bytes of
// its CP932 form, in which fixed-column records are laid out; "characters" are Unicode
// characters. A byte-counted cut never leaves half a double-byte character.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// String helpers of the old runtime: conversions, widths and blanks.
namespace basString2 {

bool IsEmptyText(std::string_view text);

// Conversion codes of the old runtime's text conversion.
enum StrConvCode : int { ToAnsi = 128, FromAnsi = 64, Wide = 4, Narrow = 8 };
// ToAnsi gives CP932 bytes, FromAnsi takes them back; Wide and Narrow convert ASCII, the
// blank and katakana between half and full width.
std::string StrConvVar(std::string_view value, int code);

std::string FirstChar(std::string_view text);
std::string DropFirstChar(std::string_view text);
std::string ReverseText(std::string_view text);

std::int32_t LenAnsi(std::string_view text);
std::string LeftAnsi(std::string_view text, std::int32_t n);
// Bytes from the 1-based start, `length` of them or all the rest (length < 0); only the
// characters wholly inside that range.
std::string MidAnsi(std::string_view text, std::int32_t start, std::int32_t length = -1);
// The text followed by blanks up to `width` bytes; a longer text is returned whole.
std::string PadLeftAnsi(std::string_view text, std::int32_t width);
// The text right-aligned in n characters; a longer text whole.
std::string AlignRight(std::string_view text, std::int32_t n);

bool IsAsciiChar(std::string_view text);
bool IsSingleByteHead(std::string_view text);

std::string ToKey(std::int32_t n);
std::int32_t FromKey(std::string_view key);

std::string ReplaceText(std::string_view text, std::string_view search, std::string_view replacement);
std::string ReplaceTextFlag(std::string_view text, std::string_view search, std::string_view replacement,
                            bool& changed);
std::string ReplaceTextCore(std::string_view text, std::string_view search, std::string_view replacement);

// 1-based character position of `search`, 0 when absent. The two-argument and
// start-given forms ignore case; compare 0 searches binary.
std::int32_t InStrNoCase(std::string_view text, std::string_view search);
std::int32_t InStrNoCase(std::int32_t start, std::string_view text, std::string_view search);
std::int32_t InStrNoCase(std::int32_t start, std::string_view text, std::string_view search, int compare);

std::string CutAtNul(std::string_view text);
// Occurrences, overlapping ones counted ("aaa" holds "aa" twice).
std::int32_t CountOf(std::string_view text, std::string_view search);
// The pieces between separators; none for "".
std::vector<std::string> SplitToArray(std::string_view text, std::string_view separator);
// Trims, drops every CR LF, then splits at the last separator: front keeps the separator.
bool SplitFirst(std::string_view text, char separator, std::string& front, std::string& back);
std::string Unquote(std::string_view text);

// Reals in 10 columns: a picture chosen by range, right-aligned in 10 characters.
std::string Format10Col1(double x);
std::string Format10Col3(double x);
std::string Format10Col5(double x);
std::string Format10Col8(double x);

} // namespace basString2
