// The device list in the real program, run in-process against simulated
// drives on virtual ports: the listing, connect and disconnect by double
// clicks on the grid, a drive unplugged while connected, the status display
// that follows, and polling of a showing page.
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/WinMain.h"
#include "app/Windows.h"
#include "link/ConnectionWindow.h"
#include "link/LinkProtocol.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "pages/ParameterPage.h"
#include "sim/SimulatedPort.h"
#include "support/TestSupport.h"
#include "tools/EditSNWindow.h"

using namespace LinkProtocol;

namespace {

const char* const Serial1 = "TSL0000000000001";
const char* const Serial2 = "TSL0000000000002";

// Walks the whole transcript and adds one for each exchange whose command byte equals `command`,
// so an empty transcript gives 0. Tests use it to prove whether a request reached a simulated
// drive, for example that the serial number was read only once.
int Count(const std::vector<SimExchange>& transcript, uint8_t command)
{
    int count = 0;
    for (const SimExchange& exchange : transcript)
        count += exchange.Command == command;
    return count;
}

// Fixture for the whole program. SetUp puts the shared globals into an offline state with a scan
// pending, and TearDown destroys every window and closes any link a test left open. Each test
// therefore starts with no connection and gets its own first scan.
class DeviceListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::unsetenv("TESSALINE_VIRTUAL_PORTS");
        ResetStartUpState();
        Connected = false;
        // Setting DeviceChanged asks for a scan, and CreateAllWindows acts on it.
        // RowWithoutDriveGivesInterfaceError sets it false to hold the first scan back, and Rescan
        // sets it true to force another.
        DeviceChanged = true;
        DeviceCount = 0;
        TWindowDevList::MonitorTiming = {200};
    }

    void TearDown() override
    {
        DestroyAllWindows();
        // Only a test that ends connected leaves the link open. Here the session is closed before
        // the port, in the reverse order of connecting.
        if (Link.IsOpen()) {
            Link.CloseSession();
            Link.ClosePort();
        }
        // The globals are reset here as well as in SetUp, so state from this test cannot leak into
        // a fixture that skips SetUp's reset.
        Connected = false;
        PollingEnabled = false;
        DeviceCount = 0;
        DeviceChanged = true;
    }

    // The `drives` vector owns each SimulatedPort through a unique_ptr, so the returned reference
    // stays valid when later calls grow the vector.
    SimulatedPort& AddDrive(const std::string& name, uint16_t productId, const std::string& serial)
    {
        drives.push_back(std::make_unique<SimulatedPort>(name, 0x1A2B, productId));
        // A known type plays its own dictionary, an unknown one the servo's.
        char eds[32];
        // Product 0x0110 loads "1A2B0110.eds"; any other product, such as 0x0999 or 0x00C4, loads
        // "1A2B00C4.eds". %04X gives four upper-case hex digits.
        std::snprintf(eds, sizeof eds, "1A2B%04X.eds", productId == 0x0110 ? 0x0110 : 0x00C4);
        std::string message;
        // EXPECT is used rather than ASSERT because gtest's ASSERT needs a void function, and this
        // one returns a reference. A failed start still reports the simulator's message.
        EXPECT_TRUE(drives.back()->Start(std::string(TESSALINE_SOURCE_DIR) + "/data/dictionary/" + eds, &message))
            << message;
        drives.back()->Drive().SetSerialNumber(serial);
        return *drives.back();
    }

    // Starts the program and waits for the first scan to be shown.
    void Start()
    {
        CreateAllWindows();
        ASSERT_NE(WindowDevList, nullptr);
        // AppliedScanCount reaching 1 means the scan has been written to the grid. Only after that
        // can the test read cells and DeviceCount.
        ASSERT_TRUE(WaitUntil([] { return WindowDevList->AppliedScanCount() >= 1; }));
    }

    void ShowList()
    {
        WindowDevList->ShowForm();
        // The window must be exposed before DoubleClickRow, which sends a real mouse event to the
        // grid's viewport at a computed cell position.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(WindowDevList));
    }

    void DoubleClickRow(int row)
    {
        QTableWidget* grid = WindowDevList->DeviceGrid;
        // Rows are counted as in Cell, with row 0 holding the captions, so model row `row - 1` is
        // used. DoubleClickRow(2) clicks model row 1 in column 1. A row past the end gives an
        // invalid rect and fails here.
        const QRect cell = grid->visualRect(grid->model()->index(row - 1, 1));
        ASSERT_TRUE(cell.isValid()) << "row " << row;
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Connects to the drive in `row` by a double click and waits until the
    // status display shows the connection.
    void Connect(int row)
    {
        ShowList();
        DoubleClickRow(row);
        // Connected is already true right after the click, but the status text changes later, so
        // it is waited for.
        ASSERT_TRUE(Connected);
        ASSERT_TRUE(WaitUntil([] { return MainWindow->StatusText().contains("online"); }));
    }

    void Rescan()
    {
        // The current count is taken before the flag is raised, so only a scan applied after this
        // point ends the wait.
        const int applied = WindowDevList->AppliedScanCount();
        DeviceChanged = true;
        ASSERT_TRUE(WaitUntil([&] { return WindowDevList->AppliedScanCount() > applied; }));
    }

    // Takes the column first and the row second, with row 0 holding the captions.
    QString Cell(int column, int row) const { return WindowDevList->GridCell(column, row); }
    QString SerialNumberEdit() const { return WindowEditSN->CurrentSNEdit->text(); }

    // `dir` holds the files the program reads; tests remove or write them through it. `boxes`
    // records each message box and hands out queued answers, and `kills` counts program ends.
    TempAppDir dir;
    MessageRecorder boxes;
    KillRecorder kills;
    std::vector<std::unique_ptr<SimulatedPort>> drives;
};

