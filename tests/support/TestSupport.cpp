/*
 * Installs test doubles for the program's message boxes and fatal exit, builds a throwaway copy of
 * the data folder that the program adopts as its own, and runs the whole program or a simulated
 * drive in-process. Each recorder saves the handler it replaces and puts it back when destroyed,
 * so nested recorders must be destroyed in reverse order of creation. WaitUntil and
 * ProcessEventsFor pump the Qt event loop so that windows, timers and the simulated port make
 * progress while a test waits. AnswerNextFileDialog polls for the active modal file dialog with a
 * timer and fills it in.
 */
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/WinMain.h"
#include "app/Windows.h"
#include "link/ConnectionWindow.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "pages/AddRequest.h"
#include "platform/ProcessExit.h"
#include "sim/DriveSim.h"
#include "sim/SimulatedPort.h"

namespace fs = std::filesystem;

MessageRecorder::MessageRecorder()
{
    // The lambda captures this, so the recorder must outlive every box raised while it is
    // installed; m_previous keeps the handler that was active before, for the destructor.
    m_previous = SetMessageBoxHandler([this](const MessageBoxRequest& request) {
        Boxes.push_back(request);
        if (OnBox)
            OnBox(request);
        // The box is recorded and OnBox runs before an answer is chosen. Queued answers are used
        // first in, first out; once the queue is empty a YesNo box gets Yes and any other box Ok.
        // For example, with two queued No answers, a third question gets Yes.
        if (!Answers.empty()) {
            const MessageResult answer = Answers.front();
            Answers.pop_front();
            return answer;
        }
        return request.Buttons == MessageButtons::YesNo ? MessageResult::Yes : MessageResult::Ok;
    });
}

// Reinstalls the handler saved at construction; a recorder destroyed out of order would reinstall
// a handler that points at a dead recorder.
MessageRecorder::~MessageRecorder() { SetMessageBoxHandler(m_previous); }

// The texts come in the order the boxes appeared; Clear empties Boxes but keeps Answers and OnBox.
QStringList MessageRecorder::Texts() const
{
    QStringList texts;
    for (const MessageBoxRequest& box : Boxes)
        texts << box.Text;
    return texts;
}

KillRecorder::KillRecorder()
{
    // The killed flag is cleared here and again in the destructor, so a kill from another test
    // never shows up in this one. While installed, each kill request only increments Count and the
    // process keeps running.
    ResetApplicationKilled();
    m_previous = SetKillApplicationHandler([this] { ++Count; });
}

KillRecorder::~KillRecorder()
{
    SetKillApplicationHandler(m_previous);
    ResetApplicationKilled();
}

TempAppDir::TempAppDir()
{
    // mkdtemp rewrites the six X characters in place, which is why the pattern is a writable
    // array; the trailing '/' lets relative paths be appended directly.
    char pattern[] = "/tmp/tessaline-app-XXXXXX";
    m_path = std::string(::mkdtemp(pattern)) + "/";
    // The whole data folder is copied recursively, so a test can overwrite or delete files without
    // touching the source tree.
    fs::copy(fs::path(TESSALINE_SOURCE_DIR) / "data", m_path, fs::copy_options::recursive);
    // The program derives its folders from this executable path inside the copy, so its readers
    // find the copied files.
    OverrideExecutablePathForTesting(m_path + "tessaline");
    SetAppDirFromExecutable(m_path + "tessaline");
}

