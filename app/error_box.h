// The box that reports an error no handler dealt with: OK goes on, Cancel stops the program.
#pragma once

#include <QString>

namespace quarnel {

class PlatformServices;

// The message with a full stop added when missing, a blank line, and the two instructions.
QString errorBoxText(const QString& message);

// Shows the error box titled with the application title; returns true when the user chose to go
// on (OK) and false when the program is to stop (Cancel).
bool reportEscapedError(PlatformServices& services, const QString& title, const QString& message);

}  // namespace quarnel
