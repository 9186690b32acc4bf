#pragma once
// The finishing of a commit over several databases that a kill cut short, asked for by a
// program that has not opened the file (an open or a read of the file finishes it as well).
#include <string>

namespace jet {

// Finishes the commit over several databases that `file` took part in, when a kill cut it
// short, as an open of the file does, without opening it. Nothing while another program (or a
// connection of this one) holds the file: a commit of it may still be under way, and whoever
// holds it finishes one that was cut short as it reads the file.
void finishCommitCutShort(const std::string& file);

} // namespace jet
