#pragma once
// Mendrel's run without widgets: the export argument file, the case database opened for
// reading only, and the planned and present section files written whole or not at all.
// Every message goes through the message service; the run's result is the exit status.
#include "platform/jet/jet.h"
#include "shared/store/sectionkind.h"

#include <optional>
#include <string>

namespace mendrel {

// The title of every box, the closing one included: the program's name.
inline constexpr const char* kProgramName = "Mendrel";

class MendrelExport {
public:
    explicit MendrelExport(std::string argumentFile) : argumentFile_(std::move(argumentFile)) {}

    // Line `n` (1 the output folder, 2 the case database) of the argument file, trimmed of
    // surrounding blanks so that a path may hold a blank; none when the file cannot be read
    // or the line is missing, empty or holds a NUL.
    std::optional<std::string> ReadExportArguments(int n) const;

    // The whole run: 0 when both files were written and the closing box was shown; else a
    // box names what failed, the result is 1 and nothing is written. The database is
    // opened for reading only.
    [[nodiscard]] int Run();

private:
    // The files' bytes are made first and the files replaced only when both were made,
    // so that a failed run leaves the folder as it was.
    std::optional<std::string> WritePlanSections(jet::Database& db, const std::string& folder);
    std::optional<std::string> WriteCurrentSections(jet::Database& db, const std::string& folder);
    std::optional<std::string> sectionBytes(jet::Database& db, const std::string& path, SectionKind kind);
    int fail(const std::string& what, const std::string& detail);

    std::string argumentFile_;
};

} // namespace mendrel
