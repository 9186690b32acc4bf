#pragma once
// The message service of a run without a display: every box goes to standard error as
// "<title>: <text>" and is answered OK, so nothing waits for a person.
#include "platform/msg/msg.h"

#include <iosfwd>

namespace mendrel {

class StderrMessages : public msg::Service {
public:
    explicit StderrMessages(std::ostream& out) : out_(out) {}
    msg::Answer box(const msg::Box& box) override;
    std::string input(const msg::Input&) override { return {}; }

private:
    std::ostream& out_;
};

} // namespace mendrel
