/*
 * Words an error as a choice between going on and stopping, and passes back the answer from the
 * platform's error box.
 */
#include "app/error_box.h"

#include "platform/platform_services.h"

namespace quarnel {

QString errorBoxText(const QString& message)
{
    QString text = message;
    // "Disk full" gains a stop, "Disk full." stays as it is, and an empty message becomes ".".
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text + QStringLiteral("\n\nPress Ok to ignore.\nPress Cancel to stop the program.");
}

bool reportEscapedError(PlatformServices& services, const QString& title, const QString& message)
{
    return services.showErrorBox(title, errorBoxText(message));
}

}  // namespace quarnel
