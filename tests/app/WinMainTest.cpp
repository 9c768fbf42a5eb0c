// Start-up of the real program in-process: the 41 windows, the main window's
// state, every failure of the start-up and language files, the language
// switch, and the locking of the tool windows.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/AboutWindow.h"
#include "app/CommDenominator.h"
#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/SaveParamWindow.h"
#include "app/TerminationSignals.h"
#include "app/WinMain.h"
#include "app/Windows.h"
#include "link/ConnectionWindow.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "pages/ParameterPage.h"
#include "platform/ProcessExit.h"
#include "sim/DriveSim.h"
#include "support/TestSupport.h"
#include "tools/ODupdateWindow.h"
#include "util/WatchedState.h"

namespace {
const QStringList CreationOrder{
    "MainWindow", "WindowDevList", "WindowEditSN", "WindowODupdate", "WindowODpreview", "WindowDictionaryView",
    "WindowBasicOperations", "InputOutputWindow", "WindowCfgDriver", "WindowError", "WindowPropertyDriver",
    "WindowTPDO2", "WindowTPDO1", "WindowOthers", "WindowCfgMotor", "WindowHomingMode", "WindowVelocityMode",
    "WindowPositionMode", "WindowPulseMode", "WindowAnalogVelocityMode", "WindowAutoReverse", "WindowClockSwingMode",
    "WindowRPDO1", "WindowRPDO2", "WindowRPDO3", "WindowRPDO4", "WindowRPDO5", "WindowRPDO6", "WindowRPDO7",
    "WindowRPDO8", "WindowTPDO8", "WindowTPDO7", "WindowTPDO6", "WindowTPDO5", "WindowTPDO4", "WindowTPDO3",
    "WindowAbout", "WindowSaveParam", "WindowEditVal", "WindowBEMF", "LowCommD"};

// Connects the simulated drive "vsim0" as a double click in the device list
// does, so the device monitor keeps the connection.
bool ConnectAsTheDeviceListDoes()
{
    if (!Link.OpenPort(u"vsim0"))
        return false;
    Link.InitPort();
    if (!Link.OpenSession()) {
        Link.ClosePort();
        return false;
    }
    ConnectedDevice = DeviceEntry{};
    std::u16string(u"vsim0").copy(ConnectedDevice.PortName, 5);
    ConnectedDevice.VendorId = 0x1A2B;
    ConnectedDevice.ProductId = 0x00C4;
    std::snprintf(ConnectedDevice.DeviceName, sizeof ConnectedDevice.DeviceName, "%s", "BD4-24 Servo Drive");
    ++ConnectionCount;
    Connected = true;
    return true;
}

// A FIFO in place of a file. A reader that opened it blocking would wait
// for a writer for ever; should one still wait after a long grace, the FIFO
// is opened for writing, which lets it go and is recorded, so that fault
// fails the test instead of hanging it.
// Starts a copy of the real executable from `dir`, on the offscreen
// platform, its message boxes logged to messages.log there.
void StartProgramIn(const TempAppDir& dir, QProcess& program)
{
    QFile::copy(TESSALINE_BINARY_DIR "/tessaline", QString::fromStdString(dir.File("tessaline")));
    QFile::setPermissions(QString::fromStdString(dir.File("tessaline")), QFile::ExeOwner | QFile::ReadOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TESSALINE_MESSAGE_LOG", QString::fromStdString(dir.File("messages.log")));
    program.setProcessEnvironment(environment);
    program.start(QString::fromStdString(dir.File("tessaline")), {});
}

class FifoInPlaceOf {
public:
    explicit FifoInPlaceOf(std::string path) : m_path(std::move(path))
    {
        ::unlink(m_path.c_str());
        m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
        m_watch = std::thread([this] { Watch(); });
    }
    ~FifoInPlaceOf()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_doneChanged.notify_all();
        m_watch.join();
    }
    FifoInPlaceOf(const FifoInPlaceOf&) = delete;
    FifoInPlaceOf& operator=(const FifoInPlaceOf&) = delete;

    bool Made() const { return m_made; }
    bool ReaderWasStuck() const { return m_readerWasStuck; }

private:
    void Watch()
    {
        std::unique_lock lock(m_mutex);
        if (m_doneChanged.wait_for(lock, std::chrono::seconds(30), [this] { return m_done; }))
            return;
        while (!m_doneChanged.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; })) {
            // Succeeds only while a reader has the FIFO open.
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_readerWasStuck = true;
                ::close(fd);
            }
        }
    }

    const std::string m_path;
    bool m_made = false;
    std::atomic<bool> m_readerWasStuck{false};
    std::mutex m_mutex;
    std::condition_variable m_doneChanged;
    bool m_done = false;
    std::thread m_watch;
};