TEST_F(DeviceListTest, ListsKnownDrivesAndConnectsOnDoubleClick)
{
    SimulatedPort& first = AddDrive("vdl1", 0x0110, Serial1);
    // A product with no known type is left out of the list. Three drives are added, but the grid
    // shows only two drive rows plus the caption row, and DeviceCount is 2, in port order vdl1
    // then vdl2.
    AddDrive("vdl9", 0x0999, "TSL0000000000009");  // no known type
    SimulatedPort& second = AddDrive("vdl2", 0x00C4, Serial2);
    Start();

    EXPECT_EQ(WindowDevList->windowTitle(), "Device list");
    EXPECT_EQ(Cell(0, 0), QString(QChar(0x2116)));
    EXPECT_EQ(Cell(1, 0), "Drive");
    EXPECT_EQ(Cell(2, 0), "Serial number");
    ASSERT_EQ(WindowDevList->GridRowCount(), 3);
    EXPECT_EQ(DeviceCount, 2);
    EXPECT_EQ(Cell(0, 1), "1");
    EXPECT_EQ(Cell(1, 1), "BS2-12 Stepper Drive");
    EXPECT_EQ(Cell(2, 1), Serial1);
    EXPECT_EQ(Cell(0, 2), "2");
    EXPECT_EQ(Cell(1, 2), "BD4-24 Servo Drive");
    EXPECT_EQ(Cell(2, 2), Serial2);
    EXPECT_TRUE(WindowDevList->DeviceGrid->isEnabled());
    EXPECT_EQ(MainWindow->StatusText(), "Comm status: offline");
    // 18 is the same picture index expected again after each disconnect below.
    EXPECT_EQ(MainWindow->StatusImageIndex(), 18);

    ShowList();
    // Grid row 2 is the servo on vdl2. Only that drive gets a session, and SelectedDeviceRow keeps
    // the grid's numbering.
    DoubleClickRow(2);
    EXPECT_TRUE(Connected);
    EXPECT_FALSE(WindowDevList->isVisible()) << "a connection hides the list";
    EXPECT_EQ(ConnectedDevice.PortNameText(), "vdl2");
    EXPECT_STREQ(ConnectedDevice.DeviceName, "BD4-24 Servo Drive");
    EXPECT_EQ(ConnectedDevice.ProductId, 0x00C4u);
    EXPECT_EQ(SelectedDeviceRow, 2);
    EXPECT_TRUE(second.Drive().SessionOpen());
    EXPECT_FALSE(first.Drive().SessionOpen());

    ASSERT_TRUE(WaitUntil([] {
        return MainWindow->StatusText() == QString("Comm status: BD4-24 Servo Drive online, S/N: ") + Serial2;
    }));
    EXPECT_EQ(SerialNumberEdit(), Serial2);
    EXPECT_TRUE(WindowEditSN->SaveButton->isEnabled());

    // The status picture blinks between the two online pictures.
    EXPECT_TRUE(WaitUntil([] { return MainWindow->StatusImageIndex() == 16; }, 3000));
    EXPECT_TRUE(WaitUntil([] { return MainWindow->StatusImageIndex() == 17; }, 3000));

    // Earlier boxes are cleared so the size check counts only the box from the status button. Its
    // lines are separated by "\r\n".
    boxes.Clear();
    MainWindow->StatusButtonClick();
    ASSERT_EQ(boxes.Boxes.size(), 1u) << boxes.Texts().join("\n").toStdString();
    EXPECT_EQ(boxes.Boxes[0].Text,
              "BD4-24 Servo Drive\r\nVendorID: 0x1A2B\r\nProductID: 0x00C4\r\nVirtual COM Port: vdl2");
    EXPECT_EQ(boxes.Boxes[0].Caption, "Connection information");
}

