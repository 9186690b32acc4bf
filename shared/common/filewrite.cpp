/*
 * Turns the result of files::replaceFile into an exception, so callers need no status check: both
 * overloads pass it straight to raiseUnless, which returns only for Done.
 */
#include "shared/common/filewrite.h"

#include "platform/msg/errors.h"
#include "platform/files/replace.h"

#include <cerrno>

namespace filewrite {

namespace {

// Raises the numbered error of a replacement that failed.
void raiseUnless(files::Replaced replaced, const std::string& path)
{
    // The texts take their cause from errno as replaceFile left it, so nothing that may change
    // errno can come before them.
    switch (replaced) {
    case files::Replaced::Done:
        return;
    case files::Replaced::NotWritten:
        throw msg::NumberedError(msg::ErrDeviceIO, files::notWrittenText(path, errno));
    case files::Replaced::NotCreated:
    case files::Replaced::NotRenamed:
        break;
    }
    throw msg::NumberedError(msg::ErrPathFileAccess, files::notWrittenText(path, errno));
}

} // namespace

void replace(const std::string& path, const std::function<void(std::ostream&)>& writer)
{
    raiseUnless(files::replaceFile(path, writer), path);
}

void replace(const std::string& path, const std::function<void(std::ostream&)>& writer, files::BatchedFlushes& batch)
{
    raiseUnless(files::replaceFile(path, writer, batch), path);
}

} // namespace filewrite