// Runs the program's start-up in a private copy of the data folders.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetStartUpState();
    }
    void TearDown() override { DestroyAllWindows(); }

    void Start() { CreateAllWindows(); }
    QString Caption(const char* item) const { return MainWindow->MenuItem(item)->text(); }

    TempAppDir dir;
    MessageRecorder boxes;
    KillRecorder kills;
};
}  // namespace

TEST_F(StartUp, WithEveryFileTheMainWindowComesUpOfflineAndAll41WindowsExist)
{
    Start();
    EXPECT_EQ(CreatedWindowNames(), CreationOrder);
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("\n").toStdString();
    EXPECT_EQ(kills.Count, 0);
    EXPECT_EQ(MainWindow->windowTitle(), "Tessaline :: Brivel");
    EXPECT_TRUE(MainWindow->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(MainWindow->StatusText(), "Comm status: offline");
    EXPECT_EQ(MainWindow->StatusImageIndex(), 18);
    EXPECT_FALSE(ApplicationEndRequested());
    EXPECT_TRUE(PollingEnabled);  // the language was applied
    EXPECT_EQ(Caption("Connection"), "Connection");
    EXPECT_EQ(Caption("Driver"), "Driver");
    EXPECT_EQ(Caption("DriverConfig"), "Driver configuration...");
    EXPECT_EQ(Caption("Others"), "Others...");
    EXPECT_EQ(Caption("BEMF"), "BEMF compensation");
    EXPECT_TRUE(MainWindow->MenuItem("L0")->isChecked());
    EXPECT_EQ(Caption("L0"), "English");
    EXPECT_EQ(Caption("L1"), "Deutsch");
    EXPECT_TRUE(MainWindow->MenuItem("L1")->isVisible());
    EXPECT_FALSE(MainWindow->MenuItem("L2")->isVisible());
    EXPECT_FALSE(MainWindow->MenuItem("UpDate")->isVisible());
    EXPECT_FALSE(MainWindow->MenuItem("UpDate")->isEnabled());
    EXPECT_FALSE(MainWindow->Logo->pixmap().isNull());
}

TEST_F(StartUp, EveryMenuItemShowsItsWindowThroughItsNamedHandler)
{
    Start();
    struct Item {
        const char* item;
        const char* handler;
        const char* window;
    };
    std::vector<Item> items = {
        {"ConnectList", "ConnectListClick", "WindowDevList"},
        {"BasicOperations", "BasicOperationsClick", "WindowBasicOperations"},
        {"IOPorts", "IOPortsClick", "InputOutputWindow"},
        {"ObjectDictionary", "ObjectDictionaryClick", "WindowDictionaryView"},
        {"DriverConfig", "DriverConfigClick", "WindowCfgDriver"},
        {"Others", "OthersClick", "WindowOthers"},
        {"Errors", "ErrorsClick", "WindowError"},
        {"InitSave", "InitSaveClick", "WindowSaveParam"},
        {"PropertiesDriver", "PropertiesDriverClick", "WindowPropertyDriver"},
        {"MotorConfig", "MotorConfigClick", "WindowCfgMotor"},
        {"BEMF", "BEMFClick", "WindowBEMF"},
        {"HomingMode", "HomingModeClick", "WindowHomingMode"},
        {"MultiVelocityMode", "MultiVelocityModeClick", "WindowVelocityMode"},
        {"MultiPositionMode", "MultiPositionModeClick", "WindowPositionMode"},
        {"PulseMode", "PulseModeClick", "WindowPulseMode"},
        {"CommDenominator", "CommDenominatorClick", "LowCommD"},
        {"About", "AboutClick", "WindowAbout"},
        {"ODUpDate", "ODUpDateClick", "WindowODupdate"}};
    std::vector<std::string> names;  // owns the generated texts
    names.reserve(32);
    for (const char* kind : {"RPDO", "TPDO"})
        for (int i = 1; i <= 8; ++i) {
            names.push_back(kind + std::to_string(i));
            names.push_back(names.back() + "Click");
            names.push_back("Window" + names[names.size() - 2]);
            items.push_back({names[names.size() - 3].c_str(), names[names.size() - 2].c_str(), names.back().c_str()});
        }
    auto shown = [](const char* window) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == window)
                return top->isVisible();
        return false;
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.item);
        MainWindow->MenuItem(item.item)->trigger();
        EXPECT_TRUE(shown(item.window));
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != MainWindow)
                top->hide();
        ASSERT_TRUE(QMetaObject::invokeMethod(MainWindow, item.handler)) << item.handler;
        EXPECT_TRUE(shown(item.window));
    }
    // The service items and the Language items have their handlers too.
    for (const char* handler : {"DownLoadClick", "ConvertToDFUClick", "SNviewClick", "L0Click", "L1Click"})
        EXPECT_TRUE(QMetaObject::invokeMethod(MainWindow, handler)) << handler;
    EXPECT_EQ(LanguagePack, "Deutsch");
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("\n").toStdString();
}

