#include "platform/terminal_watch.h"

#include "platform/terminal_command.h"

#include <QDir>

namespace quarnel {

TerminalWatch::TerminalWatch(const QString& watchFolder, const QString& terminal,
                             const QString& toolName, std::chrono::milliseconds patience,
                             Report report, QObject* parent)
    : QObject(parent),
      watchFolder_(watchFolder),
      terminal_(terminal),
      toolName_(toolName),
      deadline_(std::chrono::steady_clock::now() + patience),
      report_(std::move(report))
{
    connect(&timer_, &QTimer::timeout, this, &TerminalWatch::look);
    timer_.start(100);
}

TerminalWatch::~TerminalWatch()
{
    QDir(watchFolder_).removeRecursively();
}

void TerminalWatch::look()
{
    const TerminalOutcome outcome = readTerminalOutcome(watchFolder_);
    using State = TerminalOutcome::State;
    const bool late = std::chrono::steady_clock::now() >= deadline_;
    if (outcome.state == State::Started) {
        finish();
    } else if (outcome.state == State::Ended && (outcome.exitStatus != 0 || late)) {
        finish();
        report_(terminalFailureMessage(terminal_, toolName_, outcome));
    } else if (late) {
        finish();  // still opening: it may yet start the tool, and it shows its own window
    }
}

// The folder goes at once, not with the object: a report's box may stay open until the program
// is killed.
void TerminalWatch::finish()
{
    QDir(watchFolder_).removeRecursively();
    timer_.stop();
    deleteLater();
}

}  // namespace quarnel
