#include "shared/common/filewrite.h"

#include "platform/msg/errors.h"
#include "platform/files/replace.h"

#include <cerrno>

namespace filewrite {

void replace(const std::string& path, const std::function<void(std::ostream&)>& writer, files::BatchedFlushes* batch)
{
    switch (files::replaceFile(path, writer, batch)) {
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

} // namespace filewrite
