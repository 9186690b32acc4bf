/*
 * Packs generated folders, reads them back and compares the bytes, then feeds hand-built archives
 * to the extraction to see the harmful or damaged ones refused. MakeCase fills a folder for
 * lzh::Archive, while RawEntry assembles an entry's bytes directly, so a test can choose its names
 * and cut or alter it. The results are judged by the lhasa command, by lzh::Extract together with
 * ExpectSameTree, and by the methods that List reports. The tests share no state, and those that
 * write files do so in a ScratchDir of their own. The lhasa command must be on the path.
 */
#include "platform/lzh/lh5.h"
#include "platform/lzh/lzh.h"

#include "platform/text/cp932.h"
#include "platform/testing/scratch.h"
#include "platform/testing/synccalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::ScratchDir;
using testsupport::WriteFile;

namespace {

// The C++ standard fixes the output of mt19937, so a seed gives the same bytes on every run, and
// two calls with equal arguments give an exact repeat. Bytes this even leave nothing to gain from
// matches or Huffman codes.
std::string Noise(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

// Text like the case data files: fixed-column records with slowly changing numbers.
std::string Records(std::size_t lines)
{
    std::string s;
    char line[96];
    for (std::size_t i = 0; i < lines; ++i) {
        // Fields of 19, 10, 10, 10 and 10 characters plus CR LF make 61 bytes a line, well within
        // the buffer. Records(4000) is therefore 244,000 bytes.
        std::snprintf(line, sizeof line, "%-19s%10.3f%10.3f%10.3f%10d\r\n", "aoba", 12.3 + i * 0.2,
                      100.0 + (i % 37) * 0.5, 0.035, static_cast<int>(i));
        s += line;
    }
    return s;
}

// Returns 0 only when the command succeeded. The redirection binds to the last command of an "&&"
// chain, and paths go in unquoted, so they must hold no spaces or shell characters.
int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// A case folder as the export writes it.
void MakeCase(const fs::path& dir)
{
    WriteFile(dir / "info.dat", "2024/05/01\r\n2020\r\n青葉川\r\n0\r\n12.3\r\n0\r\nメモ\r\n");
    // 244,000 bytes of records, 5,000 of noise and 18,300 of records again: the encoder has to go
    // from compressible to incompressible data and back within one file.
    WriteFile(dir / "data_05.MDB", Records(4000) + Noise(5000, 1) + Records(300));
    WriteFile(dir / "ZvC00001" / "ZvC.mdb", Records(50));
    // An empty file has a header but no body, a case of its own for both writer and reader.
    WriteFile(dir / "Result.prm", "");
    WriteFile(dir / "noise.bin", Noise(3000, 2));
    WriteFile(dir / "河道表.txt", Records(20));
}

void ExpectSameTree(const fs::path& expected, const fs::path& actual)
{
    std::size_t seen = 0;
    for (const auto& e : fs::recursive_directory_iterator(expected)) {
        fs::path rel = fs::relative(e.path(), expected);
        ++seen;
        if (e.is_directory())
            EXPECT_TRUE(fs::is_directory(actual / rel)) << rel;
        else
            EXPECT_EQ(ReadFile(e.path()), ReadFile(actual / rel)) << rel;
    }
    // The loop above finds what is missing or different in `actual`; only the two counts reveal an
    // extra entry there.
    std::size_t got = std::distance(fs::recursive_directory_iterator(actual), fs::recursive_directory_iterator());
    EXPECT_EQ(seen, got);
}

} // namespace

TEST(Lzh, StandardToolsListTestAndExtractWhatWeWrite)
{
    ScratchDir dir("lzh");
    MakeCase(dir / "data_05");
    const std::string archive = (dir / "case5.lzh").string();
    lzh::Archive(archive, (dir / "data_05").string());

    EXPECT_EQ(0, Shell("lhasa t " + archive));
    fs::create_directories(dir / "out");
    // lhasa extracts into the current folder, hence the cd in the same shell.
    ASSERT_EQ(0, Shell("cd " + (dir / "out").string() + " && lhasa xq " + archive));
    for (const char* name : {"info.dat", "data_05.MDB", "ZvC00001/ZvC.mdb", "Result.prm", "noise.bin"})
        EXPECT_EQ(ReadFile(dir / "data_05" / name), ReadFile(dir / "out" / name)) << name;
    // The CP932 name reaches the standard tool as CP932 bytes.
    EXPECT_EQ(Records(20), ReadFile(dir / "out" / cp932::fromUtf8("河道表.txt")));

    std::string listing = (dir / "listing.txt").string();
    // Shell would not do here: its own redirection comes later on the command line and would win,
    // leaving the listing empty.
    ASSERT_EQ(0, std::system(("lhasa l " + archive + " > " + listing).c_str()));
    std::string text = ReadFile(listing);
    for (const char* name : {"info.dat", "data_05.MDB", "ZvC00001/ZvC.mdb"})
        EXPECT_NE(std::string::npos, text.find(name)) << name;
}

TEST(Lzh, ReadsBackWhatItWritesWithFittingMethods)
{
    ScratchDir dir("lzh");
    MakeCase(dir / "data_05");
    const std::string archive = (dir / "case5.lzh").string();
    lzh::Archive(archive, (dir / "data_05").string());

    std::map<std::string, std::string> methods;
    for (const auto& e : lzh::List(archive)) {
        // A name the archive lacks reads as an empty method from the map further down, so the
        // comparisons also prove that the entry exists.
        methods[e.path] = e.method;
        if (e.path == "data_05.MDB") {
            EXPECT_LT(e.packed, e.size / 4) << "repeated records must compress";
        }
    }
    EXPECT_EQ("-lhd-", methods["ZvC00001"]);
    EXPECT_EQ("-lh5-", methods["ZvC00001/ZvC.mdb"]);
    EXPECT_EQ("-lh5-", methods["data_05.MDB"]);
    EXPECT_EQ("-lh0-", methods["noise.bin"]); // incompressible: stored
    // Empty input packs to nothing, and a packed size of 0 is not below the original 0, so the
    // file counts as stored.
    EXPECT_EQ("-lh0-", methods["Result.prm"]);
    EXPECT_EQ("-lh5-", methods["河道表.txt"]);

    lzh::Extract(archive, (dir / "back").string());
    ExpectSameTree(dir / "data_05", dir / "back");
}

// An extraction takes each file and folder it wrote to the disk once, and of the folders
// above its own only those it made, whose names are new: no sync of the whole file system.
TEST(Lzh, AnExtractionSyncsWhatItMadeOnce)
{
    ScratchDir dir("lzh");
    MakeCase(dir / "data_05");
    const std::string archive = (dir / "case5.lzh").string();
    lzh::Archive(archive, (dir / "data_05").string());
    fs::create_directories(dir / "there");
    // The first target exists already; the second lacks two levels, "new" and "back", so Extract
    // has to make both.
    for (const fs::path& target : {dir / "there", dir / "new" / "back"}) {
        SCOPED_TRACE(target);
        std::vector<std::string> synced;
        {
            // The recorder lives only in this block, so the syncs of building the archive are not
            // counted.
            const testsupport::SyncCalls calls([&](const testsupport::SyncCall& c) { synced.push_back(c.path); });
            lzh::Extract(archive, target.string());
        }
        // Resolves links in the path before comparing, which needs `p` to exist; it is therefore
        // called only after the extraction.
        const auto count = [&](const fs::path& p) { return std::count(synced.begin(), synced.end(), fs::canonical(p).string()); };
        // Starts at 1 for the target folder itself; the loop adds the entries below it.
        std::size_t written = 1;
        EXPECT_EQ(count(target), 1);
        for (const auto& e : fs::recursive_directory_iterator(target)) {
            EXPECT_EQ(count(e.path()), 1) << e.path();
            ++written;
        }
        const bool made = target.parent_path() != dir.path();
        EXPECT_EQ(count(dir.path()), made ? 1 : 0);
        // For "new/back" two more folders gained a name: "new" received "back", and the scratch
        // folder received "new". With the seven entries of MakeCase that makes 8 syncs for "there"
        // and 10 for "new/back".
        EXPECT_EQ(synced.size(), written + (made ? 2 : 0));
    }
}

// Inputs that reach the encoder's corners: single-symbol trees, runs longer than a match,
// several blocks, frequencies skewed enough to need length-limited codes. liblhasa decodes.
TEST(Lzh, EncoderCornersDecodeExactly)
{
    std::string fib;
    // Run lengths follow the Fibonacci numbers: one A, one B, two Cs, three Ds, up to 121,393 Zs.
    for (std::size_t a = 1, b = 1, sym = 0; sym < 26; ++sym, std::swap(a, b), b += a)
        fib += std::string(std::min<std::size_t>(a, 200000), static_cast<char>('A' + sym));
    std::string allBytes;
    for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<char>(i));
    // The two halves of "far matches" lie 9,000 bytes apart, beyond the 8,192-byte window, so the
    // second cannot be coded as a copy of the first. In "long repeats" the distance is 5,256,
    // which is within reach. An input that packing does not shorten is written as -lh0-, so such a
    // case exercises the stored path.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"one byte", "x"},
        {"two bytes", "xy"},
        {"one symbol repeated", std::string(100000, 'a')},
        {"all byte values", allBytes},
        {"long repeats", std::string(5000, 'a') + allBytes + std::string(5000, 'a') + allBytes},
        {"many blocks", Records(20000)},
        {"far matches", Noise(9000, 3) + Noise(9000, 3)},
        {"skewed frequencies", fib},
        {"mixed", Records(500) + Noise(20000, 4) + Records(500)},
    };
    ScratchDir dir("lzh");
    for (const auto& [name, data] : cases) {
        fs::path src = dir / "src", out = dir / "out";
        // Both folders go before each case: Archive takes in whatever `src` holds, and an old
        // out/f.bin could hide an extraction that wrote nothing.
        fs::remove_all(src);
        fs::remove_all(out);
        WriteFile(src / "f.bin", data);
        lzh::Archive((dir / "a.lzh").string(), src.string());
        lzh::Extract((dir / "a.lzh").string(), out.string());
        EXPECT_EQ(data, ReadFile(out / "f.bin")) << name;
    }
}

