/*
 * Turns a byte string into one continuous bit stream of match and literal symbols with
 * Huffman-style code tables, and computes a CRC-16. EncodeLh5 makes one pass over the input, asks
 * MatchFinder for earlier copies of the bytes ahead, and collects Symbols into a block. SendBlock
 * counts a full or final block, derives its codes through Code, and writes the tables before the
 * symbols that use them. One BitWriter is shared by the blocks, so a block may start in the middle
 * of a byte, and the flush has to come after the last one.
 */
#include "platform/lzh/lh5.h"

#include <algorithm>
#include <array>
#include <queue>
#include <vector>

namespace lzh::detail {

// Reflected, table-driven CRC with polynomial 0xA001. The previous result can be passed as `crc`,
// so data may be summed in pieces, with no final inversion to undo.
std::uint16_t Crc16(std::string_view data, std::uint16_t crc)
{
    static const auto table = [] {
        std::array<std::uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            std::uint16_t c = static_cast<std::uint16_t>(i);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ 0xA001) : static_cast<std::uint16_t>(c >> 1);
            t[i] = c;
        }
        return t;
    }();
    for (unsigned char b : data)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ table[(crc ^ b) & 0xFF]);
    return crc;
}

namespace {

constexpr int kDicBits = 13;
constexpr int kDicSize = 1 << kDicBits;
constexpr int kMaxMatch = 256;
constexpr int kThreshold = 3;
// 510 symbols: 256 literals and the 254 lengths 3 to 256, so the highest symbol is 509 and fits in
// kCBits.
constexpr int kNC = 255 + kMaxMatch + 2 - kThreshold; // literal and length symbols
// Offsets run from 0 to 8191, so their bit lengths run from 0 to 13.
constexpr int kNP = kDicBits + 1;                       // offset bit-length symbols
// Three zero-run symbols, then code lengths 1 to 16 moved up by two, as WalkCodeLengths emits
// them.
constexpr int kNT = 19;                                 // symbols of the length-table code
constexpr int kCBits = 9;
constexpr int kTBits = 5;
constexpr int kPBits = 4;
constexpr int kMaxCodeLength = 16;
constexpr std::size_t kBlockSymbols = 32768; // below the 16-bit block count

// Match search effort, as a middle compression level of deflate sets it.
constexpr int kMaxChain = 128;
constexpr int kGoodLength = 8;
constexpr int kMaxLazy = 16;
constexpr int kNiceLength = 128;

constexpr int kHashBits = 15;
constexpr int kHashSize = 1 << kHashBits;

// Between calls fewer than 8 bits are waiting in `acc_`. Bits already written stay above them and
// are masked off when a byte goes out.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}
    // The low `n` bits of `value`, most significant first.
    void put(int n, unsigned value)
    {
        if (n == 0) return;
        // The mask matters to callers: SendBlock passes a whole offset and relies on its top bit
        // being dropped here.
        acc_ = (acc_ << n) | (value & ((1u << n) - 1));
        count_ += n;
        while (count_ >= 8) {
            count_ -= 8;
            out_.push_back(static_cast<char>((acc_ >> count_) & 0xFF));
        }
    }
    void flush()
    {
        // The last byte is padded with zero bits at its low end, so a flush between blocks would
        // put stray bits into the stream.
        if (count_ > 0) out_.push_back(static_cast<char>((acc_ << (8 - count_)) & 0xFF));
        count_ = 0;
        acc_ = 0;
    }

private:
    std::string& out_;
    std::uint64_t acc_ = 0;
    int count_ = 0;
};

struct Symbol {
    std::uint16_t c; // literal byte, or 256 + length − 3
    std::uint16_t offset; // distance − 1, for lengths only
};

int BitLength(unsigned v)
{
    int n = 0;
    while (v) {
        v >>= 1;
        ++n;
    }
    return n;
}

