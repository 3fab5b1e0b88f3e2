// Expected texts name the console tools by the work they do, "{split_join}", "{compare}" and
// "{checksum}", and get their program names from the tool table: renaming a tool breaks no test.
#pragma once

#include "common/console_tools.h"

#include <QString>
#include <QStringList>

namespace quarnel::testing {

inline QString withToolNames(QString text)
{
    for (const ConsoleToolRow& row : kConsoleTools) {
        const char* key = row.tool == ConsoleTool::SplitJoin ? "{split_join}"
                          : row.tool == ConsoleTool::Compare ? "{compare}"
                                                             : "{checksum}";
        text.replace(QLatin1String(key), QString::fromUtf8(row.name.data(), qsizetype(row.name.size())));
    }
    return text;
}

inline QStringList withToolNames(QStringList texts)
{
    for (QString& text : texts)
        text = withToolNames(text);
    return texts;
}

inline QByteArray withToolNames(const QByteArray& text)
{
    return withToolNames(QString::fromUtf8(text)).toUtf8();
}

}  // namespace quarnel::testing