TEST_F(StartUp, MissingIconAndLogoAreReportedAndStartUpGoesOn)
{
    dir.Remove("dummy/icon.ico");
    dir.Remove("dummy/logo.jpg");
    Start();
    ASSERT_EQ(boxes.Boxes.size(), 2u) << boxes.Texts().join("\n").toStdString();
    EXPECT_EQ(boxes.Boxes[0].Text, "Can't open icon file.");
    EXPECT_EQ(boxes.Boxes[1].Text, QString::fromStdString(dir.File("dummy/logo.jpg")) + " not found.");
    for (const MessageBoxRequest& box : boxes.Boxes) {
        EXPECT_EQ(box.Caption, "Error");
        EXPECT_EQ(box.Icon, MessageIcon::Error);
        EXPECT_EQ(box.Owner, nullptr);
    }
    EXPECT_EQ(CreatedWindowNames().size(), 41);
    EXPECT_TRUE(MainWindow->Logo->pixmap().isNull());
    EXPECT_FALSE(ApplicationEndRequested());
}

// A picture that is no regular file counts as missing: the start-up goes on
// at once with the same messages, and the About window shows without one.
TEST_F(StartUp, PicturesThatAreNoRegularFilesCountAsMissingAndNeverHangTheStartUp)
{
    const FifoInPlaceOf icon(dir.File("dummy/icon.ico"));
    const FifoInPlaceOf logo(dir.File("dummy/logo.jpg"));
    const FifoInPlaceOf about(dir.File("dummy/About.jpg"));
    ASSERT_TRUE(icon.Made() && logo.Made() && about.Made());
    Start();
    WindowAbout->show();
    EXPECT_FALSE(icon.ReaderWasStuck());
    EXPECT_FALSE(logo.ReaderWasStuck());
    EXPECT_FALSE(about.ReaderWasStuck());
    ASSERT_EQ(boxes.Boxes.size(), 2u) << boxes.Texts().join("\n").toStdString();
    EXPECT_EQ(boxes.Boxes[0].Text, "Can't open icon file.");
    EXPECT_EQ(boxes.Boxes[1].Text, QString::fromStdString(dir.File("dummy/logo.jpg")) + " not found.");
    EXPECT_EQ(CreatedWindowNames().size(), 41);
    EXPECT_TRUE(MainWindow->Logo->pixmap().isNull());
    EXPECT_TRUE(WindowAbout->isVisible());
    EXPECT_FALSE(ApplicationEndRequested());
}

