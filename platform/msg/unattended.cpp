/*
 * Answers boxes by their style with nobody present, gathers the texts of the others and of input
 * boxes, and raises them as one exception in check().
 */
#include "platform/msg/unattended.h"

#include <stdexcept>

namespace msg {

Unattended::Unattended() : previous_(install(this)) {}

Unattended::~Unattended()
{
    install(previous_);
}

Answer Unattended::box(const Box& box)
{
    switch (buttonsOf(box.style)) {
    case OkCancel:
        return Ok;
    case YesNo:
    case YesNoCancel:
        return Yes;
    default:
        notices_.push_back(box.prompt);
        return Ok;
    }
}

std::string Unattended::input(const Input& input)
{
    notices_.push_back(input.prompt);
    return "";
}

void Unattended::check(const std::string& what)
{
    if (notices_.empty())
        return;
    std::string text = what + ":";
    for (const auto& notice : notices_)
        text += " " + notice;
    // Cleared before the throw, so the next check reports only newer notices.
    notices_.clear();
    throw std::runtime_error(text);
}

} // namespace msg
