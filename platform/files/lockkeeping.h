#pragma once
// Descriptors of files this process may hold record locks on. Closing any descriptor of a file
// drops every record lock the process holds on it, those of the databases' connections
// included; so while another descriptor of the file from here is open, one given back is kept
// as a spare of the file (its own locks given up) and handed out again, and the last one given
// back closes them all.
#include <string>

namespace files {

// A descriptor of the file `name` (resolved already), for reading, and for writing too when
// `writable`; -1 with errno set when the file cannot be opened.
[[nodiscard]] int openKeepingLocks(const std::string& name, bool writable);
// Gives back a descriptor of openKeepingLocks, with its own flock and open-file-description locks.
void closeKeepingLocks(int fd);

// One such descriptor for a scope.
class LockKeepingFile {
public:
    LockKeepingFile() = default;
    LockKeepingFile(const std::string& name, bool writable) : fd_(openKeepingLocks(name, writable)) {}
    LockKeepingFile(LockKeepingFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    LockKeepingFile& operator=(LockKeepingFile&& other) noexcept;
    LockKeepingFile(const LockKeepingFile&) = delete;
    LockKeepingFile& operator=(const LockKeepingFile&) = delete;
    ~LockKeepingFile() { close(); }

    int fd() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void close();

private:
    int fd_ = -1;
};

} // namespace files