TEST_F(StartUp, MainWindowFilesThatCannotBeReadAskTheProgramToEndAfterAllWindows)
{
    struct Case {
        const char* file;
        bool menuTranslated;
        bool directory;  // unreadable rather than missing
    };
    for (const Case& c : {Case{"settings/StartConfig.cfg", true, false}, Case{"settings/TmpConfig.cfg", true, false},
                          Case{"settings/MainWindowConfig.cfg", false, false},
                          Case{"settings/StartConfig.cfg", true, true}, Case{"settings/TmpConfig.cfg", true, true},
                          Case{"settings/MainWindowConfig.cfg", false, true}}) {
        SCOPED_TRACE(std::string(c.file) + (c.directory ? " (directory)" : ""));
        TempAppDir own;
        MessageRecorder recorder;
        own.Remove(c.file);
        if (c.directory)
            own.MakeDirectory(c.file);
        LanguagePack.clear();
        Start();
        ASSERT_EQ(recorder.Boxes.size(), 1u) << recorder.Texts().join("\n").toStdString();
        EXPECT_EQ(recorder.Boxes[0].Text,
                  QString::fromStdString(own.File(c.file)) + " not found. Application will be closed.");
        EXPECT_EQ(recorder.Boxes[0].Owner, nullptr);
        EXPECT_EQ(recorder.Boxes[0].Caption, "Error");
        EXPECT_TRUE(ApplicationEndRequested());
        EXPECT_EQ(CreatedWindowNames().size(), 41);
        EXPECT_EQ(kills.Count, 0);
        EXPECT_EQ(Caption("Connection").isEmpty(), !c.menuTranslated);
        EXPECT_TRUE(PollingEnabled);
        DestroyAllWindows();
    }
}

TEST_F(StartUp, ALanguageCountThatIsNoNumberSkipsTheRestOfTheMainWindowsCreation)
{
    dir.Write("settings/StartConfig.cfg", "Language.Count = two;\r\nLanguage.Type[0].Name = \"English\";\r\n");
    Start();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "'two' is not a valid integer value");
    EXPECT_EQ(CreatedWindowNames().size(), 41);
    EXPECT_TRUE(Caption("Connection").isEmpty());
    EXPECT_FALSE(PollingEnabled);
}

TEST_F(StartUp, LanguageCountsOutsideOneToFiveKeepEveryItemAndNeverCrash)
{
    for (const char* count : {"0", "-3", "6", "2147483647"}) {
        SCOPED_TRACE(count);
        dir.Write("settings/StartConfig.cfg", std::string("Language.Count = ") + count +
                                                  ";\r\nLanguage.Type[0].Name = \"English\";\r\n");
        Start();
        EXPECT_TRUE(boxes.Boxes.empty());
        for (int k = 0; k < 5; ++k)
            EXPECT_TRUE(MainWindow->MenuItem(QString("L%1").arg(k))->isVisible());
        // An item without a language record behind it (a count below 1
        // makes none) changes nothing, its radio mark included.
        const bool hasRecords = std::atoi(count) > 0;
        MainWindow->MenuItem("L4")->trigger();
        EXPECT_TRUE(boxes.Boxes.empty());
        if (!hasRecords) {
            for (int k = 0; k < 5; ++k)
                EXPECT_FALSE(MainWindow->MenuItem(QString("L%1").arg(k))->isChecked()) << k;
        }
        DestroyAllWindows();
    }
}

