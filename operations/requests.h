// What an operation request decides before it launches: checks, defaults and option values.
#pragma once

#include "operations/command_composition.h"

#include <QDateTime>

#include <optional>

namespace quarnel {

// Selected item indexes of the radio groups (-1 when none is selected).
struct RadioChoices {
    int saveChecksum = 1;         // "save checksum" (Checksum panel): 0 Yes, 1 No
    int byteComparison = 0;       // "byte to byte comparison" (Compare panel): 0 Yes, 1 No
    int saveComparison = 1;       // "save comparison" (Compare panel): 0 Yes, 1 No
    int splitChecksum = 0;        // "Calculate Checksum" (Split panel): 0 Yes, 1 No
    int sizeUnit = 2;             // "Size unit" (Split panel): 0 Byte, 1 KByte, 2 MByte
};

struct RequestPlan {
    std::optional<QString> refusal;  // set when the request is refused: the message to show
    FieldTexts fields;               // the fields after the defaults and option steps
    OptionValues options;            // the option values after this request
};

// Messages of refused requests.
QString inputMissingMessage();
QString compareWithMissingMessage(const QString& inputFile);
QString notFirstChunkMessage();

// "YYYYMMDD_hh.mm.ss_" for the given local time, the year always in four digits.
QString timestampPrefix(const QDateTime& now);

// Runs the checks and default steps of a request on plain values; a refused request returns
// the fields and options unchanged.
RequestPlan planRequest(Tool tool, const FieldTexts& fields, const RadioChoices& radios,
                        const OptionValues& previous, const QDateTime& now,
                        const PlatformProfile& profile);

}  // namespace quarnel
