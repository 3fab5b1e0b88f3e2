/*
 * Runs work on a second thread when one can be had, and otherwise on the caller's alone. The
 * two-thread runner starts its helper through try_start_thread, does the same work itself, joins,
 * and then rethrows what either side caught.
 */
#include "console/cli/threads.h"

#include "console/cli/printable.h"
#include "console/cli/tool_main.h"

#include <atomic>
#include <exception>
#include <system_error>

namespace quarnel {

namespace {

void note_once(const char *what, const std::string &reason)
{
    // One flag for the whole process: later failures stay silent, whatever their what.
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        print_note(std::string("cannot start ") + what + " (" + printable_text(reason) + "); going on with one");
}

} // namespace

std::optional<std::thread> try_start_thread(const char *what, std::function<void()> fn)
{
    try {
        return std::thread([fn = std::move(fn)] {
            try {
                fn();
            } catch (...) {
            }
        });
    } catch (const std::system_error &e) {
        note_once(what, e.code().message());
    } catch (const std::bad_alloc &) {
        note_once(what, "out of memory");
    }
    return std::nullopt;
}

void run_on_two_threads(const char *what, const std::function<void()> &work)
{
    std::exception_ptr theirs;
    std::optional<std::thread> helper = try_start_thread(what, [&] {
        try {
            work();
        } catch (...) {
            // Kept here because the wrapper in try_start_thread would swallow it.
            theirs = std::current_exception();
        }
    });
    std::exception_ptr mine;
    try {
        work();
    } catch (...) {
        mine = std::current_exception();
    }
    // The helper uses this frame's locals, so it must end before theirs is read or the frame is
    // left.
    if (helper)
        helper->join();
    if (mine)
        std::rethrow_exception(mine);
    if (theirs)
        std::rethrow_exception(theirs);
}

} // namespace quarnel
