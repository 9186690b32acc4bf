#pragma once
// Reading the survey results into the converter's work database: the longitudinal file
// by the comma count of each line, and every cross-section file of a directory by its
// item groups (header, points, structure items). Faults of the data are rows of the
// error list; failures of the run are warning boxes.
#include "pellock/rules/convert/convertreport.h"
#include "platform/jet/jet.h"

#include <string>

namespace pellock::convert {

// Fills JLength and JLengthConstruction from the longitudinal file.
void MakeTableJLength(jet::Database& work, const std::string& path, ConvertReport& report);
// Fills JWidth and JWidthCoordSection from the directory's files, in name order; folders
// are passed over. A file that ends before its groups are complete is reported and leaves
// nothing behind; the other files are read all the same.
void MakeTableJWidth(jet::Database& work, const std::string& directory, ConvertReport& report);

} // namespace pellock::convert