TEST_F(StartUp, ALaterCountWithFewerRecordsKeepsTheEarlierItemsWithoutCaptions)
{
    dir.Write("settings/StartConfig.cfg", "Language.Count = 2;\r\nLanguage.Type[0].Caption = \"English\";\r\n"
                                          "Language.Count = -3;\r\n");
    Start();
    EXPECT_TRUE(boxes.Boxes.empty());
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(MainWindow->MenuItem(QString("L%1").arg(k))->isVisible(), k < 2) << k;
    EXPECT_NE(Caption("L0"), "English");  // the record went with the first table
    MainWindow->MenuItem("L0")->trigger();
    EXPECT_FALSE(MainWindow->MenuItem("L0")->isChecked());
}

TEST_F(StartUp, AMissingOrUnreadableLanguageFileOfAnotherWindowEndsTheProgramThere)
{
    for (const bool directory : {false, true}) {
        SCOPED_TRACE(directory ? "directory" : "missing");
        TempAppDir own;
        MessageRecorder recorder;
        KillRecorder killed;
        own.Remove("settings/CfgDriverConfig.cfg");
        if (directory)
            own.MakeDirectory("settings/CfgDriverConfig.cfg");
        Start();
        ASSERT_EQ(recorder.Boxes.size(), 1u);
        EXPECT_EQ(recorder.Boxes[0].Text, QString::fromStdString(own.File("settings/CfgDriverConfig.cfg")) +
                                              " not found. Application will be closed.");
        EXPECT_EQ(recorder.Boxes[0].Owner, MainWindow);
        EXPECT_EQ(killed.Count, 1);
        EXPECT_EQ(CreatedWindowNames().last(), "WindowCfgDriver");
        DestroyAllWindows();
        ResetApplicationKilled();
    }
}

TEST_F(StartUp, TheDeviceListsLanguageFileMessageHasNoOwner)
{
    dir.Remove("settings/DevListConfig.cfg");
    Start();
    ASSERT_FALSE(boxes.Boxes.empty());
    EXPECT_EQ(boxes.Boxes[0].Owner, nullptr);
    EXPECT_EQ(kills.Count, 1);
    EXPECT_EQ(CreatedWindowNames().last(), "WindowDevList");
}

TEST_F(StartUp, ALanguageSwitchTranslatesHiddenWindowsAndIsRemembered)
{
    Start();
    const QString englishCaption = WindowSaveParam->windowTitle();
    ASSERT_FALSE(WindowSaveParam->isVisible());
    MainWindow->MenuItem("L1")->trigger();
    EXPECT_TRUE(MainWindow->MenuItem("L1")->isChecked());
    EXPECT_EQ(LanguagePack, "Deutsch");
    EXPECT_EQ(Caption("Connection"), "Verbindung");
    EXPECT_NE(WindowSaveParam->windowTitle(), englishCaption);
    EXPECT_NE(PageAtOrder(3)->windowTitle(), "WindowCfgDriver");
    EXPECT_NE(dir.Read("settings/TmpConfig.cfg").find("LanguagePack = \"Deutsch\";"), std::string::npos);

    DestroyAllWindows();
    LanguagePack.clear();
    Start();
    EXPECT_TRUE(MainWindow->MenuItem("L1")->isChecked());
    EXPECT_EQ(Caption("Connection"), "Verbindung");
}

TEST_F(StartUp, ASwitchWithoutALanguagePackLineRewritesNothingAndAFailedReadNeverEmptiesTheFile)
{
    dir.Write("settings/TmpConfig.cfg", "Other = \"kept\";\r\n");
    Start();
    MainWindow->MenuItem("L1")->trigger();
    EXPECT_EQ(dir.Read("settings/TmpConfig.cfg"), "Other = \"kept\";\r\n");

    // The file vanishing before a switch: the message, and nothing written.
    dir.Remove("settings/TmpConfig.cfg");
    boxes.Clear();
    MainWindow->MenuItem("L0")->trigger();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_TRUE(boxes.Boxes[0].Text.endsWith("settings/TmpConfig.cfg not found. Application will be closed."));
    EXPECT_TRUE(dir.Read("settings/TmpConfig.cfg").empty());
}

