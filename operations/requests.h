// What an operation request decides before it launches: checks, defaults and option values.
#pragma once

#include "operations/command_composition.h"

#include <QDateTime>

#include <optional>

namespace quarnel {

// The field texts a request reads and may rewrite.
struct RequestFields {
    QString inputFile;     // FileNameEdit1
    QString compareWith;   // FileNameEdit2
    QString outputFolder;  // DirectoryEdit1
    QString outputName;    // EditOutName
    friend bool operator==(const RequestFields&, const RequestFields&) = default;
};

// Selected item indexes of the radio groups (-1 when none is selected).
struct RadioChoices {
    int saveChecksum = 1;         // Radio_save_checksum: 0 Yes, 1 No
    int byteComparison = 0;       // Radio_byte_comp
    int saveComparison = 1;       // Radio_save_comp
    int checksumPieceout = 0;     // Radio_checksum_pieceout
    int sizeUnit = 2;             // Radio_size_unit: 0 Byte, 1 KByte, 2 MByte
};

struct RequestPlan {
    std::optional<QString> refusal;  // set when the request is refused: the message to show
    RequestFields fields;            // the fields after the defaults and option steps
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
RequestPlan planRequest(Tool tool, const RequestFields& fields, const RadioChoices& radios,
                        const OptionValues& previous, const QDateTime& now,
                        const PlatformProfile& profile);

}  // namespace quarnel
