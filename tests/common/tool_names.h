// Expected texts name the console tools by the work they do, "{split_join}", "{compare}" and
// "{checksum}" (the table's `work`), and get their program names from the tool table: renaming a
// tool breaks no test, and a new tool's "{work}" needs no line here.
#pragma once

#include "common/console_tools.h"

#include <QString>
#include <QStringList>

namespace quarnel::testing {

inline QString withToolNames(QString text)
{
    for (const ConsoleToolRow& row : kConsoleTools) {
        const QString key = QLatin1Char('{') + QString::fromUtf8(row.work.data(), qsizetype(row.work.size())) +
                            QLatin1Char('}');
        text.replace(key, QString::fromUtf8(row.name.data(), qsizetype(row.name.size())));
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
