/*
 * Holds what differs between the four tools as one table of texts and functions, so that request
 * and composition code needs no case for each tool. planRequest calls a descriptor's refusal, then
 * its name default, then its options step. composeCommandLines calls the arguments function of
 * every tool, so those functions also run with fields and options that another tool's request set.
 */
#include "operations/tools.h"

#include "operations/command_composition.h"
#include "operations/fields.h"
#include "operations/path_parts.h"
#include "operations/requests.h"

namespace quarnel {

namespace {

QString yesNo(int selectedItem)
{
    // No selection (-1) counts as "N", as does every item but the first.
    return selectedItem == 0 ? QStringLiteral("Y") : QStringLiteral("N");
}

QString outputPath(const FieldTexts& fields)
{
    // Relies on planRequest having ended a non-empty folder with a separator: "out/" and "a.bin"
    // give "out/a.bin".
    return fields.outputFolder + fields.outputName;
}

std::optional<QString> noRefusal(const FieldTexts&, const PlatformProfile&)
{
    return std::nullopt;
}

void nameAfterInput(FieldTexts& fields, const QString& inputName, const QDateTime&)
{
    if (fields.outputName.isEmpty())
        fields.outputName = inputName;
}

// --- Checksum ---

void checksumName(FieldTexts& fields, const QString& inputName, const QDateTime& now)
{
    if (fields.outputName.isEmpty())
        fields.outputName = timestampPrefix(now) + inputName + QLatin1String(".check");
}

void checksumOptions(const RadioChoices& radios, FieldTexts& fields, OptionValues& options)
{
    options.saveFlag = yesNo(radios.saveChecksum);
    // This step runs after the folder and name defaults and wipes what they filled in; run
    // earlier, the defaults would put both back.
    if (options.saveFlag == QLatin1String("N")) {
        fields.outputFolder.clear();
        fields.outputName.clear();
    }
}

void checksumArguments(CommandLineBuilder& line, const FieldTexts& fields, const OptionValues& options)
{
    line.titledFile(fields.inputFile).bare(options.saveFlag);
    // With "N" the line ends at the flag. The checksum, compare and split steps all write
    // saveFlag, so its value may come from another tool's request.
    if (options.saveFlag == QLatin1String("Y"))
        line.quoted(outputPath(fields));
}

// --- Compare ---

std::optional<QString> compareRefusal(const FieldTexts& fields, const PlatformProfile&)
{
    if (fields.compareWith.isEmpty())
        return compareWithMissingMessage(fields.inputFile);
    return std::nullopt;
}

// The compare tool names its output itself.
void compareName(FieldTexts& fields, const QString&, const QDateTime&)
{
    // Drops even a name already in the field, which nameAfterInput would keep.
    fields.outputName.clear();
}

void compareOptions(const RadioChoices& radios, FieldTexts&, OptionValues& options)
{
    options.compareMode = yesNo(radios.byteComparison);
    options.saveFlag = yesNo(radios.saveComparison);
}

void compareArguments(CommandLineBuilder& line, const FieldTexts& fields, const OptionValues& options)
{
    // Both flags are "Y" or "N", so a swap would still look valid: compareMode goes first,
    // saveFlag second.
    line.titledFile(fields.inputFile).quoted(fields.compareWith).bare(options.compareMode).bare(options.saveFlag);
}

// --- Join ---

std::optional<QString> joinRefusal(const FieldTexts& fields, const PlatformProfile& profile)
{
    // The match is exact and covers only the last extension: "film.avi.001" passes, "film.avi.002"
    // does not.
    if (extensionPart(fields.inputFile, profile) != QLatin1String(".001"))
        return notFirstChunkMessage();
    return std::nullopt;
}

// Leaves the previous request's options standing, as the join line uses none of them.
void joinOptions(const RadioChoices&, FieldTexts&, OptionValues&) {}

void joinArguments(CommandLineBuilder& line, const FieldTexts& fields, const OptionValues&)
{
    line.titledFile(fields.inputFile).quoted(outputPath(fields));
}

// --- Split ---

void splitOptions(const RadioChoices& radios, FieldTexts&, OptionValues& options)
{
    switch (radios.sizeUnit) {
    case 0: options.sizeUnitLetter = QStringLiteral("B"); break;
    case 1: options.sizeUnitLetter = QStringLiteral("K"); break;
    case 2: options.sizeUnitLetter = QStringLiteral("M"); break;
    default: break;  // no item selected: the letter stays as it was
    }
    options.saveFlag = yesNo(radios.splitChecksum);
}

void splitArguments(CommandLineBuilder& line, const FieldTexts& fields, const OptionValues& options)
{
    line.titledFile(fields.inputFile)
        .bare(fields.chunkSize)
        .bare(options.sizeUnitLetter)
        .bare(options.saveFlag)
        .quoted(outputPath(fields));
}

// In the order of kTools.
const std::array<ToolDescriptor, kTools.size()> kDescriptors{{
    {{3, "ImageButtonChecksumApp", "btn_checksum", "Checksum", "Checksum",
      "Adler-32 and Fletcher-32 checksums of the input file", "Adler-32 and Fletcher-32 Checksum",
      "PanelChecksumFile"},
     true, "", ConsoleTool::Checksum, noRefusal, checksumName, checksumOptions, checksumArguments},
    {{4, "ImageButtonCompareApp", "btn_compare", "Compare", "Compare", "Compare the input file with another file",
      "", "PanelCompareFiles"},
     false, "* automatic naming *", ConsoleTool::Compare, compareRefusal, compareName, compareOptions,
     compareArguments},
    {{2, "ImageButtonJoinApp", "btn_join", "Join", "Join", "Join numbered chunks back into one file", "",
      "PanelJoinFiles"},
     true, "", ConsoleTool::SplitJoin, joinRefusal, nameAfterInput, joinOptions, joinArguments},
    {{1, "ImageButtonSplitApp", "btn_split", "Split", "Split", "Split the input file into numbered chunks",
      "Split the input file", "PanelSplitFile"},
     true, "", ConsoleTool::SplitJoin, noRefusal, nameAfterInput, splitOptions, splitArguments},
}};

}  // namespace

const ToolDescriptor& toolDescriptor(Tool tool)
{
    // Rows are found by position, so a row out of step with kTools would give one tool another's
    // functions.
    return kDescriptors[toolIndex(tool)];
}

std::optional<Tool> toolOfButton(int number)
{
    // Searched, not indexed, because the button numbers in the table run 3, 4, 2, 1.
    for (Tool tool : kTools) {
        if (toolFace(tool).buttonNumber == number)
            return tool;
    }
    return std::nullopt;
}

}  // namespace quarnel
