// Qt's file dialogs read directory entries through a decoding that turns each byte that is not
// UTF-8 into U+FFFD, so the path they return may name no file, or another one. This finds the path
// the user actually picked.
#pragma once

#include <QString>

namespace quarnel {

// The picked path with every component's real bytes (in the form of file_name_bytes.h). A
// component that reads the same as its entry is kept; one that does not is matched against the
// raw entries of its folder, read the way the dialog reads them. Empty text when no entry or more
// than one entry matches: then the pick cannot be told apart and is not used. On Windows, where
// names are UTF-16 and nothing is lost, the path as Windows writes it. One source per system.
QString pathPickedInDialog(const QString& dialogPath);

}  // namespace quarnel