TEST_F(DeviceListTest, WhileConnectedTheListAsksToDisconnect)
{
    // The servo is on vdl1 here, so Connect(1) connects to it.
    SimulatedPort& first = AddDrive("vdl1", 0x00C4, Serial1);
    AddDrive("vdl2", 0x0110, Serial2);
    Start();
    Connect(1);

    // The connected drive's port is busy: its row shows the number the
    // serial number editor holds, the other drive's row its own.
    WindowEditSN->CurrentSNEdit->setText("TSL-FROM-EDITOR");
    Rescan();
    EXPECT_EQ(Cell(2, 1), "TSL-FROM-EDITOR");
    EXPECT_EQ(Cell(2, 2), Serial2);
    EXPECT_TRUE(Connected);
    EXPECT_EQ(Count(first.Drive().Transcript(), CmdReadSerialNumber), 1) << "only the first scan reached the drive";

    // The question names the connected drive whatever row was clicked.
    ShowList();
    // One No is queued for the first box. The second click's box gets no queued answer, and the
    // test treats that as Yes.
    boxes.Answers.push_back(MessageResult::No);
    DoubleClickRow(2);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Disconnect from BD4-24 Servo Drive, S/N: TSL-FROM-EDITOR");
    EXPECT_EQ(boxes.Boxes[0].Caption, "Question");
    EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Question);
    EXPECT_EQ(boxes.Boxes[0].Buttons, MessageButtons::YesNo);
    EXPECT_EQ(boxes.Boxes[0].Owner, MainWindow);
    EXPECT_TRUE(Connected) << "No leaves the connection";
    EXPECT_TRUE(first.Drive().SessionOpen());

    DoubleClickRow(2);  // answered Yes
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_FALSE(Connected);
    EXPECT_FALSE(Link.IsOpen());
    EXPECT_TRUE(WaitUntil([&] { return !first.Drive().SessionOpen(); })) << "the session was closed";
    // A disconnect leaves the list showing, unlike a connect, which hides it (see the first test).
    EXPECT_TRUE(WindowDevList->isVisible()) << "the list stays open";
    ASSERT_TRUE(WaitUntil([] { return MainWindow->StatusText() == "Comm status: offline"; }));
    EXPECT_EQ(SerialNumberEdit(), "");
    EXPECT_FALSE(WindowEditSN->SaveButton->isEnabled());
    EXPECT_EQ(MainWindow->StatusImageIndex(), 18);
}

