#include "operations/requests.h"

#include "operations/path_parts.h"

namespace quarnel {

namespace {

QString yesNo(int selectedItem)
{
    return selectedItem == 0 ? QStringLiteral("Y") : QStringLiteral("N");
}

// The refusals that come before any default is filled in: no input file, no file to compare with,
// a join input that is not a .001 chunk. The message of a refusal, or nothing.
std::optional<QString> refusalFor(Operation operation, const RequestFields& fields,
                                  const PlatformProfile& profile)
{
    if (fields.inputFile.isEmpty())
        return inputMissingMessage();
    if (operation == Operation::Compare && fields.compareWith.isEmpty())
        return compareWithMissingMessage(fields.inputFile);
    if (operation == Operation::Join
        && extensionPart(fields.inputFile, profile) != QLatin1String(".001"))
        return notFirstChunkMessage();
    return std::nullopt;
}

CommandEntry commandFor(Operation operation)
{
    switch (operation) {
    case Operation::Checksum: return ChecksumCommand;
    case Operation::Compare: return CompareCommand;
    case Operation::Join: return JoinCommand;
    case Operation::Split: return SplitCommand;
    }
    return ChecksumCommand;
}

}  // namespace

QString inputMissingMessage()
{
    return QStringLiteral("Please provide an input filename.");
}

QString compareWithMissingMessage(const QString& inputFile)
{
    return QStringLiteral("Please provide a file to compare with ") + inputFile;
}

QString notFirstChunkMessage()
{
    return QStringLiteral("Please provide a .001 filename.");
}

QString timestampPrefix(const QDateTime& now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    // The year in full, never cut to two digits.
    return QStringLiteral("%1%2%3_%4.%5.%6_")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}

RequestPlan planRequest(Operation operation, const RequestFields& fields, const RadioChoices& radios,
                        const OptionValues& previous, const QDateTime& now,
                        const PlatformProfile& profile)
{
    RequestPlan plan{.refusal = refusalFor(operation, fields, profile),
                     .fields = fields,
                     .options = previous,
                     .command = commandFor(operation)};
    if (plan.refusal)
        return plan;

    RequestFields& f = plan.fields;
    if (f.outputFolder.isEmpty())
        f.outputFolder = folderPart(f.inputFile, profile);

    const QString inputName = fileNamePart(f.inputFile, profile);
    switch (operation) {
    case Operation::Checksum:
        if (f.outputName.isEmpty())
            f.outputName = timestampPrefix(now) + inputName + QLatin1String(".check");
        break;
    case Operation::Compare:
        f.outputName.clear();
        break;
    case Operation::Join:
    case Operation::Split:
        if (f.outputName.isEmpty())
            f.outputName = inputName;
        break;
    }

    // A folder still empty here means a relative input without any folder: appending a separator
    // would make it the root folder, so it stays empty and the output lands beside the input.
    if (!f.outputFolder.isEmpty() && !profile.trailingSeparators.contains(f.outputFolder.back()))
        f.outputFolder += profile.appendedSeparator;

    OptionValues& o = plan.options;
    switch (operation) {
    case Operation::Checksum:
        o.saveFlag = yesNo(radios.saveChecksum);
        if (o.saveFlag == QLatin1String("N")) {
            f.outputFolder.clear();
            f.outputName.clear();
        }
        break;
    case Operation::Compare:
        o.compareMode = yesNo(radios.byteComparison);
        o.saveFlag = yesNo(radios.saveComparison);
        break;
    case Operation::Join:
        break;
    case Operation::Split:
        switch (radios.sizeUnit) {
        case 0: o.sizeUnitLetter = QStringLiteral("B"); break;
        case 1: o.sizeUnitLetter = QStringLiteral("K"); break;
        case 2: o.sizeUnitLetter = QStringLiteral("M"); break;
        default: break;  // no item selected: the letter stays as it was
        }
        o.saveFlag = yesNo(radios.checksumPieceout);
        break;
    }
    return plan;
}

}  // namespace quarnel
