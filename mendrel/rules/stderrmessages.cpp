#include "mendrel/rules/stderrmessages.h"

#include <ostream>

namespace mendrel {

msg::Answer StderrMessages::box(const msg::Box& box)
{
    // A box's CR LF line breaks become the terminal's LF.
    std::string text;
    text.reserve(box.prompt.size());
    for (std::size_t i = 0; i < box.prompt.size(); ++i)
        if (!(box.prompt[i] == '\r' && i + 1 < box.prompt.size() && box.prompt[i + 1] == '\n'))
            text += box.prompt[i];
    out_ << box.title << ": " << text << std::endl;
    return msg::Ok;
}

} // namespace mendrel