TEST_F(DeviceListTest, DisconnectAndNewConnectBetweenTwoTicksAreBothSeen)
{
    AddDrive("vdl1", 0x00C4, Serial1);
    SimulatedPort& second = AddDrive("vdl2", 0x0110, Serial2);
    Start();
    Connect(1);

    // No event runs between the two: the status timer never sees the flag low.
    MainWindow->DisconnectClick();
    // setCurrentCell(1, 0) selects model row 1, which is the stepper on vdl2. Calling
    // DeviceGridDblClick directly avoids any event processing.
    WindowDevList->DeviceGrid->setCurrentCell(1, 0);
    WindowDevList->DeviceGridDblClick();
    ASSERT_TRUE(Connected);
    EXPECT_TRUE(second.Drive().SessionOpen());
    EXPECT_TRUE(WaitUntil([] {
        return MainWindow->StatusText() == QString("Comm status: BS2-12 Stepper Drive online, S/N: ") + Serial2;
    }));
    EXPECT_EQ(SerialNumberEdit(), Serial2);
    EXPECT_TRUE(PollingEnabled) << "polling resumed for the new connection";
}

TEST_F(DeviceListTest, RowWithoutDriveGivesInterfaceError)
{
    // With the scan held back, the grid has only the caption row and one empty row.
    // Double-clicking that empty row yields the interface error box.
    DeviceChanged = false;  // hold the first scan back
    CreateAllWindows();
    ASSERT_EQ(WindowDevList->GridRowCount(), 2);
    EXPECT_TRUE(WindowDevList->DeviceGrid->isEnabled());
    ShowList();
    DoubleClickRow(1);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Interface error. Try again.");
    EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
    EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Error);
    EXPECT_EQ(boxes.Boxes[0].Owner, MainWindow);
    EXPECT_FALSE(Connected);

    // A scan that finds no drive: one blank row, and the grid disabled.
    DeviceChanged = true;
    // No drives were added, so the scan finds none. The count must be exactly 1 because this is
    // the first scan since the windows were created.
    ASSERT_TRUE(WaitUntil([] { return WindowDevList->AppliedScanCount() == 1; }));
    EXPECT_EQ(WindowDevList->GridRowCount(), 2);
    EXPECT_EQ(Cell(0, 1), "");
    EXPECT_EQ(Cell(1, 1), "");
    EXPECT_FALSE(WindowDevList->DeviceGrid->isEnabled());
    EXPECT_EQ(DeviceCount, 0);
}

TEST_F(DeviceListTest, DriveThatRefusesTheSessionStaysUnconnectedSilently)
{
    SimulatedPort& drive = AddDrive("vdl1", 0x00C4, Serial1);
    Start();
    // Adds a fault for the open-session command. As the later comment says, it fires only once, so
    // a failed connect shows no box, closes the port and keeps the list open.
    drive.Drive().AddStepFault({CmdOpenSession, 1, SimFaultAction::WrongByte, 0x55});
    ShowList();
    DoubleClickRow(1);
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_FALSE(Connected);
    EXPECT_FALSE(Link.IsOpen()) << "the port was closed again";
    EXPECT_TRUE(WindowDevList->isVisible());

    DoubleClickRow(1);  // the fault fired once: this try connects
    EXPECT_TRUE(Connected);
}

TEST_F(DeviceListTest, UnpluggedDriveDropsTheConnectionWithoutMessage)
{
    SimulatedPort& drive = AddDrive("vdl1", 0x00C4, Serial1);
    Start();
    Connect(1);
    // The 15000 ms timeout leaves room for the device watcher to notice the missing port and for a
    // scan to follow.
    drive.Drive().HangUp();

    // The device watcher notices the vanished port and the next scan drops it.
    ASSERT_TRUE(WaitUntil([] { return !Connected; }, 15000));
    EXPECT_FALSE(Link.IsOpen());
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("\n").toStdString();
    ASSERT_TRUE(WaitUntil([] { return MainWindow->StatusText() == "Comm status: offline"; }));
    EXPECT_EQ(SerialNumberEdit(), "");
    EXPECT_FALSE(WindowEditSN->SaveButton->isEnabled());
    // No drive is left, so the scan disables the grid, as it did in
    // RowWithoutDriveGivesInterfaceError.
    EXPECT_FALSE(WindowDevList->DeviceGrid->isEnabled());
}