// Canonical codes: shorter codes first, equal lengths in symbol order.
std::vector<std::uint16_t> CanonicalCodes(const std::vector<std::uint8_t>& len)
{
    // The loop below also sets start[kMaxCodeLength + 1], hence the two extra entries.
    std::array<unsigned, kMaxCodeLength + 2> count{}, start{};
    for (auto l : len) ++count[l];
    // Unused symbols have length 0 and must not take up code space. Lengths {2, 1, 2} give
    // start[1] = 0 and start[2] = 2, so the codes are 10, 0 and 11.
    count[0] = 0;
    for (int i = 1; i <= kMaxCodeLength; ++i) start[i + 1] = (start[i] + count[i]) << 1;
    std::vector<std::uint16_t> code(len.size(), 0);
    for (std::size_t i = 0; i < len.size(); ++i)
        if (len[i]) code[i] = static_cast<std::uint16_t>(start[len[i]]++);
    return code;
}

// A code table for the symbols in `freq`: lengths and codes, or the one symbol used
// (which then takes no bits at all).
struct Code {
    std::vector<std::uint8_t> len;
    std::vector<std::uint16_t> code;
    // Negative when real code lengths exist. Otherwise the symbol SendBlock writes in place of a
    // table, which is 0 if no symbol was used.
    int single = -1;

    explicit Code(const std::vector<std::uint32_t>& freq)
    {
        int used = 0, last = 0;
        for (std::size_t i = 0; i < freq.size(); ++i)
            if (freq[i]) ++used, last = static_cast<int>(i);
        if (used <= 1) {
            single = last;
            // Zero lengths make put() write nothing for the single symbol.
            len.assign(freq.size(), 0);
            code.assign(freq.size(), 0);
        } else {
            len = CodeLengths(freq);
            code = CanonicalCodes(len);
        }
    }
    void put(BitWriter& w, int symbol) const { w.put(len[symbol], code[symbol]); }
};

int UsedLength(const std::vector<std::uint8_t>& len)
{
    int n = static_cast<int>(len.size());
    while (n > 0 && len[n - 1] == 0) --n;
    return n;
}

// Lengths of the offset or length-table code: 3 bits up to 6, longer ones in unary after 7;
// the length-table code skips zeros after its third entry.
void WriteTableLengths(BitWriter& w, const std::vector<std::uint8_t>& len, int countBits, int special)
{
    const int n = UsedLength(len);
    w.put(countBits, static_cast<unsigned>(n));
    int i = 0;
    while (i < n) {
        int k = len[i++];
        // Length 6 is written as 110, 7 as 1110 and 8 as 11110: the ones continue and a zero ends
        // them.
        if (k <= 6)
            w.put(3, static_cast<unsigned>(k));
        else
            w.put(k - 3, (1u << (k - 3)) - 2);
        // The two bits hold how many zeros were skipped, 0 to 3. The scan is bounded by 6 and not
        // by `n`, so it may pass `n`, which simply ends the loop. A `special` of -1 never matches.
        if (i == special) {
            while (i < 6 && len[i] == 0) ++i;
            w.put(2, static_cast<unsigned>(i - 3));
        }
    }
}

// Walks the literal/length code lengths as runs of zeros and single lengths, the way both
// the counting and the writing of the length-table code see them.
template <typename Emit, typename Extra>
void WalkCodeLengths(const std::vector<std::uint8_t>& cLen, Emit emit, Extra extra)
{
    const int n = UsedLength(cLen);
    int i = 0;
    while (i < n) {
        int k = cLen[i++];
        if (k != 0) {
            emit(k + 2);
            continue;
        }
        int run = 1;
        while (i < n && cLen[i] == 0) ++i, ++run;
        if (run <= 2) {
            for (int j = 0; j < run; ++j) emit(0);
        } else if (run <= 18) {
            emit(1);
            extra(4, run - 3);
        } else if (run == 19) {
            // A run of 19 lies between the two ranges: four bits cover 3 to 18 and nine bits start
            // at 20. It goes out as one zero and a run of 18.
            emit(0);
            emit(1);
            extra(4, 15);
        } else {
            emit(2);
            extra(kCBits, run - 20);
        }
    }
}

