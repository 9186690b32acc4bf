#include "pellock/rules/registration/riverfile.h"

#include "platform/text/cp932.h"
#include "platform/files/files.h"
#include "platform/files/lockkeeping.h"
#include "shared/common/numbers.h"
#include "shared/common/quantities.h"
#include "shared/common/storedvalue.h"
#include "platform/msg/errors.h"
#include "shared/common/filewrite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace riverfile {

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(files::resolve(path), std::ios::binary | std::ios::ate);
    if (!in)
        throw msg::error(msg::ErrFileNotFound, " " + path);
    // Read in one piece: a section file runs to tens of megabytes.
    std::string bytes(std::size_t(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

std::vector<std::string> SplitLines(std::string_view bytes)
{
    // The next CR and the next LF are each searched for only past where the last search
    // ended, so that a section file of tens of megabytes is scanned at the speed of memchr
    // whichever ending its lines have.
    std::vector<std::string> lines;
    if (bytes.empty())
        return lines;
    const std::size_t size = bytes.size();
    auto next = [&](std::size_t from, char c) {
        const void* found = std::memchr(bytes.data() + from, c, size - from);
        return found ? std::size_t(static_cast<const char*>(found) - bytes.data()) : size;
    };
    // Room for every line at once: growing a vector of a hundred thousand lines would copy it
    // into fresh memory over and over.
    std::size_t lineFeeds = 0;
    for (std::size_t lf = next(0, '\n'); lf < size; lf = next(lf + 1, '\n'))
        ++lineFeeds;
    lines.reserve(lineFeeds + 1);
    std::size_t cr = next(0, '\r'), lf = next(0, '\n');
    for (std::size_t at = 0; at < size;) {
        if (cr < at)
            cr = next(at, '\r');
        if (lf < at)
            lf = next(at, '\n');
        const std::size_t stop = std::min(cr, lf);
        lines.emplace_back(bytes.substr(at, stop - at));
        at = stop + (stop == cr && stop + 1 == lf ? 2 : 1);
    }
    return lines;
}

std::vector<std::string> ReadLines(const std::string& path)
{
    const int fd = files::openKeepingLocks(files::resolve(path), false);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd >= 0)
            files::closeKeepingLocks(fd);
        // What cannot be mapped is read the ordinary way, which names the fault.
        return SplitLines(ReadWhole(path));
    }
    const std::size_t size = std::size_t(status.st_size);
    // Its pages mapped in one go rather than one fault at a time as the split reaches them.
    void* bytes = size == 0 ? MAP_FAILED : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    files::closeKeepingLocks(fd);
    if (bytes == MAP_FAILED)
        return SplitLines(ReadWhole(path));
    std::unique_ptr<void, std::function<void(void*)>> mapping(bytes, [size](void* p) { ::munmap(p, size); });
    return SplitLines(std::string_view(static_cast<const char*>(bytes), size));
}

RecordLines WithoutEmptyLines(std::vector<std::string> lines)
{
    RecordLines kept;
    kept.fileLines = long(lines.size());
    kept.lineNos.reserve(lines.size());
    std::size_t to = 0;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        if (lines[at].empty())
            continue;
        kept.lineNos.push_back(long(at) + 1);
        if (to != at)
            lines[to] = std::move(lines[at]);
        ++to;
    }
    lines.resize(to);
    kept.lines = std::move(lines);
    return kept;
}

std::size_t RecordsEnd(const std::vector<std::string>& lines)
{
    std::size_t end = lines.size();
    while (end > 0 && lines[end - 1].find_first_not_of(' ') == std::string::npos)
        --end;
    return end;
}

std::optional<std::string> FieldCutter::text(std::size_t firstColumn, std::size_t width) const
{
    if (line_.size() < firstColumn)
        return std::nullopt;
    return line_.substr(firstColumn - 1, width);
}

std::string FieldCutter::Division() const
{
    auto c = text(1, 1);
    return !c || *c == " " ? "0" : cp932::toUtf8(*c);
}

std::string FieldCutter::RiverName() const
{
    std::string name = cp932::toUtf8(text(2, RiverNameBytes).value_or(""));
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

std::string FieldCutter::Text(std::size_t firstColumn, std::size_t width) const
{
    std::string field = cp932::toUtf8(text(firstColumn, width).value_or(""));
    field.erase(field.find_last_not_of(' ') + 1);
    return field;
}

NumberField FieldCutter::Number(std::size_t firstColumn, std::size_t width) const
{
    return NumberAt(line_, firstColumn, width);
}

NumberField NumberAt(std::string_view line, std::size_t firstColumn, std::size_t width)
{
    if (line.size() < firstColumn)
        return {};
    const std::string_view field = line.substr(firstColumn - 1, width);
    bool blank = true, ascii = true;
    for (char c : field) {
        blank = blank && c == ' ';
        ascii = ascii && (unsigned char)c < 0x80;
    }
    if (blank && field.size() == width)
        return {};
    // Numbers are ASCII; only a field holding other bytes needs decoding.
    auto value = ascii ? numbers::Convert(field) : numbers::Convert(cp932::toUtf8(std::string(field)));
    // Every number of these files goes into a Single or a smaller column: one beyond a
    // Single's range, or one it would hold as 0, cannot be stored, so it is as good as not numeric.
    if (!value || storedvalue::Check(*value, storedvalue::Column::Single) != storedvalue::Fault::None)
        return {false, 0};
    return {true, *value};
}

std::string Real10(float value, const FieldPlace& place)
{
    auto aligned = [](const std::string& text) { return std::string(10 - text.size(), ' ') + text; };
    // Three decimals, or more where the single needs them (a roughness of 0.0345 stays itself).
    std::string text = quantities::layout::TypedText(double(value));
    text.erase(0, text.find_first_not_of(' '));
    if (text.size() > 10) {
        // Wider than the columns: fewer decimals, where they still read back as the value.
        text.clear();
        for (const char* picture : {"#####0.00", "#####0.0", "#####0"}) {
            const std::string shorter = numbers::Format(double(value), picture);
            if (shorter.size() <= 10 && float(std::strtod(shorter.c_str(), nullptr)) == value) {
                text = shorter;
                break;
            }
        }
    }
    // A value written as 0 would come back as a point without it.
    if (!text.empty() && quantities::FieldHolds(double(value), text, 10))
        return aligned(text);
    throw msg::NumberedError(msg::ErrOverflow, place.field + " の値 " + numbers::Text(double(value)) +
                                                " が 10 桁に収まりません。河川 " + place.river + " 距離標 " + place.distance);
}

std::string Int10(long value)
{
    std::string text = std::to_string(value);
    return std::string(text.size() < 10 ? 10 - text.size() : 0, ' ') + text;
}

std::string RiverField(const std::string& name) { return cp932::padRight(name, RiverNameBytes); }

void ReplaceFile(const std::string& path, const std::vector<std::string>& lines)
{
    filewrite::replace(path, [&](std::ostream& out) {
        for (const std::string& line : lines)
            out << cp932::fromUtf8(line) << "\r\n";
    });
}

} // namespace riverfile
