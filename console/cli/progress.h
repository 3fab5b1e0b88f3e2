// One-line progress display on stderr (only when stderr is a terminal) and byte formatting.
#pragma once

#include "console/cli/console_io.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace quarnel {

// "0 B", "512 B", "1.5 KiB", "2.00 GiB" (binary units, three significant digits).
std::string format_bytes(uint64_t bytes);
// "812 MB/s", "10.2 GB/s" (decimal units, as drive makers and tools quote them).
std::string format_rate(uint64_t bytes, double seconds);

// From now on no progress line is drawn (--quiet); the summary and the errors are printed still.
void hide_progress();

class Progress {
public:
    using Clock = std::chrono::steady_clock;
    // The line is drawn at most once an interval, however often bytes are added.
    static constexpr std::chrono::milliseconds kRedrawInterval{200};

    // `now` reads the time (the steady clock; tests give a clock of their own).
    Progress(std::string label, uint64_t total, Clock::time_point (*now)() = Clock::now);
    ~Progress();
    void add(uint64_t bytes);
    // Clears the line; returns the seconds since the start.
    double finish();

private:
    void draw();
    void clear();
    std::string label_;
    uint64_t total_;
    uint64_t done_ = 0;
    ProgressStyle style_;
    size_t drawnWidth_ = 0; // of the line on screen; 0: none

    Clock::time_point (*now_)();
    Clock::time_point start_;
    Clock::time_point lastDraw_;
};

} // namespace quarnel
