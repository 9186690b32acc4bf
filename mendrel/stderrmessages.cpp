/*
 * Writes a message box to the given stream, with CR LF pairs reduced to LF, and answers Ok.
 */
#include "stderrmessages.h"

#include <ostream>

namespace mendrel {

msg::Answer StderrMessages::box(const msg::Box& box)
{
    std::string text = box.prompt;
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.replace(at, 2, "\n");
    out_ << box.title << ": " << text << std::endl;
    return msg::Ok;
}

} // namespace mendrel
