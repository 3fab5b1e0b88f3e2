#include "platform/program_arguments.h"

#include <QCoreApplication>

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

namespace quarnel {

QStringList programArguments(int, const char* const*)
{
    if (QCoreApplication::instance())
        return QCoreApplication::arguments().mid(1);
    // Before the application object exists, every word of the command line.
    QStringList arguments;
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; words != nullptr && i < count; ++i)
        arguments << QString::fromWCharArray(words[i]);
    LocalFree(words);
    return arguments;
}

}  // namespace quarnel
