/*
 * Reads and writes settings keys, and forms temporary file names, on top of the settings layer.
 * Values are cleaned the same way in both directions: cut at the first NUL, then stripped of
 * trailing blanks. The two name functions share a limit on the folder's length and differ in the
 * number they pass on, which for the uncreated name comes from DayNumber.
 */
#include "shared/common/profile.h"

#include "shared/common/basString2.h"
#include "platform/settings/settings.h"

#include <cmath>

namespace {
constexpr std::size_t ProfileBuffer = 255;
// The old system call refused temporary folders longer than its buffer.
constexpr std::size_t TempPathBuffer = 256;

std::string withoutTrailingBlanks(std::string text)
{
    // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, so everything is
    // erased. Tabs are kept.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}
} // namespace

namespace basPrivateProfile {

std::string ReadProfile(const std::string& section, const std::string& key, const std::string& defaultValue,
                        const std::string& file)
{
    const std::string value = settings::readString(file, section, key, defaultValue, ProfileBuffer);
    // The cut comes first so that blanks standing before the NUL are at the end when they are
    // trimmed.
    return withoutTrailingBlanks(basString2::CutAtNul(value));
}

bool WriteProfile(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& value)
{
    return WriteProfileKeys(file, section, {{key, value}});
}

bool WriteProfileKeys(const std::string& file, const std::string& section, std::vector<settings::KeyValue> keys)
{
    // The list was taken by value, so the caller's texts stay as they were.
    for (settings::KeyValue& k : keys)
        k.value = withoutTrailingBlanks(basString2::CutAtNul(k.value));
    return settings::writeStrings(file, section, keys);
}

} // namespace basPrivateProfile

namespace mdlFunctions {

std::string TempFileName(const std::string& prefix)
{
    const std::string folder = settings::tempFolder();
    return folder.size() > TempPathBuffer ? std::string() : settings::tempFileName(folder, prefix, 0);
}

std::string TempFileNameNoCreate(const std::string& prefix)
{
    const std::string folder = settings::tempFolder();
    const std::int32_t day = DayNumber(std::time(nullptr));
    return folder.size() > TempPathBuffer ? std::string()
                                          : settings::tempFileName(folder, prefix, static_cast<unsigned>(day));
}

std::int32_t DayNumber(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    // Local wall-clock seconds since 1970-01-01, then days since 1899-12-30.
    const double seconds = static_cast<double>(when) + static_cast<double>(local.tm_gmtoff);
    // At noon the sum ends in .5 and goes to the even day under the default rounding mode: 25569.5
    // and 25570.5 both give 25570.
    return static_cast<std::int32_t>(std::nearbyint(seconds / 86400.0 + 25569.0));
}

} // namespace mdlFunctions
