#pragma once
// The copy of the work database that a case open keeps until the open has succeeded, so a
// failed open puts the previous work back. Private to the user and beside work.MDB under
// a name of its own; what a killed open left is removed at the next start.
#include <string>

namespace workcopy {

// Copies the work database (closed) into a new private file; throws a numbered error
// naming the file when it cannot.
std::string Keep(const std::string& workPath);
// Removes the copies of opens that a kill interrupted. Only at start-up, under the
// data root's instance lock, when no open of this program is running.
void sweepLeftovers(const std::string& workPath);

} // namespace workcopy
