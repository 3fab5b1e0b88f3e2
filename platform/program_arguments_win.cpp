#include "platform/program_arguments.h"

#include <QCoreApplication>

namespace quarnel {

QStringList programArguments(int, const char* const*)
{
    return QCoreApplication::arguments().mid(1);
}

}  // namespace quarnel
