/*
 * Words a failed launch from its command line and error number.
 */
#include "platform/platform_services.h"

namespace quarnel {

LaunchError::LaunchError(const QString& commandLine, int errorNumber)
    : HandlerError(QStringLiteral("Failed to execute %1 : %2").arg(commandLine).arg(errorNumber))
{
}

}  // namespace quarnel
