#pragma once
// Settings files (davidaz.ini, the viewer's files) with the behaviour of the Windows
// profile functions, which the programs and the files they share rely on: sections and
// keys found without regard to case, the default when a key is absent, values trimmed
// and unquoted, every other line of the file kept on write, CP932 text with CR LF.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace settings {

// Home of the settings files named without a folder: $VALMORA_WINDIR, else
// $XDG_CONFIG_HOME/valmora, else ~/.config/valmora.
std::string windowsDirectory();

// The file a profile call means: a name without folder lies in windowsDirectory();
// existing names are found without regard to case.
std::string profilePath(const std::string& file);

// A settings file holding bytes that are no CP932 text: what names file, line and column.
class BadText : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No limit on the value's length.
constexpr std::size_t Unbuffered = 0;

// The value of the key (UTF-8), or `defaultValue` when the file, section or key is absent.
// With a buffer size the result is cut to size - 1 CP932 bytes, as a fixed buffer did
// (never half a character). Throws BadText when a line of the file is no CP932 text.
std::string readString(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& defaultValue, std::size_t bufferBytes = Unbuffered);

// Sets the key, adding the section and key when absent; creates the file. The file is
// replaced atomically. False when it cannot be written (its folder missing, say); throws
// BadText, leaving the file as it is, when a line of it is no CP932 text.
[[nodiscard]] bool writeString(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& value);
struct KeyValue {
    std::string key;
    std::string value;
};
// writeString for several keys of a section, in one replacement of the file: all or none.
[[nodiscard]] bool writeStrings(const std::string& file, const std::string& section, const std::vector<KeyValue>& keys);

// The temporary folder: $TMPDIR when set, else /tmp; ends in "/".
std::string tempFolder();

// A temporary file name in `folder`: the first three characters of the prefix, a number in
// hexadecimal and ".tmp". With unique 0 a number not yet taken is chosen and the empty file
// is created; otherwise the low 16 bits of `unique` form the name and nothing is created.
// "" when no file could be created.
std::string tempFileName(const std::string& folder, const std::string& prefix, unsigned unique);

} // namespace settings
