#pragma once
// The -lh5- method: LZSS over an 8 KiB window with static Huffman blocks, and the CRC-16
// that LHA headers carry.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lzh::detail {

// CRC-16/ARC (reflected polynomial 0xA001, initial 0), continuing from `crc`.
std::uint16_t Crc16(std::string_view data, std::uint16_t crc = 0);

// Huffman code lengths for the frequencies (0 for unused symbols), none longer than 16
// bits, the longest a -lh5- table can state.
std::vector<std::uint8_t> CodeLengths(std::vector<std::uint32_t> freq);

// The compressed stream of `data`; empty for empty input.
std::string EncodeLh5(std::string_view data);

} // namespace lzh::detail
