#include "console/cli/threads.h"

#include <system_error>

namespace quarnel {

std::optional<std::thread> try_start_thread(std::function<void()> fn)
{
    try {
        return std::thread([fn = std::move(fn)] {
            try {
                fn();
            } catch (...) {
            }
        });
    } catch (const std::system_error &) {
        return std::nullopt;
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

} // namespace quarnel
