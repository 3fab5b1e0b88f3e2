#include "console/cli/errors.h"

#include <cstring>

namespace quarnel {

void throw_errno(int code, const std::string &what, int err)
{
    throw ToolError{code, what + ": " + std::strerror(err)};
}

} // namespace quarnel
