#pragma once
// Settings-file keys and temporary file names, as every desktop program uses them.
#include <cstdint>
#include <ctime>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/settings/settings.h"
#include "shared/common/numbers.h"

// Settings-file (ini) access.
namespace basPrivateProfile {

// The key's value through a 255-byte buffer, cut at its first NUL, trailing blanks removed;
// "" when it yields nothing. A file name without folder lies in the Windows directory.
std::string ReadProfile(const std::string& section, const std::string& key, const std::string& defaultValue,
                        const std::string& file);

// Writes the value's text, cut at its first NUL and without trailing blanks.
[[nodiscard]] bool WriteProfile(const std::string& file, const std::string& section, const std::string& key,
                                const std::string& value);
// Several keys of a section so written, in one replacement of the file: all or none.
[[nodiscard]] bool WriteProfileKeys(const std::string& file, const std::string& section,
                                    std::vector<settings::KeyValue> keys);
// A number is written in its general text form (0.05, 1, -1).
template <class Number>
    requires(std::is_arithmetic_v<Number> && !std::is_same_v<Number, bool>)
[[nodiscard]] bool WriteProfile(const std::string& file, const std::string& section, const std::string& key, Number value)
{
    return WriteProfile(file, section, key, numbers::Text(static_cast<double>(value)));
}

} // namespace basPrivateProfile

// Temporary file names.
namespace mdlFunctions {

// A new empty file with a unique name in the temporary folder, named from the prefix's
// first three characters; "" on failure.
std::string TempFileName(const std::string& prefix);
// The name formed from the prefix and today's day number, not created (the same all day);
// for a target that must not exist yet. "" on failure.
std::string TempFileNameNoCreate(const std::string& prefix);
// The old runtime's whole-day number of a time (days since 1899-12-30, local time,
// rounded to the nearest day, ties to even).
std::int32_t DayNumber(std::time_t when);

} // namespace mdlFunctions

// View settings: the distance pitch chosen in the pitch dialog, 1 at every start.
class clsView {
public:
    std::int16_t KyoriPitch() const { return kyoriPitch_; }
    void KyoriPitch(std::int16_t pitch) { kyoriPitch_ = pitch; }

private:
    std::int16_t kyoriPitch_ = 1;
};