// Fibonacci frequencies make the deepest plain Huffman tree; the table format states no
// length above 16, and the lengths must still form a complete code.
TEST(Lzh, CodeLengthsStayWithinSixteenBitsAndComplete)
{
    std::vector<std::uint32_t> freq(40, 0);
    // Symbols 5 to 34 get the first 30 Fibonacci numbers, 1 to 832,040; the five on either side
    // stay unused. A plain Huffman tree over these would reach 29 bits, so the limit of 16 has to
    // take effect.
    for (std::uint32_t i = 0, a = 1, b = 1; i < 30; ++i, std::swap(a, b), b += a) freq[i + 5] = a;
    auto len = lzh::detail::CodeLengths(freq);
    double kraft = 0;
    for (std::size_t i = 0; i < len.size(); ++i) {
        EXPECT_EQ(freq[i] != 0, len[i] != 0) << i;
        EXPECT_LE(len[i], 16) << i;
        // A code of length n takes 2^-n of the code space. Lengths 1, 2 and 2 give 0.5 + 0.25 +
        // 0.25 = 1, a complete code; less leaves bit patterns without a symbol, more cannot be
        // decoded. These powers of two add up exactly in a double.
        if (len[i]) kraft += std::ldexp(1.0, -len[i]);
    }
    EXPECT_DOUBLE_EQ(1.0, kraft);
}

