/*
 * Builds a command line for each tool, growing its text and its word list together.
 * composeCommandLines starts a builder with the tool's path, lets the tool's descriptor append the
 * arguments, then takes the finished line. Words are normalised as they are added, the text once
 * at the end.
 */
#include "operations/command_composition.h"

namespace quarnel {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

}  // namespace

CommandLineBuilder::CommandLineBuilder(const QString& toolWord, const PlatformProfile& profile)
    : profile_(profile)
{
    line_.text = toolWord;
    line_.words.append(normalised(toolWord));
}

CommandLineBuilder& CommandLineBuilder::quoted(const QString& text)
{
    line_.text += QLatin1String(" \"") + text + QLatin1Char('"');
    line_.words.append(normalised(text));
    return *this;
}

CommandLineBuilder& CommandLineBuilder::titledFile(const QString& text)
{
    // Read before quoted() appends, so it is the index that the new word gets.
    line_.titledWord = line_.words.size();
    return quoted(text);
}

CommandLineBuilder& CommandLineBuilder::bare(const QString& text)
{
    line_.text += QLatin1Char(' ') + text;
    const QString words = normalised(text);
    qsizetype start = 0;
    // One step past the end flushes the last word. "4  M" gives "4" and "M": the empty stretch
    // between the two blanks fails i > start.
    for (qsizetype i = 0; i <= words.size(); ++i) {
        if (i == words.size() || isBlank(words.at(i))) {
            if (i > start)
                line_.words.append(words.mid(start, i - start));
            start = i + 1;
        }
    }
    return *this;
}

CommandLine CommandLineBuilder::take()
{
    line_.text = normalised(line_.text);
    // Moves the line out, so the builder is spent after this.
    return std::move(line_);
}

QString CommandLineBuilder::normalised(QString text) const
{
    if (profile_.backslashesOnCommandLines)
        text.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return text;
}

Composition composeCommandLines(const FieldTexts& fields, const OptionValues& options,
                                const PlatformProfile& profile)
{
    Composition result;
    result.executableFileName = profile.executableFileName;
    for (Tool tool : kTools) {
        const ToolDescriptor& descriptor = toolDescriptor(tool);
        CommandLineBuilder line(consoleToolPath(descriptor.consoleTool, profile), profile);
        descriptor.arguments(line, fields, options);
        result.commands[toolIndex(tool)] = line.take();
    }
    return result;
}

}  // namespace quarnel
