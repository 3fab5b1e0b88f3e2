/*
 * Draws one progress line on stderr and formats the byte counts and rates shown in it. add()
 * counts the work and redraws at most once per kRedrawInterval; clear(), called by finish() and by
 * the destructor, wipes the line, so it does not stay behind when an exception unwinds.
 * drawnWidth_ links them: zero means no line is on the screen.
 */
#include "console/cli/progress.h"

#include "console/cli/console_io.h"

#include <algorithm>
#include <cstdio>

namespace quarnel {

std::string format_bytes(uint64_t bytes)
{
    static const char *const units[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    double v = double(bytes);
    int u = 0;
    while (v >= 1024 && u < 6) {
        v /= 1024;
        ++u;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, v < 10 ? "%.2f %s" : v < 100 ? "%.1f %s" : "%.0f %s", v, units[u]);
    return buf;
}

std::string format_rate(uint64_t bytes, double seconds)
{
    // Rates use powers of 1000, unlike format_bytes(): 3000000000 bytes in 2 seconds give 1.5
    // GB/s. No elapsed time gives 0 instead of a division by zero.
    const double rate = seconds > 0 ? double(bytes) / seconds : 0;
    char buf[32];
    if (rate >= 1e9)
        std::snprintf(buf, sizeof buf, "%.1f GB/s", rate / 1e9);
    else
        std::snprintf(buf, sizeof buf, "%.0f MB/s", rate / 1e6);
    return buf;
}

namespace {
bool g_progressHidden = false; // set once, before any thread starts
} // namespace

// The flag is read when a Progress is constructed, so a later call does not change one that
// exists.
void hide_progress() { g_progressHidden = true; }

Progress::Progress(std::string label, uint64_t total, Clock::time_point (*now)())
    : label_(std::move(label)), total_(total),
      style_(g_progressHidden ? ProgressStyle::None : stderr_progress_style()), now_(now),
      start_(now_()), lastDraw_(start_)
{
}

Progress::~Progress() { clear(); }

void Progress::add(uint64_t bytes)
{
    done_ += bytes;
    if (style_ == ProgressStyle::None)
        return;
    const auto now = now_();
    if (now - lastDraw_ < kRedrawInterval)
        return;
    // draw() takes the elapsed time from lastDraw_, so it is set first.
    lastDraw_ = now;
    draw();
}

void Progress::draw()
{
    const double secs = std::chrono::duration<double>(lastDraw_ - start_).count();
    const int percent = total_ ? int(done_ * 100 / total_) : 100;
    char buf[160];
    std::snprintf(buf, sizeof buf, " %3d%%  %s of %s  %s", percent, format_bytes(done_).c_str(),
                  format_bytes(total_).c_str(), format_rate(done_, secs).c_str());
    const std::string line = label_ + buf;
    if (style_ == ProgressStyle::Ansi) {
        print_err("\r\033[K" + line);
    } else {
        // A terminal that takes no escape sequences: blanks cover what a longer line left.
        std::string text = "\r";
        text += line;
        // The 1 is for the carriage return: after a line of 40, one of 38 gets two blanks.
        text.resize(std::max(text.size(), drawnWidth_ + 1), ' ');
        print_err(text);
    }
    drawnWidth_ = std::max(drawnWidth_, line.size());
}

void Progress::clear()
{
    if (drawnWidth_ == 0)
        return;
    if (style_ == ProgressStyle::Ansi) {
        print_err("\r\033[K");
    } else {
        // A carriage return, the blanks and another return, which leaves the cursor at the line's
        // start.
        std::string blanks(drawnWidth_ + 2, ' ');
        blanks.front() = blanks.back() = '\r';
        print_err(blanks);
    }
    drawnWidth_ = 0;
}

double Progress::finish()
{
    clear();
    return std::chrono::duration<double>(now_() - start_).count();
}

} // namespace quarnel
