#include "operations/requests.h"

#include "operations/path_parts.h"

namespace quarnel {

namespace {

// A folder still empty here means a relative input without any folder: appending a separator would
// make it the root folder, so it stays empty and the output lands beside the input.
void endWithSeparator(QString& folder, const PlatformProfile& profile)
{
    if (!folder.isEmpty() && !profile.trailingSeparators.contains(folder.back()))
        folder += profile.appendedSeparator;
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
    return now.toString(QStringLiteral("yyyyMMdd_hh.mm.ss_"));
}

RequestPlan planRequest(Tool tool, const FieldTexts& fields, const RadioChoices& radios,
                        const OptionValues& previous, const QDateTime& now,
                        const PlatformProfile& profile)
{
    const ToolDescriptor& descriptor = toolDescriptor(tool);
    RequestPlan plan{.refusal = fields.inputFile.isEmpty() ? std::optional(inputMissingMessage())
                                                           : descriptor.refusal(fields, profile),
                     .fields = fields,
                     .options = previous};
    if (plan.refusal)
        return plan;

    FieldTexts& f = plan.fields;
    if (f.outputFolder.isEmpty())
        f.outputFolder = folderPart(f.inputFile, profile);
    descriptor.defaultName(f, fileNamePart(f.inputFile, profile), now);
    endWithSeparator(f.outputFolder, profile);
    descriptor.options(radios, f, plan.options);
    return plan;
}

}  // namespace quarnel
