/*
 * Selects DirectWrite through QT_QPA_PLATFORM, unless that variable already holds a value.
 */
#include "platform/display_defaults.h"

#include <QByteArray>

namespace quarnel {

void setDisplayDefaults()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=directwrite");
}

}  // namespace quarnel
