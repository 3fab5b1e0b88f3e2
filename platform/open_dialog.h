// An open-file dialog that remembers its title and last file name between uses.
#pragma once

#include <QString>

namespace quarnel {

class PlatformServices;

struct OpenDialog {
    QString title;
    QString fileName;

    // Shows the dialog starting from fileName; afterwards fileName holds the chosen path, or empty
    // text when the user cancelled. Returns whether a file was chosen.
    bool execute(PlatformServices& services);
};

}  // namespace quarnel
