#include "platform/lzh/lzh.h"

#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "platform/text/cp932.h"
#include "platform/lzh/lh5.h"

#include <lhasa.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace lzh {
namespace {

// ---- writing -------------------------------------------------------------------------

void Put16(std::string& s, unsigned v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& s, std::uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

void PutExtension(std::string& s, unsigned char type, const std::string& data)
{
    s.push_back(static_cast<char>(type));
    s += data;
    Put16(s, 0); // size of the next extension, patched by the next one
}

// A level-2 header: the base fields, then extensions (header CRC, file name, folder
// name with 0xFF after each folder), each announcing the size of the next.
std::string Header(const std::string& method, std::uint32_t packed, std::uint32_t size, std::uint32_t mtime,
                   std::uint16_t crc, const std::string& folderCp932, const std::string& nameCp932)
{
    std::string h;
    Put16(h, 0); // whole header size, patched below
    h += method;
    Put32(h, packed);
    Put32(h, size);
    Put32(h, mtime);
    h.push_back(method == "-lhd-" ? 0x10 : 0x20); // attribute: folder or archive
    h.push_back(2);                                 // level
    Put16(h, crc);
    h.push_back('U');
    std::size_t sizeAt = h.size();
    Put16(h, 0);

    std::size_t crcAt = 0;
    auto add = [&](unsigned char type, const std::string& data) {
        unsigned extSize = static_cast<unsigned>(1 + data.size() + 2);
        h[sizeAt] = static_cast<char>(extSize & 0xFF);
        h[sizeAt + 1] = static_cast<char>(extSize >> 8);
        PutExtension(h, type, data);
        sizeAt = h.size() - 2;
    };
    crcAt = h.size() + 1;
    add(0x00, std::string(2, '\0'));
    add(0x01, nameCp932);
    if (!folderCp932.empty()) add(0x02, folderCp932);

    // A header whose size ends in a zero byte would read as the end mark.
    if ((h.size() & 0xFF) == 0) h.push_back('\0');
    h[0] = static_cast<char>(h.size() & 0xFF);
    h[1] = static_cast<char>((h.size() >> 8) & 0xFF);
    std::uint16_t headerCrc = detail::Crc16(h);
    h[crcAt] = static_cast<char>(headerCrc & 0xFF);
    h[crcAt + 1] = static_cast<char>(headerCrc >> 8);
    return h;
}

std::uint32_t ModifiedTime(const fs::path& p)
{
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return static_cast<std::uint32_t>(st.st_mtime);
}

std::string ReadWhole(const fs::path& p)
{
    std::string data;
    if (!files::readWhole(p.string(), data)) throw Error(files::notReadText(p.string(), errno));
    return data;
}

// Folder names of a relative path in CP932, each followed by 0xFF.
std::string FolderField(const fs::path& relativeFolder)
{
    std::string out;
    for (const auto& part : relativeFolder) {
        out += cp932::fromUtf8(part.string());
        out.push_back(static_cast<char>(0xFF));
    }
    return out;
}

class ArchiveWriter {
public:
    // `archive`, and the temporary file it is written to beside it, are never taken in.
    ArchiveWriter(std::ostream& out, fs::path archive) : out_(out), archive_(std::move(archive)) {}

    void AddFolder(const fs::path& root, const fs::path& relative)
    {
        std::error_code ec;
        std::vector<fs::directory_entry> entries;
        for (const auto& e : fs::directory_iterator(root / relative, ec)) entries.push_back(e);
        if (ec) throw Error("フォルダを読めません: " + (root / relative).string());
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
        for (const auto& e : entries) {
            fs::path rel = relative / e.path().filename();
            auto status = e.symlink_status(ec);
            if (ec || fs::is_symlink(status)) continue; // a link could lead outside the case
            if (fs::is_directory(status)) {
                std::string h = Header("-lhd-", 0, 0, ModifiedTime(e.path()), 0, FolderField(rel), "");
                out_.write(h.data(), static_cast<std::streamsize>(h.size()));
                AddFolder(root, rel);
            } else if (fs::is_regular_file(status) && !Skipped(e.path())) {
                AddFile(e.path(), rel);
            }
        }
    }

private:
    bool Skipped(const fs::path& p) const
    {
        // A temporary file (the archive's own, or one a kill left) is no one's data.
        std::error_code ec;
        return files::isReplacing(p.filename().string()) || fs::equivalent(p, archive_, ec);
    }

    void AddFile(const fs::path& file, const fs::path& relative)
    {
        std::string data = ReadWhole(file);
        if (data.size() > 0xFFFFFFFFull) throw Error("ファイルが大きすぎます: " + file.string());
        std::uint16_t crc = detail::Crc16(data);
        std::string packed = detail::EncodeLh5(data);
        bool stored = packed.size() >= data.size();
        const std::string& body = stored ? data : packed;
        std::string h = Header(stored ? "-lh0-" : "-lh5-", static_cast<std::uint32_t>(body.size()),
                               static_cast<std::uint32_t>(data.size()), ModifiedTime(file), crc,
                               FolderField(relative.parent_path()), cp932::fromUtf8(relative.filename().string()));
        out_.write(h.data(), static_cast<std::streamsize>(h.size()));
        out_.write(body.data(), static_cast<std::streamsize>(body.size()));
    }

    std::ostream& out_;
    fs::path archive_;
};

// ---- reading -------------------------------------------------------------------------

struct Reader {
    LHAInputStream* stream = nullptr;
    LHAReader* reader = nullptr;
    std::string archive;

    explicit Reader(const std::string& path) : archive(path)
    {
        stream = lha_input_stream_from(const_cast<char*>(path.c_str()));
        if (!stream) throw Error("アーカイブを開けません: " + path);
        reader = lha_reader_new(stream);
        if (!reader) {
            lha_input_stream_free(stream);
            throw Error("アーカイブを開けません: " + path);
        }
        lha_reader_set_dir_policy(reader, LHA_READER_DIR_PLAIN);
    }
    ~Reader()
    {
        lha_reader_free(reader);
        lha_input_stream_free(stream);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
};

// The names a header stores, as written: liblhasa quietly drops ".." and leading "/" from
// the names it returns, and an archive that tries those is refused whole rather than
// extracted somewhere else than its maker meant.
std::vector<std::string> StoredNames(const LHAFileHeader& h)
{
    std::vector<std::string> names;
    const unsigned char* raw = h.raw_data;
    const std::size_t len = h.raw_data_len;
    if (!raw) return names;
    std::size_t ext = 0; // offset of the first extension's size field
    if (h.header_level <= 1 && len > 22) {
        std::size_t n = raw[21];
        if (22 + n <= len) names.emplace_back(reinterpret_cast<const char*>(raw + 22), n);
        ext = h.header_level == 1 ? 22 + n + 3 : 0;
    } else if (h.header_level == 2) {
        ext = 24;
    }
    while (ext && ext + 2 <= len) {
        std::size_t size = raw[ext] | (raw[ext + 1] << 8);
        std::size_t at = ext + 2;
        if (size < 3 || at + size - 2 > len) break;
        unsigned char type = raw[at];
        if (type == 0x01 || type == 0x02)
            names.emplace_back(reinterpret_cast<const char*>(raw + at + 1), size - 3);
        ext = at + size - 2;
    }
    return names;
}

bool UnsafeName(std::string name)
{
    for (auto& c : name)
        if (c == '\xFF') c = '/';
    std::string text = cp932::toUtf8(name); // a trail byte 0x5C is no separator
    for (auto& c : text)
        if (c == '\\') c = '/';
    if (text.empty()) return false;
    if (text.front() == '/' || (text.size() > 1 && text[1] == ':')) return true;
    if (text.find('|') != std::string::npos) return true; // the symbolic-link notation
    std::size_t from = 0;
    for (;;) {
        std::size_t to = text.find('/', from);
        if (text.substr(from, to - from) == "..") return true;
        if (to == std::string::npos) return false;
        from = to + 1;
    }
}

// The entry's name in UTF-8, refused when it could lead outside the target folder.
Entry Describe(const LHAFileHeader& h, const std::string& archive)
{
    Entry e;
    std::string raw = std::string(h.path ? h.path : "") + (h.filename ? h.filename : "");
    e.path = cp932::toUtf8(raw);
    while (!e.path.empty() && e.path.back() == '/') e.path.pop_back();
    e.method.assign(h.compress_method, strnlen(h.compress_method, sizeof h.compress_method));
    e.directory = e.method == LHA_COMPRESS_TYPE_DIR;
    e.size = h.length;
    e.packed = h.compressed_length;
    auto refuse = [&](const std::string& why) { throw Error(archive + ": " + why + ": " + e.path); };
    if (h.symlink_target || e.method == "-lhl-") refuse("リンクは展開できません");
    for (const auto& name : StoredNames(h))
        if (UnsafeName(name)) refuse("展開先フォルダの外を指す名前です");
    if (e.path.empty()) refuse("名前のないエントリがあります");
    if (e.path.front() == '/') refuse("展開先フォルダの外を指す名前です");
    for (const auto& part : fs::path(e.path))
        if (part == "..") refuse("展開先フォルダの外を指す名前です");
    return e;
}

// The reader stops quietly at a header it cannot read, so a cut-off archive would list as
// a shorter one. Level-2 headers give their full size: what follows the last entry must
// be the end mark alone.
std::vector<Entry> ListOpen(Reader& r)
{
    std::vector<Entry> entries;
    std::uint64_t used = 0;
    bool allLevel2 = true;
    while (LHAFileHeader* h = lha_reader_next_file(r.reader)) {
        entries.push_back(Describe(*h, r.archive));
        used += h->raw_data_len + h->compressed_length;
        allLevel2 = allLevel2 && h->header_level == 2;
    }
    std::error_code ec;
    std::uint64_t size = fs::file_size(r.archive, ec);
    if (ec || entries.empty() || (allLevel2 && size != used && size != used + 1))
        throw Error(r.archive + ": アーカイブが壊れているか途中で終わっています");
    return entries;
}

// Makes the folders of `relative` below `root`, refusing any that is a link.
fs::path SafeFolder(const fs::path& root, const fs::path& relative, const std::string& archive)
{
    fs::path at = root;
    for (const auto& part : relative) {
        if (part == "." || part.empty()) continue;
        at /= part;
        std::error_code ec;
        auto st = fs::symlink_status(at, ec);
        if (fs::is_symlink(st)) throw Error(archive + ": リンクを通しては書けません: " + at.string());
        // A path the system refuses (too long, too deep) is the archive's fault, said as such.
        std::error_code made;
        if (!fs::exists(st) && !fs::create_directory(at, made) && !fs::is_directory(at, ec))
            throw Error(archive + ": フォルダを作れません: " + at.string() + " " +
                        files::causeText(at.string(), made ? made.value() : ec.value()));
        if (!fs::exists(st))
            files::changed(files::Change::Made, at.string());
        if (!fs::is_directory(fs::symlink_status(at, ec))) throw Error(archive + ": フォルダではありません: " + at.string());
    }
    return at;
}

void ExtractFile(Reader& r, const Entry& e, const fs::path& root, std::uint16_t expectedCrc)
{
    fs::path rel(e.path);
    fs::path target = SafeFolder(root, rel.parent_path(), r.archive) / rel.filename();
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) throw Error(files::notWrittenText(target.string(), errno));
    std::uint16_t crc = 0;
    std::uint64_t total = 0;
    std::vector<char> buffer(64 * 1024);
    bool written = true;
    int cause = 0;
    for (;;) {
        std::size_t n = lha_reader_read(r.reader, buffer.data(), buffer.size());
        if (n == 0) break;
        crc = detail::Crc16(std::string_view(buffer.data(), n), crc);
        total += n;
        for (std::size_t off = 0; off < n && written;) {
            ssize_t w = ::write(fd, buffer.data() + off, n - off);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                cause = w < 0 ? errno : ENOSPC;
                written = false;
            } else {
                off += static_cast<std::size_t>(w);
            }
        }
    }
    if (::close(fd) != 0 && written) {
        cause = errno;
        written = false;
    }
    if (!written) throw Error(files::notWrittenText(target.string(), cause));
    files::changed(files::Change::Written, target.string());
    if (total != e.size || crc != expectedCrc) throw Error(r.archive + ": データが壊れています: " + e.path);
}

} // namespace

