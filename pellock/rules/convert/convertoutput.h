#pragma once
// The converted river data files: the present and plan section files and the structure
// file, written from the work tables in the layouts the Read menu loads. A file is
// written whole or not at all: a value that does not fit its columns or a survey date
// that is not a date is an error row, and then the file is not written.
#include "pellock/rules/convert/convertreport.h"
#include "platform/jet/jet.h"
#include "shared/store/sectionkind.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pellock::convert {

// The conversion parameters; no control sets them, so the defaults hold.
struct clsJacicConvert {
    float CrossSectionCoordSodoKeisu = 0;                // roughness of every section point
    float ConstructionKyokaykuKoryokuKeisu = 1.0F;       // drag coefficient of a pier
    float ConstructionSensuiKyoKyokyakuKoryokuKeisu = 1.0F; // pier drag coefficient of a submerged bridge
    float ConstructionSensuiKyoKetaKoryokuKeisu = 1.0F;  // girder drag coefficient of a submerged bridge
};

// What every record line 1 of the outputs starts with.
struct OutputRiver {
    std::int16_t division = 0; // 0 main river, 1 tributary
    std::string name;          // single-byte, 1 to 19 characters
};

void OutputCrossSection(jet::Database& work, const std::string& path, SectionKind kind, const OutputRiver& river,
                        const clsJacicConvert& parameters, ConvertReport& report);
void OutputConstruction(jet::Database& work, const std::string& path, const OutputRiver& river,
                        const clsJacicConvert& parameters, ConvertReport& report);

// The fiscal year of a survey date yyyymmdd (a date before 1 April counts to the year
// before); nothing when the text is not such a date.
std::optional<int> FiscalYear(const std::string& yyyymmdd);

} // namespace pellock::convert