// Writes the symbol count, the length-table code, the literal/length code lengths, the offset code
// and then the symbols. A block holding one literal takes 16 + 28 + 8 = 52 bits, as its symbol
// itself costs none.
void SendBlock(BitWriter& w, const std::vector<Symbol>& symbols)
{
    std::vector<std::uint32_t> cFreq(kNC, 0), pFreq(kNP, 0);
    for (const auto& s : symbols) {
        ++cFreq[s.c];
        if (s.c >= 256) ++pFreq[BitLength(s.offset)];
    }
    w.put(16, static_cast<unsigned>(symbols.size()));

    Code c(cFreq);
    if (c.single < 0) {
        std::vector<std::uint32_t> tFreq(kNT, 0);
        // This counting pass must see the same symbols as the writing pass below, or a symbol
        // could lack a code. The extra bits are not coded, so they are ignored here.
        WalkCodeLengths(c.len, [&](int t) { ++tFreq[t]; }, [](int, int) {});
        Code t(tFreq);
        if (t.single < 0) {
            WriteTableLengths(w, t.len, kTBits, 3);
        } else {
            w.put(kTBits, 0);
            w.put(kTBits, static_cast<unsigned>(t.single));
        }
        w.put(kCBits, static_cast<unsigned>(UsedLength(c.len)));
        WalkCodeLengths(c.len, [&](int sym) { t.put(w, sym); },
                        [&](int bits, int value) { w.put(bits, static_cast<unsigned>(value)); });
    } else {
        w.put(kTBits, 0);
        w.put(kTBits, 0);
        w.put(kCBits, 0);
        w.put(kCBits, static_cast<unsigned>(c.single));
    }

    Code p(pFreq);
    if (p.single < 0) {
        WriteTableLengths(w, p.len, kPBits, -1);
    } else {
        w.put(kPBits, 0);
        w.put(kPBits, static_cast<unsigned>(p.single));
    }

    for (const auto& s : symbols) {
        c.put(w, s.c);
        if (s.c < 256) continue;
        int bits = BitLength(s.offset);
        p.put(w, bits);
        // The bit length already implies the leading one, so only the bits below it follow.
        // Distance 6 is offset 5, binary 101: the code for 3, then 01. Offsets 0 and 1 need
        // nothing more.
        if (bits > 1) w.put(bits - 1, s.offset);
    }
}

// Hash chains over three-byte strings: `head_` holds the newest position for each hash, and
// `prev_`, a ring indexed by position modulo kDicSize, links each position to the next older one.
class MatchFinder {
public:
    explicit MatchFinder(std::string_view data)
        : data_(reinterpret_cast<const unsigned char*>(data.data())), size_(static_cast<int>(data.size())),
          head_(kHashSize, -1), prev_(kDicSize, -1)
    {
    }

    void insert(int pos)
    {
        // The hash reads three bytes, so the last two positions are never entered.
        if (pos + 2 >= size_) return;
        unsigned h = hash(pos);
        prev_[pos & (kDicSize - 1)] = head_[h];
        head_[h] = pos;
    }

    // Longest match for `pos` among the positions inserted before it, at most kDicSize back;
    // `prevLength` is the match already in hand (lazy evaluation).
    int longest(int pos, int prevLength, int& distance) const
    {
        const int limit = std::min(kMaxMatch, size_ - pos);
        if (limit < kThreshold) return 0;
        int chain = prevLength >= kGoodLength ? kMaxChain / 4 : kMaxChain;
        int best = prevLength;
        // Keeps `best` below `limit`, so the probe at index `best` stays inside the data.
        if (best >= limit) return 0;
        int candidate = head_[hash(pos)];
        const unsigned char* here = data_ + pos;
        while (candidate >= 0 && candidate < pos && pos - candidate <= kDicSize && chain-- > 0) {
            const unsigned char* there = data_ + candidate;
            // A candidate can only beat `best` if it also agrees at that index, so this rejects
            // most of them cheaply.
            if (there[best] == here[best] && there[0] == here[0] && there[1] == here[1]) {
                int len = 2;
                while (len < limit && there[len] == here[len]) ++len;
                if (len > best) {
                    best = len;
                    distance = pos - candidate;
                    if (len >= kNiceLength || len >= limit) break;
                }
            }
            int next = prev_[candidate & (kDicSize - 1)];
            // Links must lead to strictly older positions; anything else ends the walk.
            if (next >= candidate) break;
            candidate = next;
        }
        return best > prevLength ? best : 0;
    }

private:
    unsigned hash(int pos) const
    {
        std::uint32_t v = data_[pos] | (data_[pos + 1] << 8) | (data_[pos + 2] << 16);
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    const unsigned char* data_;
    int size_;
    std::vector<int> head_;
    std::vector<int> prev_;
};

} // namespace

