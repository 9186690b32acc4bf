/*
 * Moves the display settings between memory and two settings files, driven by one key table per
 * file. Reading passes each key's text through assign() and falls back to the table's default;
 * writing turns the same rows into text and hands them over in one call. The two tables set
 * different members, so the files can be read in either order. Failures end in a warning box, and
 * the writers also return them.
 */
#include "viewer/rules/settingsfiles.h"

#include "platform/msg/errors.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/common/profile.h"

#include <cmath>
#include <iterator>

namespace viewer {
namespace {

const char* const IniSection = "HyoujiKoumoku";
const char* const PrmSection = "Parameter";
const char* const CrLf = "\r\n";

// One key: an integer or a single member of the settings.
struct Key {
    const char* name;
    const char* defaultValue;
    // Exactly one of the two pointers is set in a row. assign() and writeKeys() test integer and
    // otherwise use single unchecked, so a row with neither would be undefined behaviour.
    std::int16_t PrintAreaValues::*integer = nullptr;
    float PrintAreaValues::*single = nullptr;
};

// A default must itself convert to its row's type, because readKeys() ignores the result when it
// assigns one.
const Key IniKeys[] = {
    {"AutoScale", "1", &PrintAreaValues::gintAutoScale},
    {"RyuuryouMax", "9999", nullptr, &PrintAreaValues::gsngRyuuryouMax},
    {"RyuuryouMin", "0", nullptr, &PrintAreaValues::gsngRyuuryouMin},
    {"KeisanSuii", "1", &PrintAreaValues::gintKeisanSuii},
    {"KeikakuDakaSuii", "1", &PrintAreaValues::gintKeikakuDakaSuii},
    {"SaganGY", "1", &PrintAreaValues::gintSaganGY},
    {"SaganG", "1", &PrintAreaValues::gintSaganG},
    {"UganGY", "1", &PrintAreaValues::gintUganGY},
    {"UganG", "1", &PrintAreaValues::gintUganG},
    {"KasyouDaka", "1", &PrintAreaValues::gintKasyouDaka},
    {"EnergyKoubai", "1", &PrintAreaValues::gintEnergyKoubai},
    {"KonsekiSuii", "1", &PrintAreaValues::gintKonsekiSuii},
    {"Syokusei", "1", &PrintAreaValues::gintSyokusei},
    {"KouzoubutuMeisyou", "1", &PrintAreaValues::gintKouzoubutuMeisyou},
};

const Key PrmKeys[] = {
    {"DistBeginMax", "2000.0", nullptr, &PrintAreaValues::gsngDistBeginMax},
    {"DistBeginMin", "0.0", nullptr, &PrintAreaValues::gsngDistBeginMin},
    {"DistEndMax", "2000.0", nullptr, &PrintAreaValues::gsngDistEndMax},
    {"DistEndMin", "0.0", nullptr, &PrintAreaValues::gsngDistEndMin},
    {"DistBegin", "0.0", nullptr, &PrintAreaValues::gsngDistBegin},
    {"DistEnd", "0.0", nullptr, &PrintAreaValues::gsngDistEnd},
};

// The value as the key's type, nothing when it does not convert (integers round, ties to even).
bool assign(const Key& key, const std::string& text, PrintAreaValues& values)
{
    const auto typed = numbers::Convert(text);
    if (!typed)
        return false;
    const double v = *typed;
    if (key.integer) {
        // With the usual rounding mode 2.5 gives 2 and 3.5 gives 4. The range is tested after
        // rounding, so 32767.4 is taken as 32767 while 32767.5 becomes 32768 and is refused.
        const double whole = std::nearbyint(v);
        if (whole < -32768 || whole > 32767)
            return false;
        values.*key.integer = std::int16_t(whole);
    } else {
        // Tested before narrowing, since a double beyond the float range has no defined
        // conversion; 1e39 is refused.
        if (std::fabs(v) > 3.402823e38)
            return false;
        values.*key.single = float(v);
    }
    return true;
}

template <std::size_t N>
void readKeys(const std::string& path, const char* section, const Key (&keys)[N], DisplaySettings& settings,
              const char* tag)
{
    std::string bad;
    for (const Key& key : keys) {
        std::string text;
        try {
            text = basPrivateProfile::ReadProfile(section, key.name, key.defaultValue, path);
        } catch (const settings::BadText&) {
            // A file that is no text stops its reading: this key and the later ones keep their
            // defaults, and the viewer goes on.
            const msg::TrappedError err = msg::trappedError();
            // key is a reference into the array, so its address starts the walk: a failure at
            // RyuuryouMin leaves AutoScale and RyuuryouMax as they were read and resets the rest.
            for (const Key* rest = &key; rest != std::end(keys); ++rest)
                assign(*rest, rest->defaultValue, settings);
            mdlMsgBox::MsgWarning(std::to_string(err.number) + " " + err.description + CrLf + tag, 0, {});
            return;
        }
        if (assign(key, text, settings))
            continue;
        // A failed assign leaves the member untouched, so the default is set here. The texts
        // gather into one message, such as RyuuryouMax=abc, SaganG=x.
        assign(key, key.defaultValue, settings);
        bad += std::string(bad.empty() ? "" : ", ") + key.name + "=" + text;
    }
    if (!bad.empty())
        mdlMsgBox::MsgWarning("13 型が一致しません。 (" + bad + ")" + tag, 0, {});
}

template <std::size_t N>
bool writeKeys(const std::string& path, const char* section, const Key (&keys)[N], const DisplaySettings& settings)
{
    // Before :: only namespaces and types are looked up, so this settings is the namespace and not
    // the parameter.
    std::vector<settings::KeyValue> values;
    for (const Key& key : keys)
        values.push_back({key.name, key.integer ? std::to_string(settings.*key.integer)
                                                : numbers::SingleText(settings.*key.single)});
    return basPrivateProfile::WriteProfileKeys(path, section, std::move(values));
}

} // namespace

void ReadIni(const std::string& iniPath, DisplaySettings& settings)
{
    readKeys(iniPath, IniSection, IniKeys, settings, "clsSimulator.Ini_Read");
}

void ReadParam(const std::string& prmPath, DisplaySettings& settings)
{
    readKeys(prmPath, PrmSection, PrmKeys, settings, "clsSimulator.Param_Read");
}

bool WriteIni(const std::string& iniPath, const DisplaySettings& settings)
{
    try {
        if (writeKeys(iniPath, IniSection, IniKeys, settings))
            return true;
        mdlMsgBox::MsgWarning("clsSimulator.Ini_Write", 0, {});
    } catch (const settings::BadText&) {
        // A file that is no text is left as it is, and the box says why.
        mdlMsgBox::MsgWarning("clsSimulator.Ini_Write");
    }
    return false;
}

bool WriteParam(const std::string& prmPath, const DisplaySettings& settings)
{
    // Prepared for a write that just returns false; a BadText replaces it with its own number and
    // text, and both reach the one box below.
    msg::TrappedError err{msg::ErrPathFileAccess, std::string(msg::errorText(msg::ErrPathFileAccess)) + " " + prmPath};
    try {
        if (writeKeys(prmPath, PrmSection, PrmKeys, settings))
            return true;
    } catch (const settings::BadText&) {
        err = msg::trappedError();
    }
    mdlMsgBox::MsgWarning(std::to_string(err.number) + " " + err.description + CrLf + "clsSimulator.Param_Write", 0, {});
    return false;
}

} // namespace viewer
