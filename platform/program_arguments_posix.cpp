/*
 * Converts argv from index 1 on, so an argc of 0 or 1 gives an empty list.
 */
#include "platform/program_arguments.h"

#include "paths/file_name_bytes.h"

namespace quarnel {

QStringList programArguments(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << fileNameFromBytes(QByteArray(argv[i]));
    return arguments;
}

}  // namespace quarnel