// The frequencies are flattened until the tree fits, which costs little on the rare blocks
// that need it.
std::vector<std::uint8_t> CodeLengths(std::vector<std::uint32_t> freq)
{
    const int n = static_cast<int>(freq.size());
    std::vector<std::uint8_t> len(n, 0);
    for (;;) {
        using Node = std::pair<std::uint64_t, int>;
        std::priority_queue<Node, std::vector<Node>, std::greater<>> heap;
        // Leaves are 0 to n - 1 and merged nodes count up from n, so 2n entries are enough.
        std::vector<int> parent(2 * n, -1);
        for (int i = 0; i < n; ++i)
            if (freq[i]) heap.push({freq[i], i});
        int next = n;
        while (heap.size() > 1) {
            Node a = heap.top();
            heap.pop();
            Node b = heap.top();
            heap.pop();
            parent[a.second] = parent[b.second] = next;
            heap.push({a.first + b.first, next++});
        }
        int longest = 0;
        for (int i = 0; i < n; ++i) {
            if (!freq[i]) continue;
            int depth = 0;
            // A leaf's code length is its number of steps to the root.
            for (int p = parent[i]; p >= 0; p = parent[p]) ++depth;
            len[i] = static_cast<std::uint8_t>(depth);
            longest = std::max(longest, depth);
        }
        if (longest <= kMaxCodeLength) return len;
        for (auto& f : freq)
            if (f) f = (f + 1) / 2;
    }
}

// Lazy matching: a match found at one position is held until the next has been searched, and gives
// way to a literal if that one is longer. For "aaaaa", position 0 is a literal, position 1 finds
// length 4 at distance 1, and position 2 finds nothing longer, so symbol 257 with offset 0 is
// emitted. Empty input gives an empty string.
std::string EncodeLh5(std::string_view data)
{
    std::string out;
    out.reserve(data.size() / 2 + 64);
    BitWriter w(out);
    std::vector<Symbol> block;
    block.reserve(kBlockSymbols);
    auto emit = [&](Symbol s) {
        block.push_back(s);
        if (block.size() == kBlockSymbols) {
            SendBlock(w, block);
            block.clear();
        }
    };
    auto literal = [&](int pos) { emit({static_cast<unsigned char>(data[pos]), 0}); };

    MatchFinder finder(data);
    const int size = static_cast<int>(data.size());
    int pos = 0;
    int prevLength = 0, prevDistance = 0;
    bool pending = false; // the byte before `pos` is not yet emitted
    while (pos < size) {
        int distance = 0;
        // The search must precede the insert, or the chain would start at `pos` itself and stop at
        // once. A held match of kMaxLazy or more is taken without searching.
        int length = prevLength < kMaxLazy ? finder.longest(pos, std::max(prevLength, kThreshold - 1), distance) : 0;
        finder.insert(pos);
        if (prevLength >= kThreshold && length <= prevLength) {
            emit({static_cast<std::uint16_t>(256 + prevLength - kThreshold),
                  static_cast<std::uint16_t>(prevDistance - 1)});
            // The held match began at pos - 1. With pos 11 and length 4, `end` is 14; 10 and 11
            // are already inserted, so 12 and 13 follow.
            const int end = pos - 1 + prevLength;
            for (int p = pos + 1; p < end; ++p) finder.insert(p);
            pos = end;
            prevLength = 0;
            pending = false;
            continue;
        }
        if (pending) literal(pos - 1);
        pending = true;
        prevLength = length;
        prevDistance = distance;
        ++pos;
    }
    // Only a literal can be left here: a held match reaches at least two bytes past its start, so
    // the loop runs again and emits it.
    if (pending) literal(pos - 1);
    if (!block.empty()) SendBlock(w, block);
    w.flush();
    return out;
}

} // namespace lzh::detail
