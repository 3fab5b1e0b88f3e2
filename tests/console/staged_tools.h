// The console tools as the build stages them (QUARNEL_CONSOLE_DIR, set by the test's CMake
// target), and the data the tool tests make.
#pragma once

#include "common/console_tools.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <random>

// A tool's program name, from the tool table: it starts the tool's messages.
inline QString name_of(quarnel::ConsoleTool tool)
{
    const std::string_view name = quarnel::console_tool_name(tool);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// The tools as the build stages them.
inline QString path_of(quarnel::ConsoleTool tool)
{
    return QStringLiteral(QUARNEL_CONSOLE_DIR "/") + name_of(tool);
}

inline const QString kSplitJoin = path_of(quarnel::ConsoleTool::SplitJoin);
inline const QString kCompare = path_of(quarnel::ConsoleTool::Compare);
inline const QString kChecksum = path_of(quarnel::ConsoleTool::Checksum);
inline const QString kSplitJoinName = name_of(quarnel::ConsoleTool::SplitJoin);
inline const QString kCompareName = name_of(quarnel::ConsoleTool::Compare);
inline const QString kChecksumName = name_of(quarnel::ConsoleTool::Checksum);

inline QByteArray random_bytes(qsizetype n, uint32_t seed)
{
    std::mt19937 rng(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (char &c : b)
        c = char(rng());
    return b;
}

// The name of chunk i of the set `base`.
inline QString chunk(const QString &base, int i) { return base + QString::asprintf(".%03d", i); }
