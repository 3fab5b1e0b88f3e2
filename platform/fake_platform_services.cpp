/*
 * Answers the window's requests from values set in advance, without opening dialogs itself.
 */
#include "platform/fake_platform_services.h"

namespace quarnel {

bool FakePlatformServices::showErrorBox(const QString& title, const QString& text)
{
    errorBoxes.append({title, text});
    return errorBoxAnswer;
}

QString FakePlatformServices::chooseExistingFile(const QString& title, const QString& startFileName)
{
    fileDialogs.append({title, startFileName});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString FakePlatformServices::chooseFolder(const QString&)
{
    // Unlike a file dialog, a folder request leaves no record.
    return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
}

void FakePlatformServices::startConsoleTool(const CommandLine& command)
{
    // Recorded before the launcher runs, so a launch that throws LaunchError is listed too.
    launches.append(command);
    if (launcher) {
        if (const int error = launcher(command); error != 0)
            throw LaunchError(command.text, error);
    }
}

}  // namespace quarnel
