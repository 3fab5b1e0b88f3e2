// Platform services for tests: records every box, dialog and launch, answers dialogs from queues.
#pragma once

#include "platform/platform_services.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace quarnel {

class FakePlatformServices : public PlatformServices {
public:
    struct ErrorBox {
        QString title;
        QString text;
    };
    struct FileDialog {
        QString title;
        QString startFileName;
    };

    void showMessage(const QString& text) override { messages.append(text); }
    bool showErrorBox(const QString& title, const QString& text) override;
    QString chooseExistingFile(const QString& title, const QString& startFileName) override;
    QString chooseFolder(const QString& startFolder) override;
    QDateTime currentDateTime() override { return now; }
    void startConsoleTool(const CommandLine& command) override;

    // What was shown or started, in order.
    QStringList messages;
    QList<ErrorBox> errorBoxes;
    QList<FileDialog> fileDialogs;
    QList<CommandLine> launches;

    // Answers: file dialogs take the next queued answer (empty, i.e. cancel, when none is left).
    QStringList fileAnswers;
    QStringList folderAnswers;
    bool errorBoxAnswer = true;  // OK
    QDateTime now = QDateTime(QDate(2006, 3, 3), QTime(14, 5, 9));
    // Returns the error number of a launch (0: started). By default every launch succeeds.
    std::function<int(const CommandLine&)> launcher;
};

}  // namespace quarnel
