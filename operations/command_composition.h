// Composes the four console tool command lines from the window's fields and the option values.
#pragma once

#include "operations/platform_profile.h"

#include <QStringList>

#include <array>

namespace quarnel {

// The option values that the last request chose ("Y"/"N", "Y"/"N", "B"/"K"/"M"); empty at start.
struct OptionValues {
    QString saveFlag;
    QString compareMode;
    QString sizeUnitLetter;
};

// The field texts that the composition reads, as they stand.
struct CompositionFields {
    QString inputFile;      // FileNameEdit1
    QString compareWith;    // FileNameEdit2
    QString outputFolder;   // DirectoryEdit1
    QString outputName;     // EditOutName
    QString chunkSize;      // EditSize
};

// One command line, as text (for messages and for Windows) and as the words a tool receives,
// words[0] being the tool path. The words are built directly, never parsed back from the text.
struct CommandLine {
    QString text;
    QStringList words;
    friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// Entries of the command line array; the behaviour numbers them 1 to 4 in this order.
enum CommandEntry { ChecksumCommand = 0, CompareCommand = 1, JoinCommand = 2, SplitCommand = 3 };

struct Composition {
    std::array<CommandLine, 4> commands;
    QString executableFileName;
};

Composition composeCommandLines(const CompositionFields& fields, const OptionValues& options,
                                const QString& toolPrefix, const PlatformProfile& profile);

}  // namespace quarnel
