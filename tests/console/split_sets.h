// A split's set for the tests of the tools: made by the split tool from a file the test writes,
// and harmed the ways a set is found damaged.
#pragma once

#include "staged_tools.h"
#include "test_files.h"
#include "tool_runner.h"

#include <QtTest>

// Writes `data` to `input` in `dir` and splits it there into chunks of `size` `unit` ("1000", "B")
// named OUTPUT.001 on (OUTPUT: the input itself when empty), with OUTPUT.checksum when `save` is
// "Y". False, with what the tool said, when it could not: use it as QVERIFY(make_set(...)).
inline bool make_set(const QString &dir, const QString &input, const QByteArray &data, const QString &size,
                     const QString &unit, const QString &save, const QString &output = {})
{
    QFile file(QDir(dir).filePath(input));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        qWarning("cannot write %s", qPrintable(file.fileName()));
        return false;
    }
    file.close();
    const ToolRun split =
        run_tool(kSplitJoin, {input, size, unit, save, output.isEmpty() ? input : output}, in_dir(dir));
    if (split.exitCode != 0)
        qWarning("the split failed (%d): %s", split.exitCode, split.err.constData());
    return split.exitCode == 0;
}

// What a test does to a file of a finished set before the tool sees it.
enum class Damage {
    Remove,   // the file is gone
    Truncate, // one byte shorter
    Grow,     // one byte longer
    Flip,     // one bit of its eleventh byte inverted
    Extra,    // a file that was not there
    Garble,   // no longer a checksum file
    Folder,   // a folder in its place
};
struct Harm {
    Damage damage;
    QString file; // in the set's folder
};
using Harms = QList<Harm>;
Q_DECLARE_METATYPE(Harms)

inline void inflict(const QString &dir, const Harms &harms)
{
    for (const Harm &h : harms) {
        const QString path = dir + "/" + h.file;
        switch (h.damage) {
        case Damage::Remove:
            QVERIFY(QFile::remove(path));
            break;
        case Damage::Truncate:
            QVERIFY(QFile::resize(path, QFileInfo(path).size() - 1));
            break;
        case Damage::Grow:
            write_file(path, read_file(path) + "x");
            break;
        case Damage::Flip: {
            QByteArray c = read_file(path);
            c[10] = char(c[10] ^ 0x10);
            write_file(path, c);
            break;
        }
        case Damage::Extra:
            write_file(path, "stray");
            break;
        case Damage::Garble:
            write_file(path, "garbage\n");
            break;
        case Damage::Folder:
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir(dir).mkdir(h.file));
            break;
        }
    }
}
