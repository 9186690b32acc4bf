/*
 * Turns the exception being handled into a number and a text by rethrowing it and matching its
 * type.
 */
#include "platform/msg/trapped.h"

#include <exception>

namespace msg {

TrappedError trappedError()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return {};
    try {
        std::rethrow_exception(current);
    } catch (const NumberedError& e) {
        // Caught ahead of std::exception, its base, whose handler would lose the number.
        return {e.number(), e.what()};
    } catch (const std::exception& e) {
        return {GeneralErrorNumber, e.what()};
    } catch (...) {
        return {GeneralErrorNumber, "unknown error"};
    }
}

} // namespace msg
