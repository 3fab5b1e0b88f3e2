#include "app/arguments.h"

#include "operations/file_name_bytes.h"

#include <QCoreApplication>

namespace quarnel {

QStringList commandLineArguments(int argc, const char* const* argv)
{
#ifdef Q_OS_WIN
    // argv spells names in the ANSI code page, which cannot hold every name; Qt reads the UTF-16
    // command line instead, less the options it took.
    Q_UNUSED(argc)
    Q_UNUSED(argv)
    return QCoreApplication::arguments().mid(1);
#endif
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << fileNameFromBytes(QByteArray(argv[i]));
    return arguments;
}

}  // namespace quarnel
