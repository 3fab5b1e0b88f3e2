// The program's command-line arguments as the window takes them.
#pragma once

#include <QStringList>

namespace quarnel {

// argv[1..argc-1], each decoded losslessly from its raw bytes (see file_name_bytes.h), so a file
// name that is not UTF-8 reaches the tools unchanged. QCoreApplication::arguments() would not
// keep it.
QStringList commandLineArguments(int argc, const char* const* argv);

}  // namespace quarnel