TEST_F(StartUp, LockingDisablesTheToolWindowsButTheExceptedOne)
{
    Start();
    const std::vector<QWidget*> lockable = LockableWindows();
    ASSERT_EQ(lockable.size(), 35u);
    MainWindow->LockWindowsExcept(WindowODupdate);
    for (QWidget* window : lockable)
        EXPECT_EQ(window->isEnabled(), window == WindowODupdate) << window->objectName().toStdString();
    for (QWidget* other : {static_cast<QWidget*>(MainWindow), static_cast<QWidget*>(WindowAbout),
                           static_cast<QWidget*>(LowCommD)})
        EXPECT_TRUE(other->isEnabled());
    MainWindow->UnlockWindows();
    for (QWidget* window : lockable)
        EXPECT_TRUE(window->isEnabled());
    MainWindow->LockWindowsExcept(nullptr);
    for (QWidget* window : lockable)
        EXPECT_FALSE(window->isEnabled());
    MainWindow->UnlockWindows();
}

TEST_F(StartUp, DeviceChangeNotificationsBeforeAScanCountAsOne)
{
    // The device monitor takes the flag on its own thread, and each take
    // tells the state listeners there. The only other raise of the flag
    // from another thread than this one asks for the first scan.
    std::atomic<int> otherThreads{0};
    const std::thread::id testThread = std::this_thread::get_id();
    struct Listener {
        int Id;
        ~Listener() { RemoveStateListener(Id); }
    } listener{AddStateListener([&otherThreads, testThread] {
        if (std::this_thread::get_id() != testThread)
            ++otherThreads;
    })};
    auto takes = [&] { return otherThreads - 1; };
    // Every scan taken is shown: nothing pending.
    auto allShown = [&] { return !DeviceChanged && WindowDevList->AppliedScanCount() >= takes(); };

    DeviceChanged = true;  // the first scan of a starting program
    Start();
    ASSERT_TRUE(WaitUntil([] { return MainWindow->DeviceWatcherReady(); }));
    ASSERT_TRUE(WaitUntil([&] { return takes() >= 1 && allShown(); }, 10000));
    MainWindow->WMDeviceChange(0x0010);  // not a device change
    EXPECT_FALSE(DeviceChanged);

    // A flag, not a count: the ten raised before the monitor looks again
    // give one scan. A preempted loop lets it look between them; each look
    // seen during the loop allows one scan more, and one look may still be
    // on its way to the listeners when the loop ends.
    const int before = WindowDevList->AppliedScanCount();
    const int takesBefore = takes();
    for (int i = 0; i < 10; ++i)
        MainWindow->WMDeviceChange(WM_DEVICECHANGE);
    const int takenDuringTheLoop = takes() - takesBefore;
    ASSERT_TRUE(WaitUntil([&] { return WindowDevList->AppliedScanCount() > before && allShown(); }, 10000));
    EXPECT_LE(WindowDevList->AppliedScanCount(), before + takenDuringTheLoop + 2);
    EXPECT_FALSE(DeviceChanged);
}

// The real executable, started from a copy of its folder: a fatal error in
// a window ends it at once with 255; the main window's files only ask it to
// end, and it ends with 0 once every window exists.
TEST(Executable, ExitCodesOfTheFailurePaths)
{
    struct Case {
        const char* removed;
        int exitCode;
        const char* lastMessage;
    };
    for (const Case& c : {Case{"settings/PulseModeConfig.cfg", 255, "settings/PulseModeConfig.cfg not found."},
                          Case{"settings/StartConfig.cfg", 0, "settings/StartConfig.cfg not found."}}) {
        SCOPED_TRACE(c.removed);
        TempAppDir dir;
        dir.Remove(c.removed);
        QProcess program;
        StartProgramIn(dir, program);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exitCode);
        EXPECT_NE(dir.Read("messages.log").find(c.lastMessage), std::string::npos) << dir.Read("messages.log");
    }
}