TEST(Lzh, ArchiveInsideItsFolderIsNotTakenIntoItselfAndReplacesTheOld)
{
    ScratchDir dir("lzh");
    WriteFile(dir / "case" / "a.txt", "alpha");
    // What a killed replacement left is never packed; names that only look alike are.
    WriteFile(dir / "case" / "data7311.dat.replacing-a1B2c3", "half");
    WriteFile(dir / "case" / "ZvC00001" / "ZvC.mdb.replacing-Zz9900", "half");
    // Five characters follow the dash instead of the six in the two names above, so this is an
    // ordinary file and must be packed.
    WriteFile(dir / "case" / "b.replacing-a1B2c", "kept");
    const std::string archive = (dir / "case" / "out.lzh").string();
    WriteFile(archive, "old archive");
    lzh::Archive(archive, (dir / "case").string());
    std::vector<std::string> names;
    for (const auto& e : lzh::List(archive)) names.push_back(e.path);
    // Entries come sorted by the bytes of their names, so the capital Z precedes the small a. The
    // folder ZvC00001 is listed although its only file was skipped, because its header is written
    // before its contents are looked at.
    EXPECT_EQ((std::vector<std::string>{"ZvC00001", "a.txt", "b.replacing-a1B2c"}), names);
    fs::remove_all(dir / "case" / "ZvC00001");
    fs::remove(dir / "case" / "data7311.dat.replacing-a1B2c3");
    fs::remove(dir / "case" / "b.replacing-a1B2c");

    // A failed run leaves the previous archive as it was and no temporary file behind.
    std::string before = ReadFile(archive);
    // Archive checks the folder before it starts the replacement, so the old archive is not
    // touched.
    EXPECT_THROW(lzh::Archive(archive, (dir / "missing").string()), lzh::Error);
    EXPECT_EQ(before, ReadFile(archive));
    // After the removals above, only a.txt and out.lzh should remain.
    EXPECT_EQ(2, std::distance(fs::directory_iterator(dir / "case"), fs::directory_iterator()));
}

