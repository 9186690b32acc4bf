#pragma once
// Text at file boundaries is CP932; inside the programs it is UTF-8.
// Widths of fixed-column fields are counted in CP932 bytes.
#include <string>
#include <string_view>
#include <vector>

namespace cp932 {

// Bytes that do not decode (a lone lead byte, say) become '?'. Outside text is checked
// with undecodable() first: a reader names such bytes, never stores the '?'.
std::string toUtf8(std::string_view cp932Bytes);

// Columns (1 for the first byte) where a byte sequence of the text is no CP932 character;
// empty when the whole text decodes.
std::vector<std::size_t> undecodable(std::string_view cp932Bytes);

// A character without a CP932 form becomes "？", which keeps byteWidth() true.
std::string fromUtf8(std::string_view utf8);

// Number of CP932 bytes the UTF-8 text takes.
std::size_t byteWidth(std::string_view utf8);

// The longest head of the text that fits in maxBytes CP932 bytes, never half a character.
std::string leftBytes(std::string_view utf8, std::size_t maxBytes);

// The text cut as leftBytes() and blank-padded on the right to exactly `bytes` (a cut
// inside a double-byte character leaves one blank in its place).
std::string padRight(std::string_view utf8, std::size_t bytes);

// The text cut as leftBytes() and blank-padded on the left to exactly `bytes`.
std::string padLeft(std::string_view utf8, std::size_t bytes);

// Byte-level CP932 helpers for text that is still encoded.
bool isLeadByte(unsigned char c);

} // namespace cp932
