// Shared aids of the window tests: recorded message boxes and fatal exits,
// a private copy of the program's data folders, waiting with a deadline,
// and a simulated drive on a virtual port.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <ostream>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageBox.h"

class DriveSim;
class SimulatedPort;

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& texts, std::ostream* out) { *out << texts.join(", ").toStdString(); }

// Records every message box and answers it: from the queued answers first,
// then Ok (Yes for a question).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    std::vector<MessageBoxRequest> Boxes;
    std::deque<MessageResult> Answers;
    std::function<void(const MessageBoxRequest&)> OnBox;  // runs inside the box, before it answers
    QStringList Texts() const;
    void Clear() { Boxes.clear(); }

private:
    MessageBoxHandler m_previous;
};

// Replaces the fatal exit by a counter, so a test sees it instead of dying.
class KillRecorder {
public:
    KillRecorder();
    ~KillRecorder();
    int Count = 0;

private:
    std::function<void()> m_previous;
};

// A temporary copy of data/ (settings, devices, dictionary, dummy) that the
// program takes as its own folder; removed at the end.
class TempAppDir {
public:
    TempAppDir();
    ~TempAppDir();
    const std::string& Path() const { return m_path; }  // ends with '/'
    std::string File(const std::string& relative) const { return m_path + relative; }
    void Write(const std::string& relative, const std::string& text) const;
    void Remove(const std::string& relative) const;
    void MakeDirectory(const std::string& relative) const;  // e.g. in place of a file, which no reader can read
    std::string Read(const std::string& relative) const;

private:
    std::string m_path;
};

// The whole program in-process: every window created (after the shared state
// of an earlier run is reset), and destroyed again at the end. Waits for the
// device monitor's first scan, which drops a connection it does not list,
// so a test can connect afterwards.
class RunningProgram {
public:
    RunningProgram();
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
};

// The main window's language state and the polling flag as a fresh start
// finds them (tests that create the windows themselves).
void ResetStartUpState();

// Processes Qt events until `condition` holds; false at the deadline.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
// Processes Qt events for about `milliseconds` (only where a test must show
// that something does NOT happen).
void ProcessEventsFor(int milliseconds);

// Answers the next file dialog that opens with `path`, typed into its file
// name field, then Open; `onAccept` runs once the dialog has taken it.
// Call it, then click what opens the dialog. `owner` keeps the aid alive.
void AnswerNextFileDialog(QObject* owner, const std::string& path, std::function<void()> onAccept = {});

// A drive of the project (vendor 1A2B) on a pseudo-terminal,
// listed as the virtual port `portName`, with the given serial number.
class SimulatedDrive {
public:
    // Product 0x00C4, the servo drive, or 0x0110, the stepper drive: its
    // shipped EDS file is the drive's dictionary.
    explicit SimulatedDrive(const std::string& portName = "vsim0", const std::string& serial = "TSL0000000000001",
                            uint16_t productId = 0x00C4);
    ~SimulatedDrive();
    bool Started() const { return m_started; }
    DriveSim& Sim();
    // Removes the drive: the port vanishes from listings.
    void Unplug();

private:
    std::unique_ptr<SimulatedPort> m_port;
    bool m_started = false;
};
