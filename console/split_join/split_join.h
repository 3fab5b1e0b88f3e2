// Split a file into numbered chunks and join them back.
#pragma once

#include "console/cli/args.h"

namespace quarnel {

int split_file(const SplitOptions &options);
int join_chunks(const JoinOptions &options);

} // namespace quarnel