// The connected drive unplugged and another plugged in at once at the same
// port: the port is listed as before, under the same name, but the session's
// port leads nowhere now. The session ends and the list shows the new drive.
TEST_F(DeviceListTest, DriveReplacedAtOnceAtTheSamePortEndsTheSessionAndIsListedAnew)
{
    SimulatedPort& drive = AddDrive("vdl1", 0x00C4, Serial1);
    // The replacement is started on its own, with no port of its own. After the old drive hangs
    // up, it is linked at that drive's path.
    DriveSim replacement;
    std::string message;
    ASSERT_TRUE(replacement.LoadEdsFile(std::string(TESSALINE_SOURCE_DIR) + "/data/dictionary/1A2B00C4.eds", &message))
        << message;
    replacement.SetSerialNumber(Serial2);
    ASSERT_TRUE(replacement.Start(&message)) << message;
    Start();
    Connect(1);
    ASSERT_EQ(Cell(2, 1), Serial1);

    drive.Drive().HangUp();  // its link goes with it
    // HangUp removes the old drive's link, and only then can the replacement create a link at the
    // same path.
    ASSERT_TRUE(replacement.CreateLink(drive.LinkPath()));

    ASSERT_TRUE(WaitUntil([] { return !Connected; }, 15000)) << "the replugged drive was never noticed";
    EXPECT_FALSE(Link.IsOpen());
    ASSERT_TRUE(WaitUntil([] { return MainWindow->StatusText() == "Comm status: offline"; }));
    ASSERT_TRUE(WaitUntil([&] { return Cell(2, 1) == Serial2; }, 15000)) << Cell(2, 1).toStdString();
    EXPECT_EQ(DeviceCount, 1);
    EXPECT_TRUE(WindowDevList->DeviceGrid->isEnabled());
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("\n").toStdString();

    // The new drive connects as any other.
    Connect(1);
    EXPECT_EQ(SerialNumberEdit(), Serial2);
}

TEST_F(DeviceListTest, ShowingPageIsPolledAfterConnect)
{
    SimulatedPort& drive = AddDrive("vdl1", 0x00C4, Serial1);
    Start();
    Connect(1);
    // PageAtOrder(4) returns the page whose refresh flag is PageRefreshed[0]. The loop below
    // checks that no other code, 2 through PageCodeCount (index code - 1), was refreshed, because
    // only a showing page is polled.
    ParameterPage* errors = PageAtOrder(4);
    ASSERT_NE(errors, nullptr);
    errors->ShowForm();
    ASSERT_TRUE(WaitUntil([&] { return errors->State() == PageState::Loaded; }));
    ASSERT_TRUE(WaitUntil([&] { return PageRefreshed[0].load(); }));
    PageRows& rows = errors->Rows();
    ASSERT_GT(rows.RowCount(), 1);
    EXPECT_NE(rows.Cell(ColValue, 1), "");
    EXPECT_NE(rows.Cell(ColValue, 1), "#ERROR");
    // A nonzero count of object reads shows that the polled values came from the drive.
    EXPECT_GT(Count(drive.Drive().Transcript(), CmdReadObject), 0);
    for (int code = 2; code <= PageCodeCount; ++code)
        EXPECT_FALSE(PageRefreshed[code - 1]) << "page code " << code << " is not showing";
    errors->close();
}

