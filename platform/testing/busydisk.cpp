#include "platform/testing/busydisk.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

const std::uint64_t kChunk = 8u << 20;
const std::uint64_t kFileBytes = std::uint64_t(2) << 30; // then a new file: the disk fills no further than three

} // namespace

std::uint64_t BusyDisk::unwritten()
{
    std::ifstream meminfo("/proc/meminfo");
    std::uint64_t total = 0;
    for (std::string line; std::getline(meminfo, line);) {
        std::istringstream fields(line);
        std::string name;
        std::uint64_t kb = 0;
        fields >> name >> kb;
        if (name == "Dirty:" || name == "Writeback:")
            total += kb * 1024;
    }
    return total;
}

BusyDisk::BusyDisk(const std::string& folder, std::uint64_t behind) : folder_(folder), behind_(behind)
{
    thread_ = std::thread([this] { write(); });
}

BusyDisk::~BusyDisk()
{
    stop_ = true;
    thread_.join();
}

std::uint64_t BusyDisk::settle() const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (unwritten() < behind_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return unwritten();
}

void BusyDisk::write()
{
    const std::vector<char> chunk(kChunk, 'x');
    std::deque<std::string> made;
    int fd = -1;
    std::uint64_t written = kFileBytes;
    int files = 0;
    while (!stop_) {
        // A little over the mark, so that the queue stays above it as the disk drains it.
        if (unwritten() > behind_ + behind_ / 4) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        if (written >= kFileBytes) {
            if (fd >= 0)
                ::close(fd);
            made.push_back(folder_ + "/busy-disk-" + std::to_string(::getpid()) + "-" + std::to_string(files++) + ".bin");
            fd = ::open(made.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            written = 0;
            if (made.size() > 3) {
                std::remove(made.front().c_str()); // written long since
                made.pop_front();
            }
        }
        if (fd < 0 || ::write(fd, chunk.data(), chunk.size()) != ssize_t(chunk.size()))
            break; // a disk that takes no more is as busy as it gets
        written += kChunk;
    }
    if (fd >= 0)
        ::close(fd);
    for (const std::string& name : made)
        std::remove(name.c_str());
}

} // namespace testsupport
