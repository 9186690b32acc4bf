/*
 * Reads and writes keyed values in sectioned text files, and hands out temporary file names. A
 * file is taken into memory as raw CP932 lines, one scan finds the section and key, and then the
 * value is returned as UTF-8 or the lines are edited and written back by replacing the file.
 * Nothing is cached between calls, so a read looks at the file as it then stands. Decoding serves
 * to compare names and take values; lines a write does not touch keep their bytes.
 */
#include "platform/settings/settings.h"

#include "platform/files/discard.h"
#include "platform/text/cp932.h"
#include "platform/files/files.h"
#include "platform/files/lines.h"
#include "platform/files/replace.h"
#include "platform/text/trim.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <unistd.h>
#include <vector>

namespace settings {
namespace {

// A variable set to the empty text counts as unset, so the result is empty only when the fallback
// is.
std::string envOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// The raw CP932 lines of the file (without line ends), kept byte for byte for rewriting.
std::optional<std::vector<std::string>> readLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    while (files::ReadLine(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Text after the first ']' is ignored, and a header without ']' runs to the end of its line:
// "[Print] x" and "[Print" both give "Print".
std::optional<std::string> sectionName(const std::string& utf8Line)
{
    const std::string t = text::Trim(utf8Line, text::SpacesAndTabs);
    if (t.empty() || t.front() != '[')
        return std::nullopt;
    const auto close = t.find(']');
    return text::Trim(std::string_view(t).substr(1, close == std::string::npos ? std::string::npos : close - 1), text::SpacesAndTabs);
}

struct KeyLine {
    std::string key;
    std::string value;
};

// Splits at the first '=', so "a=b=c" has the key "a" and the value "b=c". Lines without '=' and
// lines starting with ';' after blanks give nullopt.
std::optional<KeyLine> keyLine(const std::string& utf8Line)
{
    const auto eq = utf8Line.find('=');
    // The '=' is looked for first: a line that has one is not empty after trimming, so front() has
    // a character to read.
    if (eq == std::string::npos || text::Trim(utf8Line, text::SpacesAndTabs).front() == ';')
        return std::nullopt;
    std::string value = text::Trim(std::string_view(utf8Line).substr(eq + 1), text::SpacesAndTabs);
    // Trimming came before this, so blanks inside the quotes survive. The length test keeps a lone
    // quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return KeyLine{text::Trim(std::string_view(utf8Line).substr(0, eq), text::SpacesAndTabs), value};
}

// Where a section and a key lie in the file's lines.
struct Position {
    std::optional<std::size_t> section; // line of the header
    std::size_t sectionEnd = 0;         // one past its last non-blank line
    std::optional<std::size_t> key;
    std::string value;
};

// The result tells a writer which of three cases it has: key found, replace its line; section
// alone, insert at sectionEnd; neither, append both at the end of the file.
Position locate(const std::string& path, const std::vector<std::string>& lines, const std::string& section,
               const std::string& key)
{
    Position at;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A line that is no CP932 text would be read with '?' in a name or a value.
        if (const std::vector<std::size_t> columns = cp932::undecodable(lines[i]); !columns.empty())
            throw BadText("ファイル '" + path + "' の " + std::to_string(i + 1) + " 行目 " + std::to_string(columns.front()) +
                          " 桁目は CP932 のテキストではありません。");
        const std::string text = cp932::toUtf8(lines[i]);
        if (auto name = sectionName(text)) {
            if (inside)
                break; // the first section of the name counts
            inside = files::sameIgnoringCase(*name, section);
            if (inside) {
                at.section = i;
                at.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inside)
            continue;
        // Blank lines do not move the end, so a new key goes before the gap that separates this
        // section from the next.
        if (!text::Trim(text, text::SpacesAndTabs).empty())
            at.sectionEnd = i + 1;
        // The first of several equal keys counts. The scan still goes on after it, to find the
        // section's end.
        if (!at.key)
            if (auto kv = keyLine(text); kv && files::sameIgnoringCase(kv->key, key)) {
                at.key = i;
                at.value = kv->value;
            }
    }
    return at;
}

bool writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    return files::replaceFile(path, [&](std::ostream& out) {
               for (const std::string& line : lines)
                   out << line << "\r\n";
           }) == files::Replaced::Done;
}

} // namespace

std::string windowsDirectory()
{
    if (const char* dir = std::getenv("VALMORA_WINDIR"); dir && *dir)
        return dir;
    const std::string config = envOr("XDG_CONFIG_HOME", envOr("HOME", ".") + "/.config");
    return config + "/valmora";
}

std::string profilePath(const std::string& file)
{
    // A name with any '/' in it is taken as a path as it stands, so a relative one starts from the
    // working directory.
    if (file.find('/') == std::string::npos)
        return files::resolve(windowsDirectory() + "/" + file);
    return files::resolve(file);
}

std::string readString(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& defaultValue, std::size_t bufferBytes)
{
    std::string value = defaultValue;
    const std::string path = profilePath(file);
    if (auto lines = readLines(path)) {
        const Position at = locate(path, *lines, section, key);
        if (at.key)
            value = at.value;
    }
    // The default is cut as well. Unbuffered is 0 and has to be kept out of the subtraction, which
    // would wrap round.
    if (bufferBytes != Unbuffered)
        value = cp932::leftBytes(value, bufferBytes - 1);
    return value;
}

bool writeString(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& value)
{
    return writeStrings(file, section, {{key, value}});
}

bool writeStrings(const std::string& file, const std::string& section, const std::vector<KeyValue>& keys)
{
    // A missing folder makes the replacement below fail, so the result of this step need not be
    // looked at.
    if (file.find('/') == std::string::npos)
        discard(files::makeDirectories(windowsDirectory()), DiscardReason::NextStepReports);
    const std::string path = profilePath(file);
    std::vector<std::string> lines = readLines(path).value_or(std::vector<std::string>{});
    for (const auto& [key, value] : keys) {
        // Looked up afresh for each key, because an earlier one may have inserted lines or added
        // the section itself.
        const Position at = locate(path, lines, section, key);
        if (at.key) {
            // Keep the key as the file spells it.
            const std::string& old = lines[*at.key];
            // The raw bytes can be searched for '=' because no second byte of a CP932 character
            // has that value.
            lines[*at.key] = text::Trim(std::string_view(old).substr(0, old.find('=')), text::SpacesAndTabs) + "=" + cp932::fromUtf8(value);
        } else if (at.section) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at.sectionEnd), cp932::fromUtf8(key + "=" + value));
        } else {
            // The next key in the list finds this header and goes in below it.
            lines.push_back(cp932::fromUtf8("[" + section + "]"));
            lines.push_back(cp932::fromUtf8(key + "=" + value));
        }
    }
    return writeLines(path, lines);
}

