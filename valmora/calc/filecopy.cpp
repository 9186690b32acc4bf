#include "filecopy.h"

#include "errors.h"
#include "files.h"
#include "filewrite.h"
#include "zvcommon.h"

#include <fstream>

namespace filecopy {

void copyOver(const std::string& from, const std::string& to)
{
    const std::string source = files::resolve(from);
    if (!mdlZvCommon::FileExists(source))
        throw msg::error(msg::ErrFileNotFound, " " + from);
    filewrite::replace(to, [&](std::ostream& out) {
        std::ifstream in(source, std::ios::binary);
        if (!in)
            throw msg::error(msg::ErrFileNotFound, " " + from);
        // Inserting an empty file would mark the copy as failed.
        if (in.peek() != std::ifstream::traits_type::eof())
            out << in.rdbuf();
    });
}

} // namespace filecopy
