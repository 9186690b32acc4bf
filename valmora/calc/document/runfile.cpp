#include "valmora/calc/document/runfile.h"

#include "platform/msg/errors.h"
#include "platform/text/cp932.h"

namespace runfile {

TextFile::TextFile(const std::string& path) : path_(path), out_(path, std::ios::binary | std::ios::trunc)
{
    if (!out_)
        throw msg::error(msg::ErrPathFileAccess, " " + path);
}

TextFile& TextFile::line(const std::string& utf8)
{
    out_ << cp932::fromUtf8(utf8) << "\r\n";
    return *this;
}

void TextFile::close()
{
    out_.close();
    if (!out_)
        throw msg::error(msg::ErrDeviceIO, " " + path_);
}

} // namespace runfile
