// The program's command-line arguments as the window takes them.
#pragma once

#include <QStringList>

namespace quarnel {

// The arguments after the program's name, less Qt's own options once the application object has
// taken them. On POSIX each is
// decoded losslessly from argv's raw bytes (see file_name_bytes.h), so a file name that is not
// UTF-8 reaches the tools unchanged; on Windows they come from the UTF-16 command line, since
// argv spells names in the ANSI code page, which cannot hold every name. One source per system.
QStringList programArguments(int argc, const char* const* argv);

}  // namespace quarnel
