// What the tools write, built the plain way for the tests to hold the tools against: the checksum
// tool's lines, the compare tool's report and where it is saved.
#pragma once

#include "console/checksum_file/facts.h"
#include "console/compare/compare.h"
#include "reference_sums.h"
#include "staged_tools.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

// Where the compare tool saves its report on `first`, by the tool's own naming.
inline QString report_of(const QString &first)
{
    return QFile::decodeName(QByteArray::fromStdString(quarnel::report_path(QFile::encodeName(first).toStdString())));
}

inline QByteArray hex(uint32_t value) { return QByteArray::fromStdString(quarnel::hex8(value)); }

// The lines the checksum tool saves for a file named `name` holding `data`.
inline QByteArray checksum_lines(const QByteArray &name, const QByteArray &data)
{
    return "SIZE (" + name + ") = " + QByteArray::number(data.size()) + "\nADLER32 (" + name +
           ") = " + hex(reference_adler32(data)) + "\nFLETCHER32 (" + name + ") = " +
           hex(reference_fletcher32(data)) + "\nSHA256 (" + name + ") = " +
           QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + "\n";
}

// The compare tool's byte to byte report on two identical files of `size` bytes.
inline QByteArray identical_report(const QString &first, const QString &second, int size)
{
    const QByteArray n = QByteArray::number(size);
    return kCompareName.toUtf8() + ": byte to byte comparison\nfirst file:  " + first.toUtf8() +
           " (" + n + " bytes)\nsecond file: " + second.toUtf8() + " (" + n +
           " bytes)\ndiffering bytes: 0 of the " + n + " bytes both files have\nresult: identical\n";
}