namespace {

// A stored level-2 entry with a chosen folder field (0xFF after each folder) and name.
std::string RawEntry(const std::string& method, const std::string& folder, const std::string& name,
                     const std::string& data)
{
    auto put16 = [](std::string& s, unsigned v) { s.push_back(char(v & 0xFF)), s.push_back(char(v >> 8)); };
    auto put32 = [&](std::string& s, unsigned v) { put16(s, v & 0xFFFF), put16(s, v >> 16); };
    std::string h;
    put16(h, 0);
    h += method;
    // Packed and original size are the same number, since the data is stored as it is.
    put32(h, static_cast<unsigned>(data.size()));
    put32(h, static_cast<unsigned>(data.size()));
    put32(h, 0);
    h += std::string("\x20\x02", 2);
    put16(h, lzh::detail::Crc16(data));
    h.push_back('U');
    // An extension's size counts its type byte, its data and the two-byte size of the next one:
    // for the name "x", 1 + 1 + 2 = 4. A next size of 0 ends the chain.
    put16(h, 3 + static_cast<unsigned>(name.size()));
    h.push_back(0x01);
    h += name;
    put16(h, folder.empty() ? 0 : 3 + static_cast<unsigned>(folder.size()));
    if (!folder.empty()) {
        h.push_back(0x02);
        h += folder;
        put16(h, 0);
    }
    // A low size byte of zero would be taken for the end mark, so the header grows by one byte, as
    // in the writer.
    if ((h.size() & 0xFF) == 0) h.push_back('\0');
    h[0] = char(h.size() & 0xFF);
    h[1] = char(h.size() >> 8);
    return h + data;
}

} // namespace

TEST(Lzh, RefusesUnsafeAndDamagedArchivesBeforeWritingOutside)
{
    const std::string ff(1, '\xFF');
    // Stands first in most cases, so that the trap is met only after an entry that is fine in
    // itself.
    const std::string good = RawEntry("-lh0-", "", "ok.txt", "fine");
    // The header of an entry named "x" without a folder is 30 bytes long. Cutting 35 bytes into it
    // leaves 5 of the 10 data bytes, and cutting 10 bytes in leaves a third of the header. The
    // altered last byte in "bad crc" passes the listing and is noticed only once the data has been
    // extracted.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"parent folder", good + RawEntry("-lh0-", ".." + ff, "x", "escaped")},
        {"parent inside a path", good + RawEntry("-lh0-", "a" + ff + ".." + ff + ".." + ff, "x", "escaped")},
        {"absolute name", good + RawEntry("-lh0-", "", "/tmp/x", "escaped")},
        {"link", good + RawEntry("-lhd-", "link|/tmp" + ff, "", "")},
        {"bad crc", good + [] { std::string e = RawEntry("-lh0-", "", "x", "data"); e.back() = 'X'; return e; }()},
        {"cut in data", (good + RawEntry("-lh0-", "", "x", "0123456789")).substr(0, good.size() + 35)},
        {"cut in header", (good + RawEntry("-lh0-", "", "x", "0123456789")).substr(0, good.size() + 10)},
        {"not an archive", "plain text, no headers"},
    };
    ScratchDir dir("lzh");
    for (const auto& [name, bytes] : cases) {
        fs::path stage = dir / "root" / "stage";
        fs::remove_all(dir / "root");
        WriteFile(dir / "bad.lzh", bytes + '\0');
        EXPECT_THROW(lzh::Extract((dir / "bad.lzh").string(), stage.string()), lzh::Error) << name;
        // The target is root/stage, so both "../x" and "a/../../x" would land here if they were
        // followed.
        EXPECT_FALSE(fs::exists(dir / "root" / "x")) << name;
        EXPECT_FALSE(fs::exists(stage / "link")) << name;
    }
    // Nothing is written when a later name is refused.
    EXPECT_FALSE(fs::exists(dir / "root" / "stage" / "ok.txt"));

    // The same hand-made entry without a trap extracts.
    WriteFile(dir / "good.lzh", good + RawEntry("-lh0-", "sub" + ff, "y.txt", "why") + '\0');
    lzh::Extract((dir / "good.lzh").string(), (dir / "fine").string());
    EXPECT_EQ("fine", ReadFile(dir / "fine" / "ok.txt"));
    EXPECT_EQ("why", ReadFile(dir / "fine" / "sub" / "y.txt"));
}

