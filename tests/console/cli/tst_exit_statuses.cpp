// The exit statuses have one source, the table in console/cli/errors.h: the README's table and the
// man pages' section are held to it here, and --help is printed from it.
#include "common/console_tools.h"
#include "console/cli/errors.h"

#include <QFile>
#include <QStringList>
#include <QtTest>

using namespace quarnel;

namespace {

// Two of the tests rebuild the expected text row by row from kExitStatuses and compare it whole
// with text read from the source tree, so a missing, extra or reordered row fails. The third calls
// exit_status_help at several widths and checks first the shape of the lines, then their content.
// Each test puts the tools' words into a row through with_tool_words, spelled for its own output:
// Markdown, man page markup or plain text. A file that can't be opened reads as an empty string,
// which then fails the caller's checks.
QString source_file(const char *relative)
{
    QFile file(QStringLiteral(QUARNEL_SOURCE_DIR "/") + QString::fromUtf8(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

std::string checksum_check()
{
    return std::string(console_tool_name(ConsoleTool::Checksum)) + " --check";
}

} // namespace

class TstExitStatuses : public QObject {
    Q_OBJECT
private slots:
    void readmeTableIsTheTable();
    void manSectionIsTheTable();
    void helpWrapsWithinItsWidth_data();
    void helpWrapsWithinItsWidth();
};

void TstExitStatuses::readmeTableIsTheTable()
{
    const QString readme = source_file("README.md");
    // The newlines on both sides make this match a whole heading line, and the table is searched
    // for from here on, so an earlier table is not taken.
    const qsizetype section = readme.indexOf(QLatin1String("\n### Exit status\n"));
    QVERIFY(section >= 0);
    const qsizetype head = readme.indexOf(QLatin1String("|---|---|\n"), section);
    QVERIFY(head >= 0);
    QStringList rows;
    // The text starts at the separator row, which mid(1) drops; the first line without a leading
    // bar ends the table.
    for (const QString &line : readme.mid(head).split(QLatin1Char('\n')).mid(1)) {
        if (!line.startsWith(QLatin1Char('|')))
            break;
        rows << line;
    }

    QStringList expected;
    for (const ExitStatusRow &row : kExitStatuses) {
        const std::string meaning = with_tool_words(row.meaning, console_tool_name(ConsoleTool::Compare),
                                                    "`" + checksum_check() + "`");
        expected << QStringLiteral("| %1 | %2 |").arg(row.code).arg(QString::fromStdString(meaning));
    }
    QCOMPARE(rows, expected);
}

void TstExitStatuses::manSectionIsTheTable()
{
    // The man pages' section is configured by packaging/CMakeLists.txt: the tools' names are
    // still variables in it.
    QString expected = QStringLiteral(".SH EXIT STATUS\n");
    for (const ExitStatusRow &row : kExitStatuses) {
        std::string meaning;
        // Hyphens are escaped before the tools' words go in, because those words carry their own
        // escapes and a second pass would turn \- into \\-.
        for (const char c : row.meaning)
            meaning += c == '-' ? std::string("\\-") : std::string(1, c);
        meaning = with_tool_words(meaning, "\\fB@QUARNEL_TOOL_compare@\\fR",
                                  "\\fB@QUARNEL_TOOL_checksum@ \\-\\-check\\fR");
        // Only a lowercase ASCII letter is raised, so a meaning that opens with markup keeps its
        // backslash. front() needs a meaning that is not empty.
        if (meaning.front() >= 'a' && meaning.front() <= 'z')
            meaning.front() = static_cast<char>(meaning.front() - 'a' + 'A');
        expected += QStringLiteral(".TP\n.B %1\n%2.\n").arg(row.code).arg(QString::fromStdString(meaning));
    }
    QCOMPARE(source_file("packaging/man/exit-status.man"), expected);
}

void TstExitStatuses::helpWrapsWithinItsWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("the tools' width") << 78;
    QTest::newRow("narrow") << 20;
    QTest::newRow("one word a line") << 1;
}

void TstExitStatuses::helpWrapsWithinItsWidth()
{
    QFETCH(int, width);
    const std::string compare(console_tool_name(ConsoleTool::Compare));
    const QString help = QString::fromStdString(exit_status_help(compare, width));
    QVERIFY(help.endsWith(QLatin1Char('\n')));
    // Without chopping the final newline, split would give an empty last line and fail the check
    // below.
    const QStringList lines = help.chopped(1).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        QVERIFY2(!line.isEmpty() && !line.startsWith(QLatin1Char(' ')) && !line.endsWith(QLatin1Char(' ')),
                 qPrintable(line));
        // Only a word longer than the width stands alone on a longer line.
        QVERIFY2(line.size() <= width || !line.contains(QLatin1Char(' ')), qPrintable(line));
    }
    // Wrapping only moves line breaks: every status is there, in the table's order.
    const QString text = lines.join(QLatin1Char(' '));
    // The search resumes after each item found, so rows out of order fail. The blank before the
    // code keeps 1 from matching the end of 11.
    qsizetype at = 0;
    for (const ExitStatusRow &row : kExitStatuses) {
        const QString item = QStringLiteral(" %1 %2").arg(row.code).arg(
            QString::fromStdString(with_tool_words(row.brief, compare, "--check")));
        const qsizetype found = text.indexOf(item, at);
        QVERIFY2(found >= 0, qPrintable(item));
        at = found + item.size();
    }
    QVERIFY(text.startsWith(QLatin1String("Exit status: 0 done, 1 files differ (") + QString::fromStdString(compare)));
    QVERIFY(text.endsWith(QLatin1String("130 interrupted. Partial outputs are never left behind.")));
}

QTEST_APPLESS_MAIN(TstExitStatuses)
#include "tst_exit_statuses.moc"
