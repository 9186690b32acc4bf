/*
 * Gathers an engine file's lines in memory and puts them on the disk in one go at close(), where a
 * failed write becomes one of two numbered errors.
 */
#include "valmora/calc/document/runfile.h"

#include "platform/files/replace.h"
#include "platform/msg/errors.h"
#include "platform/msg/trapped.h"
#include "platform/text/cp932.h"

#include <cerrno>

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
    // Saved at once, since later calls may overwrite errno before the message is built.
    const int err = errno;
    if (written == files::Replaced::NotCreated)
        throw msg::NumberedError(msg::ErrPathFileAccess, files::notWrittenText(path_, err));
    if (written != files::Replaced::Done)
        throw msg::NumberedError(msg::ErrDeviceIO, files::notWrittenText(path_, err));
}

} // namespace runfile