TEST_F(DeviceListTest, MissingTypesFileEndsTheProgramAfterItsMessage)
{
    dir.Remove("devices/UnitID.cfg");
    bool mainWindowShowingAtBox = true;
    int killsAtBox = -1;
    // The callback records the state at the moment the box appears. This is how the test proves
    // that the main window was already hidden and that the end had not yet come.
    boxes.OnBox = [&](const MessageBoxRequest&) {
        mainWindowShowingAtBox = MainWindow->isVisible();
        killsAtBox = kills.Count;
    };
    CreateAllWindows();
    MainWindow->show();
    // The end happens after CreateAllWindows returns, so the test waits for the kill count to
    // reach 1.
    ASSERT_TRUE(WaitUntil([&] { return kills.Count == 1; }));
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QString::fromStdString(dir.File("devices/UnitID.cfg")) +
                                       " not found. Application will be closed.");
    EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
    EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Error);
    EXPECT_EQ(boxes.Boxes[0].Owner, MainWindow);
    EXPECT_FALSE(mainWindowShowingAtBox) << "the main window is hidden before the box";
    EXPECT_EQ(killsAtBox, 0) << "the box comes before the end";
}

// The window alone, for its language file and its design.
class DeviceListWindowTest : public ::testing::Test {
protected:
    // LanguagePack picks which section of the language file LoadLanguage reads. TearDown clears it
    // for the next test.
    void SetUp() override { LanguagePack = "English"; }
    void TearDown() override { LanguagePack.clear(); }

    TempAppDir dir;
    MessageRecorder boxes;
    KillRecorder kills;
    TWindowDevList window;
};

TEST_F(DeviceListWindowTest, CaptionsComeFromTheLanguageInUse)
{
    window.LoadLanguage();
    EXPECT_EQ(window.windowTitle(), "Device list");
    EXPECT_EQ(window.GridCell(1, 0), "Drive");
    // Reloading with a different language replaces the title and every caption without any message
    // box.
    LanguagePack = "Deutsch";
    window.LoadLanguage();
    EXPECT_EQ(window.windowTitle(), "Geräteliste");
    EXPECT_EQ(window.GridCell(0, 0), QString(QChar(0x2116)));
    EXPECT_EQ(window.GridCell(1, 0), "Antrieb");
    EXPECT_EQ(window.GridCell(2, 0), "Seriennummer");
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(DeviceListWindowTest, SectionWithoutEntriesChangesNothing)
{
    // When the English section has no entries, the title keeps its default "WindowDevList" and all
    // three captions stay empty.
    dir.Write("settings/DevListConfig.cfg", "Language.English\r\n{\r\n}\r\n");
    window.LoadLanguage();
    EXPECT_EQ(window.windowTitle(), "WindowDevList");
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(window.GridCell(column, 0), "") << column;
}

TEST_F(DeviceListWindowTest, MissingLanguageFileIsFatalWithoutOwner)
{
    dir.Remove("settings/DevListConfig.cfg");
    // Here no main window exists, so the box has no owner. The end is counted as soon as
    // LoadLanguage returns, with no waiting.
    window.LoadLanguage();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QString::fromStdString(dir.File("settings/DevListConfig.cfg")) +
                                       " not found. Application will be closed.");
    EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
    EXPECT_EQ(boxes.Boxes[0].Owner, nullptr);
    EXPECT_EQ(kills.Count, 1);
}

TEST_F(DeviceListWindowTest, DesignOfTheGrid)
{
    EXPECT_EQ(window.size(), QSize(453, 210));
    QTableWidget* grid = window.DeviceGrid;
    EXPECT_EQ(grid->columnCount(), 3);
    // Before any scan, the grid holds the caption row and one empty row.
    EXPECT_EQ(window.GridRowCount(), 2);
    EXPECT_EQ(grid->columnWidth(0), 42);
    EXPECT_EQ(grid->columnWidth(1), 202);
    EXPECT_EQ(grid->columnWidth(2), 202);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(grid->font().bold());
    EXPECT_EQ(grid->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_FALSE(grid->verticalHeader()->isVisible());
}

}  // namespace
