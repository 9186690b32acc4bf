#pragma once
// Every message and stop text of the section table builder (its boxes are shared with the
// section reader of the plot work file engine).
#include <string>
#include <vector>

namespace sect::msg {

using Lines = std::vector<std::string>;

// Box header of every error box.
extern const char* const kHeader; // " RUVANE.EXE のエラー情報"

Lines sectionLimit();                                            // more than 1501 sections
Lines compressionNote(const std::string& km, int raw, int kept);
Lines pointLimit(const std::string& river, const std::string& km, int kept);
Lines intervalNotice(const std::string& river, const std::string& km, float interval);
Lines treeGroupLimit();                                          // more than 1000 tree groups
Lines missingRoughness(const std::string& river, const std::string& km);
Lines stripLimit(const std::string& km, int strips);
std::string badStripRoughness(const std::string& km, int strip);
std::string cross1Log();
std::string cross1Console(int count);
std::string progress(const std::string& river, const std::string& firstKm, const std::string& lastKm);
std::string noSectionForCalc(const std::string& river, float km);
// No calculation section ends where the row of the network work file at `line` joins.
std::string noCalcEndingAt(const std::string& river, float km, const std::string& file, int line);
// A mouth's start level of 0.000 where its section's lowest point stands at or above it.
std::string mouthLevelNotEntered(const std::string& river, const std::string& km, double lowest);
// A pile coordinate read at `where` so large that the square of the pile distance overflows.
std::string pileOverflow(const std::string& where, const std::string& field);
// A value of a section too wide for its field of a work file (`overflow`, naming the work
// file): the section's input, the section file `input` at `line` (0 for a section interpolated
// between its sections), with its river and distance mark.
std::string sectionOverflow(const std::string& input, int line, const std::string& river, const std::string& km,
                            const std::string& overflow);
// Limits the input could pass unchecked: a box naming the limit and the object.
Lines limitBox(const std::string& what);

} // namespace sect::msg
