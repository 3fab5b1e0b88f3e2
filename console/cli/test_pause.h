// Pause points for the tests of races: with QUARNEL_TEST_PAUSE naming a point, the tool stops
// there until the test lets it go on, so that the test can change the files at a known moment: on
// POSIX it stops itself (SIGSTOP) until it is continued (SIGCONT) or killed; on Windows it makes
// "<point>.paused" in its current folder and waits until that file is gone. Without the variable
// a point does nothing.
#pragma once

namespace quarnel {

// The points: "join-listed" (the join has listed its chunks, and reads nothing yet),
// "join-written" (a join with a checksum file has written the joined file, still under its
// temporary name, and reads it back next), "split-32-chunks-written" (a split of more chunks,
// copied two at a time, has written 32 of them and put none in place), "set-moved-aside" (a
// commit has moved the old files of the set aside, and put nothing new in place yet),
// "set-first-placed" (a commit of two or more files has put the first in place, the others not
// yet).
void test_pause(const char *point);

} // namespace quarnel
