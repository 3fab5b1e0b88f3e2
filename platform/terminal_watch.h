// Watches a terminal started for a console tool until it has started the tool's script, and
// reports, once, a terminal that ended without starting it (xterm without an X display, say).
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

namespace quarnel {

class TerminalWatch : public QObject {
    Q_OBJECT

public:
    using Report = std::function<void(const QString& message)>;

    // Watches `watchFolder` (see readTerminalOutcome) for `terminal`, started for `toolName`.
    // A terminal that ends with a success status may have handed the window to a server of its
    // own (GNOME Terminal does): it has `patience` to start the script. The watch removes the
    // folder and deletes itself when it is over.
    TerminalWatch(const QString& watchFolder, const QString& terminal, const QString& toolName,
                  std::chrono::milliseconds patience, Report report, QObject* parent = nullptr);
    ~TerminalWatch() override;

private:
    void look();
    void finish();

    QString watchFolder_;
    QString terminal_;
    QString toolName_;
    std::chrono::steady_clock::time_point deadline_;
    Report report_;
    QTimer timer_;
};

}  // namespace quarnel
