/*
 * Qt can name this folder only once the application object exists.
 */
#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QDir>

namespace quarnel {

QString ownProgramFolder()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

}  // namespace quarnel
