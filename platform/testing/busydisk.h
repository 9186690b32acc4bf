#pragma once
// Another program writing a large file to the same disk, for the benchmarks' busy round: a
// copy of a survey set or a backup that keeps the disk's write-back queue long while an
// action runs, so that an action that waits for more than its own writes shows it.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace testsupport {

class BusyDisk {
public:
    // Writes files in `folder` until at least `behind` bytes wait to be written to the
    // disk, and keeps them so until it is gone; it removes its files then.
    explicit BusyDisk(const std::string& folder, std::uint64_t behind = std::uint64_t(1) << 30);
    ~BusyDisk();
    BusyDisk(const BusyDisk&) = delete;
    BusyDisk& operator=(const BusyDisk&) = delete;
    // Waits until the queue is back at `behind` (another program's sync may have emptied it;
    // at most half a minute), and returns the bytes waiting: for each action timed beside it.
    std::uint64_t settle() const;
    // The bytes the system has not yet written to its disks.
    static std::uint64_t unwritten();

private:
    void write();

    std::string folder_;
    std::uint64_t behind_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace testsupport
