#include "operations/command_composition.h"

namespace quarnel {

namespace {

// Builds the text and the words of one command line side by side, so the words never have to be
// parsed back out of the text.
class LineBuilder {
public:
    LineBuilder(const QString& toolWord, const PlatformProfile& profile) : profile_(profile)
    {
        line_.text = toolWord;
        line_.words.append(normalised(toolWord));
    }

    // Double quotes around the text, nothing escaped; one word for the tool.
    LineBuilder& quoted(const QString& text)
    {
        line_.text += QLatin1String(" \"") + text + QLatin1Char('"');
        line_.words.append(normalised(text));
        return *this;
    }

    // Inserted unchanged; the tool sees it split at blanks, and an empty one not at all.
    LineBuilder& bare(const QString& text)
    {
        line_.text += QLatin1Char(' ') + text;
        const QString words = normalised(text);
        qsizetype start = 0;
        for (qsizetype i = 0; i <= words.size(); ++i) {
            if (i == words.size() || isBlank(words.at(i))) {
                if (i > start)
                    line_.words.append(words.mid(start, i - start));
                start = i + 1;
            }
        }
        return *this;
    }

    CommandLine take()
    {
        line_.text = normalised(line_.text);
        return std::move(line_);
    }

private:
    static bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

    QString normalised(QString text) const
    {
        if (profile_.backslashesOnCommandLines)
            text.replace(QLatin1Char('/'), QLatin1Char('\\'));
        return text;
    }

    const PlatformProfile& profile_;
    CommandLine line_;
};

}  // namespace

Composition composeCommandLines(const CompositionFields& fields, const OptionValues& options,
                                const QString& toolPrefix, const PlatformProfile& profile)
{
    const QString outputPath = fields.outputFolder + fields.outputName;
    const bool saving = options.saveFlag == QLatin1String("Y");

    Composition result;
    result.executableFileName = profile.executableFileName;

    LineBuilder checksum(toolPrefix + profile.checksumTool, profile);
    checksum.quoted(fields.inputFile).bare(options.saveFlag);
    if (saving)
        checksum.quoted(outputPath);
    result.commands[ChecksumCommand] = checksum.take();

    result.commands[CompareCommand] = LineBuilder(toolPrefix + profile.compareTool, profile)
                                          .quoted(fields.inputFile)
                                          .quoted(fields.compareWith)
                                          .bare(options.compareMode)
                                          .bare(options.saveFlag)
                                          .take();

    result.commands[JoinCommand] = LineBuilder(toolPrefix + profile.splitJoinTool, profile)
                                       .quoted(fields.inputFile)
                                       .quoted(outputPath)
                                       .take();

    result.commands[SplitCommand] = LineBuilder(toolPrefix + profile.splitJoinTool, profile)
                                        .quoted(fields.inputFile)
                                        .bare(fields.chunkSize)
                                        .bare(options.sizeUnitLetter)
                                        .bare(options.saveFlag)
                                        .quoted(outputPath)
                                        .take();
    return result;
}

}  // namespace quarnel