std::string tempFolder()
{
    std::string dir = envOr("TMPDIR", "/tmp");
    // envOr gave a non-empty text here, so back() is valid.
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

std::string tempFileName(const std::string& folder, const std::string& prefix, unsigned unique)
{
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    base += prefix.substr(0, std::min<std::size_t>(3, prefix.size()));
    const auto nameFor = [&base](unsigned number) {
        char hex[8];
        // The mask leaves at most four digits, which fit the buffer with their terminator.
        std::snprintf(hex, sizeof hex, "%X", number & 0xFFFFu);
        return base + hex + ".tmp";
    };
    if (unique != 0)
        return nameFor(unique);
    // Start from a number that differs between processes, then take the first free one.
    const unsigned start = static_cast<unsigned>(::getpid() * 7919u + static_cast<unsigned>(std::time(nullptr)));
    for (unsigned i = 0; i < 0x10000u; ++i) {
        // Wraps round at 16 bits, so the loop meets each number once wherever it starts. Zero is
        // skipped, being the argument that asks for a free number.
        const unsigned number = (start + i) & 0xFFFFu;
        if (number == 0)
            continue;
        const std::string name = nameFor(number);
        // O_EXCL makes the test for a free name and its creation one step, so two processes cannot
        // both get the same file.
        const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Only a taken name is worth another number; another error, such as a missing folder, ends
        // the search at once.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace settings
