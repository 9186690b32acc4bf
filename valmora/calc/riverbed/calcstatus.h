#pragma once
// The sediment-input and condition-set procedures trap their own failures: 0 when the body
// runs through, -1 when it throws.
#include <cstdint>

namespace calc {

template <class Body>
[[nodiscard]] std::int16_t trapped(Body body)
{
    try {
        body();
        return 0;
    } catch (...) {
        return -1;
    }
}

} // namespace calc
