#include "valmora/calc/document/runfile.h"

#include "platform/files/replace.h"
#include "platform/msg/errors.h"
#include "platform/text/cp932.h"

namespace runfile {

TextFile::TextFile(const std::string& path) : path_(path) {}

TextFile& TextFile::line(const std::string& utf8)
{
    out_ << cp932::fromUtf8(utf8) << "\r\n";
    return *this;
}

void TextFile::close()
{
    const files::Replaced written = files::writeWhole(path_, [&](std::ostream& out) { out << out_.view(); });
    if (written == files::Replaced::NotCreated)
        throw msg::error(msg::ErrPathFileAccess, " " + path_);
    if (written != files::Replaced::Done)
        throw msg::error(msg::ErrDeviceIO, " " + path_);
}

} // namespace runfile
