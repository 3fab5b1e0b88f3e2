#include "console/recovery/open_files.h"

namespace quarnel::par2 {

// A process may hold millions of handles; the C runtime's limit does not apply to them.
uint64_t raise_open_file_limit() { return UINT64_MAX; }

} // namespace quarnel::par2
