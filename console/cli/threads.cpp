#include "console/cli/threads.h"

#include "console/cli/printable.h"
#include "console/cli/tool_main.h"

#include <atomic>
#include <exception>
#include <new>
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

// What a second thread takes of the address space (its stack, 8 MiB by default on Linux), and
// what the work still needs beside it (buffers, the digests' set-up).
constexpr size_t kThreadReserve = size_t(8) << 20, kWorkReserve = size_t(2) << 20;

// Would the work still have room once a thread's stack is taken? Under a memory limit a thread
// that fits may leave the one already at work without its buffers; one thread would have done.
// (Asking only reserves addresses: nothing is touched.)
bool room_for_a_thread()
{
    try {
        ::operator delete(::operator new(kThreadReserve + kWorkReserve));
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

} // namespace

std::optional<std::thread> try_start_thread(const char *what, std::function<void()> fn)
{
    if (!room_for_a_thread()) {
        note_once(what, "out of memory");
        return std::nullopt;
    }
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

WorkBeside::WorkBeside(const char *what, std::function<void()> work) : work_(std::move(work))
{
    thread_ = try_start_thread(what, [this] { run(); });
}

WorkBeside::~WorkBeside()
{
    if (thread_)
        thread_->join();
}

void WorkBeside::finish()
{
    if (thread_) {
        thread_->join();
        thread_.reset();
    } else {
        run();
    }
    if (error_)
        std::rethrow_exception(error_);
}

void WorkBeside::run()
{
    try {
        work_();
    } catch (...) {
        error_ = std::current_exception();
    }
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
