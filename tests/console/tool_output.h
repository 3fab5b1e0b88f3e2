// What a tool run as a process printed, as the tests look at it.
#pragma once

#include "tool_runner.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QMetaType>

#include <cstdint>

// Where a tool says what the test looks for.
enum class Stream { Out, Err };
Q_DECLARE_METATYPE(Stream)

inline const QByteArray &said(const ToolRun &r, Stream stream) { return stream == Stream::Out ? r.out : r.err; }

// No control byte but line ends, and no line longer than a shown name may be.
inline bool safe_for_terminal(const QByteArray &text)
{
    for (const QByteArray &line : text.split('\n')) {
        if (line.size() > 6000)
            return false;
        for (char c : line)
            if (uint8_t(c) < 0x20 || c == 0x7f)
                return false;
    }
    return true;
}
