#pragma once
// The desktop programs' file writes that replace a file, with the numbered errors their
// handlers report.
#include <functional>
#include <iosfwd>
#include <string>

namespace files {
class BatchedFlushes;
}

namespace filewrite {

// Writes the file through files::replaceFile: whole or not at all, the old file kept on
// failure. Throws error 75 when the file cannot be made or put in place, 57 when writing
// fails, with the text naming `path` and the cause; an exception of the writer passes through.
// Handed an action's `batch`, what the batch takes to the disk later is left to it.
void replace(const std::string& path, const std::function<void(std::ostream&)>& writer);
void replace(const std::string& path, const std::function<void(std::ostream&)>& writer, files::BatchedFlushes& batch);

} // namespace filewrite
