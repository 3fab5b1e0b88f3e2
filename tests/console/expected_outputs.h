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
#include <QList>
#include <QString>

#include <zlib.h>

#include <string_view>
#include <utility>

// Where the compare tool saves its report on `first`, by the tool's own naming.
inline QString report_of(const QString &first)
{
    return QFile::decodeName(QByteArray::fromStdString(quarnel::report_path(QFile::encodeName(first).toStdString())));
}

inline QByteArray hex(uint32_t value) { return QByteArray::fromStdString(quarnel::hex8(value)); }

// A fact's value for `data`, computed the plain way: the size, the reference sums, and each digest
// by Qt's own hashes (zlib's for CRC32). A digest that no row here computes fails the test that
// asks, so that a new digest the tools write gets its reference.
inline QByteArray reference_value(const quarnel::ChecksumFact &fact, const QByteArray &data)
{
    const std::string_view tag = fact.tag;
    if (tag == "SIZE")
        return QByteArray::number(data.size());
    if (tag == "ADLER32")
        return hex(reference_adler32(data));
    if (tag == "FLETCHER32")
        return hex(reference_fletcher32(data));
    if (tag == "CRC32")
        return hex(uint32_t(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()))));
    const std::pair<std::string_view, QCryptographicHash::Algorithm> hashes[] = {
        {"SHA256", QCryptographicHash::Sha256},   {"SHA512", QCryptographicHash::Sha512},
        {"SHA224", QCryptographicHash::Sha224},   {"SHA384", QCryptographicHash::Sha384},
        {"SHA1", QCryptographicHash::Sha1},       {"MD5", QCryptographicHash::Md5},
        {"BLAKE2b", QCryptographicHash::Blake2b_512}, {"BLAKE2b-256", QCryptographicHash::Blake2b_256},
    };
    for (const auto &[name, algorithm] : hashes)
        if (name == tag)
            return QCryptographicHash::hash(data, algorithm).toHex();
    qFatal("no reference value for %.*s", int(tag.size()), tag.data());
}

// The facts the tools write for every file, in the order of their lines.
inline QList<const quarnel::ChecksumFact *> written_facts()
{
    QList<const quarnel::ChecksumFact *> facts;
    for (const quarnel::ChecksumFact &f : quarnel::checksum_facts())
        if (f.use != quarnel::FactUse::ReadOnly)
            facts.push_back(&f);
    return facts;
}

// The three sums and the SHA-256: what `sumtally --sha256 FILE N` prints.
inline QList<const quarnel::ChecksumFact *> sums_and_sha256()
{
    QList<const quarnel::ChecksumFact *> facts;
    for (const quarnel::ChecksumFact &f : quarnel::checksum_facts())
        if (f.use == quarnel::FactUse::Sum || f.digest == quarnel::kSha256)
            facts.push_back(&f);
    return facts;
}

// The lines of `facts` for a file named `name` holding `data`, the name escaped as a checksum file
// escapes it (its line starting with "\"); by default those the checksum tool saves, one for each
// fact written.
inline QByteArray checksum_lines(const QByteArray &name, const QByteArray &data,
                                 const QList<const quarnel::ChecksumFact *> &facts = written_facts())
{
    const bool escaped = name.contains('\\') || name.contains('\n') || name.contains('\r');
    const QByteArray written = escaped ? QByteArray(name).replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")
                                       : name;
    QByteArray lines;
    for (const quarnel::ChecksumFact *f : facts)
        lines += (escaped ? "\\" : "") + QByteArray(f->tag.data(), qsizetype(f->tag.size())) + " (" + written +
                 ") = " + reference_value(*f, data) + "\n";
    return lines;
}

// The compare tool's byte to byte report on two identical files of `size` bytes.
inline QByteArray identical_report(const QString &first, const QString &second, int size)
{
    const QByteArray n = QByteArray::number(size);
    return kCompareName.toUtf8() + ": byte to byte comparison\nfirst file:  " + first.toUtf8() +
           " (" + n + " bytes)\nsecond file: " + second.toUtf8() + " (" + n +
           " bytes)\ndiffering bytes: 0 of the " + n + " bytes both files have\nresult: identical\n";
}
