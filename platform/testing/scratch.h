#pragma once
// What every test program shares, without Qt: scratch folders of their own, whole-file
// reads for comparison and a PATH of their own.
#include <filesystem>
#include <string>

namespace testsupport {

// A new empty folder below the temporary folder, unique to this process and this object
// (two builds testing at once never share one); removed with everything in it on
// destruction unless kept or VALMORA_KEEP_SCRATCH is set.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix = "valmora");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
    std::string str() const { return path_.string(); }
    // Leaves the folder in place when this object goes, for a failure to be looked into.
    void keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    bool kept_ = false;
};

// PATH for the life of the object, where programs are looked up; the previous PATH is put
// back when it goes.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& path);
    ~ScopedPath();
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

    // The build's programs (VALMORA_BIN_DIR) ahead of the current PATH.
    static std::string BuildProgramsFirst();

private:
    std::string saved_;
};

// A disk that fills up, for the life of the object: a write of this process that would make
// a file larger than `bytes` stops there (the part that fits is written, the rest fails
// as on a full disk). The previous limit is put back when it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long savedCurrent_ = 0;
    void (*savedSignal_)(int) = nullptr;
};

// Where a test saves a picture for a person to look at: `name` in the folder that
// VALMORA_TEST_PICTURES names, else in "valmora-pictures" below the temporary folder (made
// when missing). Tests write nothing into their working folder, which may be the sources.
std::string PictureFile(const std::string& name);

// A folder nobody may write into, for the life of the object: by its mode for a user, and
// for the superuser, whom modes do not stop, by a read-only bind mount of the folder over
// itself in a mount namespace of this process's own. made() is false when neither works.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::filesystem::path& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool made() const { return made_; }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    bool made_ = false;
};

// The file's bytes, "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Writes the bytes as they are (no line-end translation), making the folders on the way.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace testsupport
