/*
 * Hands out numbered folders from one counter that carries on between calls, so each call begins
 * with the number after the last one tried.
 */
#include "tmpdir.h"

#include "files.h"
#include "messages.h"

#include <filesystem>

namespace mdlZvCommon {

namespace {
std::int32_t counter = 0;
}

void ResetTmpDirCounter()
{
    counter = 0;
}

std::string MakeTmpDir(const std::string& parent, const std::string& prefix, std::int32_t& start, std::int32_t largest)
{
    try {
        start = counter;
        const int digits = int(std::to_string(largest).size());
        for (;;) {
            // The sum is taken in 64 bits because adding 1 to a counter of 2147483647 would
            // overflow 32. With largest 3 and an entry value of 2, the loop tries 3, 0 and 1, then
            // stops at 2.
            counter = std::int32_t((std::int64_t(counter) + 1) % (std::int64_t(largest) + 1));
            if (counter == start) {
                mdlMsgBox::MsgWarning("流下能力計算結果ファイルの待避先ディレクトリを作成できません。");
                return {};
            }
            std::string number = std::to_string(counter);
            number.insert(0, std::size_t(std::max(0, digits - int(number.size()))), '0');
            const std::string candidate = parent + "/" + prefix + number;
            if (files::exists(candidate))
                continue;
            if (!std::filesystem::create_directory(files::resolve(candidate)))
                throw msg::NumberedError(75, "パス名が無効です。 " + candidate);
            return candidate;
        }
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("MakeTmpDir");
        return {};
    }
}

} // namespace mdlZvCommon