TempAppDir::~TempAppDir()
{
    // Errors are swallowed so that the destructor never throws.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

void TempAppDir::Write(const std::string& relative, const std::string& text) const
{
    // Parent folders are created first, so a path such as "a/b.txt" works in a fresh subfolder;
    // trunc replaces earlier content, and binary mode keeps line endings byte for byte.
    fs::create_directories(fs::path(m_path + relative).parent_path());
    std::ofstream(m_path + relative, std::ios::binary | std::ios::trunc) << text;
}

void TempAppDir::Remove(const std::string& relative) const
{
    std::error_code ignored;
    // remove_all deletes a file or a whole folder; a missing path is not an error.
    fs::remove_all(m_path + relative, ignored);
}

void TempAppDir::MakeDirectory(const std::string& relative) const { fs::create_directories(m_path + relative); }

std::string TempAppDir::Read(const std::string& relative) const
{
    // A missing file reads as an empty string.
    std::ifstream file(m_path + relative, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void ResetStartUpState()
{
    // These globals keep their values from an earlier in-process run; polling is turned off so
    // that no scan runs until a test enables it.
    LanguageCount = 0;
    Languages.clear();
    LanguagePack.clear();
    PollingEnabled = false;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Returns true as soon as the condition holds. At the deadline the condition is checked once
    // more, so a state reached during the last pass still counts. Each pass handles up to 10 ms of
    // events, checks again, and sleeps 2 ms only if the condition is still false.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return condition();
        // What is already on its way (an activation) needs no sleep.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (condition())
            break;
        QThread::msleep(2);
    }
    return true;
}

void ProcessEventsFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // Unlike WaitUntil this has no early exit. It runs at least the given time and may overshoot
    // by up to one pass (about 12 ms); zero or a negative value runs nothing.
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

SimulatedDrive::SimulatedDrive(const std::string& portName, const std::string& serial, uint16_t productId)
    : m_port(std::make_unique<SimulatedPort>(portName, 0x1A2B, productId))
{
    m_port->Drive().SetSerialNumber(serial);
    // The dictionary name is "1A2B" followed by the product as four uppercase hex digits: 0x00C4
    // gives 1A2B00C4.eds, 12 characters plus the terminator within 16.
    char eds[16];
    std::snprintf(eds, sizeof eds, "1A2B%04X.eds", productId);
    // A port that fails to start does not throw; Started() reports the result.
    m_started = m_port->Start(std::string(TESSALINE_SOURCE_DIR) + "/data/dictionary/" + eds);
}

SimulatedDrive::~SimulatedDrive() = default;

DriveSim& SimulatedDrive::Sim() { return m_port->Drive(); }

// Unplug reaches the drive through the port, which stays alive until the SimulatedDrive is
// destroyed.
void SimulatedDrive::Unplug() { m_port->Drive().HangUp(); }

RunningProgram::RunningProgram()
{
    // The globals are reset before CreateAllWindows because the windows read them when they are
    // created; DeviceChanged set to true makes the monitor scan at once.
    LanguagePack.clear();
    Connected = false;
    PollingEnabled = false;
    RefreshPeriod = 1000;
    DeviceChanged = true;  // the first scan of a starting program
    for (auto& mark : AddRequest)
        mark = false;
    CreateAllWindows();
    // Blocks until the device list window has applied at least one scan or 10 s have passed,
    // whichever comes first.
    WaitUntil([] { return WindowDevList && WindowDevList->AppliedScanCount() >= 1; }, 10000);
}

RunningProgram::~RunningProgram()
{
    // Polling is suspended before the windows are destroyed, so no scan reaches a window that is
    // being torn down; the globals are then reset for the next run.
    SuspendPolling();
    Connected = false;
    DestroyAllWindows();
    RefreshPeriod = 1000;
    for (auto& mark : AddRequest)
        mark = false;
}

void AnswerNextFileDialog(QObject* owner, const std::string& path, std::function<void()> onAccept)
{
    // The timer is parented to owner, so it is deleted with owner even if no dialog ever finishes;
    // ticks is shared so that every timeout sees the same count.
    auto* picker = new QTimer(owner);
    const QString chosen = QString::fromStdString(path);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(picker, &QTimer::timeout, [picker, chosen, ticks, onAccept] {
        // Ticks only count while a file dialog is the active modal widget; with any other modal
        // widget, or none, the timer just fires again 10 ms later.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (++*ticks > 300) {  // a file the dialog will not take: fail, do not hang
            ADD_FAILURE() << "the file dialog did not take " << chosen.toStdString();
            dialog->reject();
            return;
        }
        // The connections are made on the first tick only, so repeated ticks add no duplicate
        // handlers; SingleShotConnection drops each one after its first emission.
        if (*ticks == 1) {
            if (onAccept)
                QObject::connect(dialog, &QDialog::accepted, dialog, onAccept, Qt::SingleShotConnection);
            // The same dialog opens again on the next click: this picker is done with it.
            QObject::connect(dialog, &QDialog::finished, picker, &QTimer::stop, Qt::SingleShotConnection);
            // finished is emitted on accept and on reject, so the timer stops and is deleted
            // either way, including after the reject on tick 301.
            QObject::connect(dialog, &QDialog::finished, picker, &QObject::deleteLater, Qt::SingleShotConnection);
        }
        // The path typed into the file name field, then Open. The dialog
        // drops the last choice's selection only once its field has the
        // focus, which comes late on a busy machine: drop it here.
        if (auto* files = dialog->findChild<QAbstractItemView*>("listView"))
            files->clearSelection();
        // Each tick types the path again and accepts again; if the dialog stays open, the next
        // tick retries, until tick 301 rejects it, about 3 s later.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(chosen);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    picker->start(10);
}
