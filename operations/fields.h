// The texts of the window's fields that a request checks and fills in and that the command lines
// are composed from, as they stand.
#pragma once

#include <QString>

namespace quarnel {

struct FieldTexts {
    QString inputFile;     // the input file field
    QString compareWith;   // the file to compare with (Compare panel)
    QString outputFolder;  // the output folder field
    QString outputName;    // the output name field
    QString chunkSize;     // the chunk size field (Split panel)
    friend bool operator==(const FieldTexts&, const FieldTexts&) = default;
};

}  // namespace quarnel
