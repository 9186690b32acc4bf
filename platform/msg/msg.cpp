/*
 * Keeps the installed message service and passes each box, refusal, input and wait request to it.
 * The free functions first settle the title, putting the program's title where the caller gave
 * none, and then call service(), which throws until install() has been called.
 */
#include "platform/msg/msg.h"

#include <stdexcept>

namespace msg {
namespace {
// Not owned: whoever installs a service must keep it alive until another is put back.
Service* current = nullptr;
std::uint64_t warnings = 0;
std::string& titleStore()
{
    static std::string title = "Valmora";
    return title;
}
class SilentWait : public Waiting {
public:
    bool cancelled() override { return false; }
};
} // namespace

std::unique_ptr<Waiting> Service::wait(const Box&)
{
    return std::make_unique<SilentWait>();
}

Service& service()
{
    if (!current)
        throw std::logic_error("no message service installed");
    return *current;
}

Service* install(Service* service)
{
    Service* previous = current;
    current = service;
    return previous;
}

void setProgramTitle(const std::string& title) { titleStore() = title; }
const std::string& programTitle() { return titleStore(); }

Answer box(const std::string& prompt, std::int32_t style, const std::optional<std::string>& title)
{
    // The whole icon field is compared: 52 (48 + 4) counts as a warning, 260 has no icon and does
    // not.
    if (iconOf(style) == Exclamation || iconOf(style) == Critical)
        ++warnings;
    return service().box(Box{prompt, title.value_or(programTitle()), style});
}

Answer refuse(const std::string& prompt, const std::string& refused, std::int32_t style,
              const std::optional<std::string>& title)
{
    return service().box(Box{prompt, title.value_or(programTitle()), style, refused});
}

std::string inputBox(const std::string& prompt, const std::optional<std::string>& title, const std::string& defaultText)
{
    return service().input(Input{prompt, title.value_or(programTitle()), defaultText});
}

std::uint64_t warningsShown() { return warnings; }

std::unique_ptr<Waiting> wait(const std::string& prompt)
{
    return service().wait(Box{prompt, programTitle(), Information});
}

} // namespace msg
