#pragma once
// The message service of a run with nobody at the screen (the sample set-up, benchmarks):
// each question is answered as a person going on would (OK, Yes); every other box and every
// input box is kept as a notice for the run to judge. Installs itself for its lifetime.
#include "platform/msg/msg.h"

#include <string>
#include <vector>

namespace msg {

class Unattended : public Service {
public:
    Unattended();
    ~Unattended() override;
    Unattended(const Unattended&) = delete;
    Unattended& operator=(const Unattended&) = delete;

    Answer box(const Box& box) override;
    std::string input(const Input& input) override;

    // The notices kept since the last check, oldest first.
    const std::vector<std::string>& notices() const { return notices_; }
    // Keeps a fault of the run's own beside the notices.
    void fault(const std::string& text) { notices_.push_back(text); }
    // Throws std::runtime_error naming `what` and the notices when any was kept since the last
    // call; the notices are cleared.
    void check(const std::string& what);

private:
    Service* previous_;
    std::vector<std::string> notices_;
};

} // namespace msg
