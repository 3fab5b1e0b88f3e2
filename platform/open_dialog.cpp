/*
 * Runs the open-file dialog and keeps its answer as the next starting name.
 */
#include "platform/open_dialog.h"

#include "platform/platform_services.h"

namespace quarnel {

bool OpenDialog::execute(PlatformServices& services)
{
    fileName = services.chooseExistingFile(title, fileName);
    return !fileName.isEmpty();
}

}  // namespace quarnel