// A path deeper than the system takes is the archive's error, said in Japanese with the cause.
TEST(Lzh, AnArchiveTooDeepToExtractGivesItsOwnError)
{
    std::string deep;
    // 3,000 folders of two bytes each make a path of about 6,000 bytes, above the 4,096 Linux
    // accepts, though each name is short. SafeFolder makes them one by one until the system
    // refuses.
    for (int i = 0; i < 3000; ++i)
        deep += "a\xFF";
    ScratchDir dir("lzh");
    WriteFile(dir / "deep.lzh", RawEntry("-lh0-", deep, "x", "data") + '\0');
    try {
        lzh::Extract((dir / "deep.lzh").string(), (dir / "out").string());
        ADD_FAILURE() << "extracted";
    } catch (const lzh::Error& e) {
        const std::string text = e.what();
        // rfind with position 0 tests for a prefix. The path in the message runs to thousands of
        // characters, so a failure prints only a part of it.
        EXPECT_EQ(text.rfind((dir / "deep.lzh").string() + ": フォルダを作れません: ", 0), 0u) << text.substr(0, 200);
        EXPECT_TRUE(text.ends_with(" パス名が長すぎます。")) << text.substr(text.size() - 100);
    }
}

// A folder to extract into that cannot be made is named with the cause.
TEST(Lzh, AFolderThatCannotBeMadeIsNamedWithTheCause)
{
    ScratchDir dir("lzh");
    WriteFile(dir / "one.lzh", RawEntry("-lh0-", "", "x", "data") + '\0');
    // Here a single name is too long: 300 bytes, where common file systems allow 255. The archive
    // itself lists without error, so the message names the folder and not the archive.
    const std::string folder = (dir / std::string(300, 'a')).string();
    try {
        lzh::Extract((dir / "one.lzh").string(), folder);
        ADD_FAILURE() << "extracted";
    } catch (const lzh::Error& e) {
        EXPECT_EQ(std::string(e.what()), "フォルダを作れません: " + folder + " パス名が長すぎます。");
    }
}

TEST(Lzh, ExtractionDoesNotFollowALinkAlreadyInTheTarget)
{
    ScratchDir dir("lzh");
    WriteFile(dir / "src" / "sub" / "f.txt", "inside");
    lzh::Archive((dir / "a.lzh").string(), (dir / "src").string());
    fs::create_directories(dir / "target");
    fs::create_directories(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", dir / "target" / "sub");
    // The folder entry "sub" precedes its file in the archive, so SafeFolder meets the link and
    // throws before f.txt is opened.
    EXPECT_THROW(lzh::Extract((dir / "a.lzh").string(), (dir / "target").string()), lzh::Error);
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "f.txt"));
}

TEST(Lzh, FixtureWithStoredCompressedAndCp932EntriesReadsBack)
{
    // The variable must be set for the test run, because a path cannot be built from a null
    // pointer.
    const fs::path fixtures = fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures" / "lzh";
    std::map<std::string, std::string> methods;
    for (const auto& e : lzh::List((fixtures / "sample.lzh").string())) methods[e.path] = e.method;
    EXPECT_EQ("-lh0-", methods["stored.bin"]);
    EXPECT_EQ("-lh5-", methods["data_01.MDB"]);
    EXPECT_EQ("-lh5-", methods["ZvC00001/河川表.txt"]);
    EXPECT_EQ("-lhd-", methods["ZvC00001"]);

    ScratchDir dir("lzh");
    // Extracts into the scratch folder itself, which must hold nothing else, or the entry counts
    // in ExpectSameTree would differ.
    lzh::Extract((fixtures / "sample.lzh").string(), dir.str());
    ExpectSameTree(fixtures / "sample", dir.path());
}

TEST(Lzh, ArchiverReportsFailureAsNonZeroWithTheReason)
{
    ScratchDir dir("lzh");
    lzh::Archiver archiver;
    EXPECT_GE(archiver.GetVersion(), 40);
    EXPECT_FALSE(archiver.GetRunning());
    std::string output;
    // Archiver turns the exception into the result 1 and its text into `output`. List runs before
    // any folder is made, so the message is about the archive that cannot be opened.
    EXPECT_NE(0, archiver.Extract((dir / "none.lzh").string(), (dir / "out").string(), output));
    EXPECT_NE(std::string::npos, output.find("none.lzh"));
    WriteFile(dir / "src" / "a.txt", "a");
    // The same object works again after a failure: each command clears `output` first and resets
    // the running flag when it ends, whether or not it failed.
    EXPECT_EQ(0, archiver.Archive((dir / "a.lzh").string(), (dir / "src").string(), output));
    EXPECT_EQ(0, archiver.Extract((dir / "a.lzh").string(), (dir / "out").string(), output));
    EXPECT_EQ("a", ReadFile(dir / "out" / "a.txt"));
}