std::vector<Entry> List(const std::string& archive)
{
    Reader r(archive);
    return ListOpen(r);
}

void Archive(const std::string& archive, const std::string& folder)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw Error("フォルダがありません: " + folder);
    const fs::path target = fs::absolute(archive, ec);
    const files::Replaced written = files::replaceFile(target.string(), [&](std::ostream& out) {
        ArchiveWriter writer(out, target);
        writer.AddFolder(folder, {});
        out.put('\0'); // end of the archive
    });
    if (written != files::Replaced::Done) throw Error(files::notWrittenText(archive, errno));
}

void Extract(const std::string& archive, const std::string& folder)
{
    std::vector<Entry> entries = List(archive); // every name is checked before anything is written
    // The folders this makes: their names are new in the folders above them.
    std::vector<std::string> made;
    std::error_code ec;
    fs::path at = fs::absolute(folder, ec).lexically_normal();
    if (!at.has_filename()) at = at.parent_path(); // a trailing slash
    for (; at.has_relative_path() && !fs::exists(fs::symlink_status(at, ec)); at = at.parent_path())
        made.push_back(at.string());
    if (!files::makeDirectories(folder)) {
        const int cause = errno;
        throw Error("フォルダを作れません: " + folder + " " + files::causeText(folder, cause));
    }
    Reader r(archive);
    std::size_t index = 0;
    while (LHAFileHeader* h = lha_reader_next_file(r.reader)) {
        if (index >= entries.size()) throw Error(archive + ": アーカイブが読み直せません");
        const Entry& e = entries[index++];
        if (e.directory)
            SafeFolder(folder, e.path, archive);
        else
            ExtractFile(r, e, folder, h->crc);
    }
    if (index != entries.size()) throw Error(archive + ": アーカイブが途中で終わっています");
    // Written in place: on the disk, names and bytes, before anyone relies on them.
    if (!files::flushTree(folder)) throw Error(files::notWrittenText(folder, errno));
    for (const std::string& name : made)
        if (!files::flushNameOf(name)) throw Error(files::notWrittenText(fs::path(name).parent_path().string(), errno));
}

bool Archiver::SetBackGroundMode(int mode)
{
    backGround_ = mode;
    return true;
}

bool Archiver::SetCursorMode(int mode)
{
    cursor_ = mode;
    return true;
}

namespace {
template <typename Work>
int RunCommand(bool& running, std::string& output, Work work)
{
    running = true;
    output.clear();
    int result = 0;
    try {
        work();
    } catch (const std::exception& e) {
        output = e.what();
        result = 1;
    }
    running = false;
    return result;
}
} // namespace

int Archiver::Archive(const std::string& archive, const std::string& folder, std::string& output)
{
    return RunCommand(running_, output, [&] { lzh::Archive(archive, folder); });
}

int Archiver::Extract(const std::string& archive, const std::string& folder, std::string& output)
{
    return RunCommand(running_, output, [&] { lzh::Extract(archive, folder); });
}

} // namespace lzh
