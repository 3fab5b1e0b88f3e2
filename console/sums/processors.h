// How many processors this process may run on (its affinity, not the machine's count):
// processors_posix.cpp and processors_win.cpp ask the system.
#pragma once

namespace quarnel {

unsigned usable_processors();

} // namespace quarnel
