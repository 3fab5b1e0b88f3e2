// Pause points for the tests of races: with QUARNEL_TEST_PAUSE naming a point, the tool stops
// there (SIGSTOP to itself) until it is continued (SIGCONT) or killed, so that a test can change
// the files at a known moment. Without the variable, or on Windows, a point does nothing.
#pragma once

namespace quarnel {

// The points: "join-listed" (the join has listed its chunks, and reads nothing yet),
// "set-moved-aside" (a commit has moved the old files of the set aside, and put nothing new in
// place yet).
void test_pause(const char *point);

} // namespace quarnel