TEST_F(StartUp, DisconnectDoesNothingOfflineAndClosingTheMainWindowDisconnectsFirst)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.Started());
    DeviceChanged = true;
    Start();
    // The device list's first scan probes the drive: let it end before the
    // test takes the drive's port.
    ASSERT_TRUE(WaitUntil([] { return WindowDevList->AppliedScanCount() >= 1; }));
    drive.Sim().ClearTranscript();
    MainWindow->MenuItem("Disconnect")->trigger();
    MainWindow->DisconnectTool->click();
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_TRUE(drive.Sim().Transcript().empty());

    // After a scan of its own, which would drop a drive it had not listed and
    // whose probe must not hold the drive's port when the test takes it.
    const int scansBefore = WindowDevList->AppliedScanCount();
    DeviceChanged = true;
    ASSERT_TRUE(WaitUntil([&] { return WindowDevList->AppliedScanCount() > scansBefore; }, 10000));
    ASSERT_TRUE(ConnectAsTheDeviceListDoes());
    ASSERT_TRUE(WaitUntil([] { return MainWindow->StatusText().contains("online"); }));

    MainWindow->close();
    EXPECT_FALSE(Connected);
    EXPECT_FALSE(Link.IsOpen());
    ASSERT_TRUE(drive.Sim().WaitForFinished(2, 5000));
    EXPECT_EQ(drive.Sim().Transcript().back().Command, 0x03);  // the session was closed
    EXPECT_FALSE(drive.Sim().SessionOpen());
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
}

TEST_F(StartUp, TerminationSignalsCloseTheSessionAsClosingTheMainWindowDoes)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.Started());
    const TerminationSignals handlers;
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const RunningProgram program;  // after the first scan, which would drop a drive it had not listed
        ASSERT_TRUE(ConnectAsTheDeviceListDoes());
        ASSERT_TRUE(WaitUntil([] { return MainWindow->StatusText().contains("online"); }));

        ASSERT_EQ(::raise(signal), 0);  // handled: the test process goes on
        ASSERT_TRUE(WaitUntil([] { return !Connected; }));
        EXPECT_FALSE(Link.IsOpen());
        EXPECT_TRUE(ApplicationEndRequested());
        ASSERT_TRUE(WaitUntil([&] { return !drive.Sim().SessionOpen(); }));
        EXPECT_EQ(drive.Sim().Transcript().back().Command, 0x03);  // the session was closed
        EXPECT_TRUE(boxes.Boxes.empty());
    }
}

// The real executable ends on SIGTERM and SIGINT with exit code 0, not killed
// by the signal.
TEST(Executable, TerminationSignalsEndTheProgramNormally)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        SimulatedDrive drive;  // its probe shows that the program is up
        ASSERT_TRUE(drive.Started());
        TempAppDir dir;
        QProcess program;
        StartProgramIn(dir, program);
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(WaitUntil([&] { return !drive.Sim().Transcript().empty(); }, 30000));
        ::kill(static_cast<pid_t>(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
}

// With FIFOs in place of the logo and the icon the real program comes up
// (both reported as missing, the device list probing the drive) and still
// ends on SIGTERM with exit code 0.
TEST(Executable, FifoPicturesLeaveTheStartUpAndSigtermWorking)
{
    SimulatedDrive drive;  // its probe shows that the windows are being created
    ASSERT_TRUE(drive.Started());
    TempAppDir dir;
    const FifoInPlaceOf icon(dir.File("dummy/icon.ico"));
    const FifoInPlaceOf logo(dir.File("dummy/logo.jpg"));
    ASSERT_TRUE(icon.Made() && logo.Made());
    QProcess program;
    StartProgramIn(dir, program);
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_TRUE(WaitUntil([&] { return !drive.Sim().Transcript().empty(); }, 60000)) << "the program never came up";
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(icon.ReaderWasStuck());
    EXPECT_FALSE(logo.ReaderWasStuck());
    const std::string messages = dir.Read("messages.log");
    EXPECT_NE(messages.find("Can't open icon file."), std::string::npos) << messages;
    EXPECT_NE(messages.find(dir.File("dummy/logo.jpg") + " not found."), std::string::npos) << messages;
}
