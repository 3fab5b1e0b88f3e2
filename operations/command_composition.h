// Composes the four console tool command lines from the window's fields and the option values.
#pragma once

#include "operations/fields.h"
#include "operations/platform_profile.h"
#include "operations/tools.h"

#include <QStringList>

#include <array>

namespace quarnel {

// The option values that the last request chose ("Y"/"N", "Y"/"N", "B"/"K"/"M"); empty at start.
struct OptionValues {
    QString saveFlag;
    QString compareMode;
    QString sizeUnitLetter;
};

// One command line, as text (for messages and for Windows) and as the words a tool receives,
// words[0] being the tool path. The words are built directly, never parsed back from the text.
struct CommandLine {
    QString text;
    QStringList words;
    // Which word names the file that the tool's window is titled with (its input), or -1.
    qsizetype titledWord = -1;
    friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// Builds the text and the words of one command line side by side, so the words never have to be
// parsed back out of the text.
class CommandLineBuilder {
public:
    CommandLineBuilder(const QString& toolWord, const PlatformProfile& profile);

    // Double quotes around the text, nothing escaped; one word for the tool.
    CommandLineBuilder& quoted(const QString& text);
    // A quoted word that names the file the tool's window is titled with.
    CommandLineBuilder& titledFile(const QString& text);
    // Inserted unchanged; the tool sees it split at blanks, and an empty one not at all.
    CommandLineBuilder& bare(const QString& text);
    CommandLine take();

private:
    QString normalised(QString text) const;

    const PlatformProfile& profile_;
    CommandLine line_;
};

struct Composition {
    std::array<CommandLine, kTools.size()> commands;  // one a tool, in the order of kTools
    QString executableFileName;
    const CommandLine& of(Tool tool) const { return commands[toolIndex(tool)]; }
};

Composition composeCommandLines(const FieldTexts& fields, const OptionValues& options,
                                const PlatformProfile& profile);

}  // namespace quarnel
