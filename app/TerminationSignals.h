// SIGTERM and SIGINT (a logout, Ctrl+C in the terminal) end the program as
// closing the main window does: the drive's session is closed, the port
// released, and the message loop ends normally.
#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one instance at a time.
    TerminationSignals();
    // Puts back the handlers there were before.
    ~TerminationSignals() override;

private:
    void Arrived();

    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previousTerm {};
    struct sigaction m_previousInt {};
};
