// The serial number editor with real widgets and key presses: composition
// from the entry fields and their corrections, decoding of the connected
// drive's number, Save against the simulated drive (the bytes it receives,
// the messages, the reboot) and the polling hand-over on every path.
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/Windows.h"
#include "link/ConnectionWindow.h"
#include "link/LinkProtocol.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "pages/PageTestSupport.h"
#include "sim/DriveSim.h"
#include "support/TestSupport.h"
#include "tools/EditSNWindow.h"

using namespace LinkProtocol;

namespace {
// Builds the byte sequence the drive should receive for a command that carries text: the command
// byte, then each character of the text, with no terminator appended.
std::vector<uint8_t> Bytes(uint8_t command, const std::string& text)
{
    std::vector<uint8_t> bytes{command};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// Keeps, in transcript order, only the exchanges whose command byte matches. The tests use it to
// count reboot exchanges, including at the moment a message box is raised.
std::vector<SimExchange> Exchanges(DriveSim& sim, uint8_t command)
{
    std::vector<SimExchange> found;
    for (const SimExchange& exchange : sim.Transcript())
        if (exchange.Command == command)
            found.push_back(exchange);
    return found;
}

// Each test gets a new editor that FormCreate has built but that is not yet shown. The shared
// Connected and PollingEnabled flags are reset in SetUp and TearDown so that no test inherits them
// from another. Tests that press keys or click must call Show first.
class EditSN : public testing::Test {
protected:
    void SetUp() override
    {
        // The language is set before FormCreate, so the captions checked later, such as "Current
        // serial number", are the English ones.
        LanguagePack = "English";
        Connected = false;
        PollingEnabled = false;
        window = std::make_unique<TWindowEditSN>();
        window->FormCreate();
    }
    void TearDown() override
    {
        window.reset();
        PollingEnabled = false;
        Connected = false;
    }

    // Waits until the window is exposed, so that focus, key presses and mouse clicks reach its
    // widgets.
    void Show()
    {
        window->ShowForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Replaces the field's text as a user does: select all, then type.
    void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        // keyClicks with an empty string would type nothing and leave the old text selected in
        // place, so Delete is sent instead to clear the selection and leave the field empty.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }

    // Moves one item at a time with the arrow keys, as a user would, so each step goes through the
    // box's own change handling and not through setCurrentIndex.
    void Choose(QComboBox* box, int index)
    {
        box->setFocus();
        while (box->currentIndex() < index)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index)
            QTest::keyClick(box, Qt::Key_Up);
    }

    QString NewSN() const { return window->NewSNEdit->text(); }
    // The four decoded fields of the current number, in the order model, line, date, number; each
    // one is "-" when nothing is decoded.
    QStringList Decoded() const
    {
        return {window->ModelCurOut->text(), window->LineCurOut->text(), window->DataCurOut->text(),
                window->NumberCurOut->text()};
    }

    // Members are built before SetUp runs, so the temporary folder already exists when FormCreate
    // reads the list files. The two recorders capture message boxes and kill requests, so the
    // tests can inspect them.
    TempAppDir appDir;
    MessageRecorder boxes;
    KillRecorder kills;
    std::unique_ptr<TWindowEditSN> window;
};
}  // namespace

TEST_F(EditSN, CreationFillsTheListsAndComposesTodaysNumber)
{
    EXPECT_EQ(window->size(), QSize(453, 210));
    EXPECT_EQ(window->ModelBox->geometry(), QRect(80, 43, 97, 21));
    EXPECT_EQ(window->YearEdit->geometry(), QRect(328, 43, 49, 21));
    EXPECT_FALSE(window->ModelBox->isEditable());
    EXPECT_TRUE(window->NewSNEdit->isReadOnly());
    EXPECT_FALSE(window->SaveButton->isEnabled());
    EXPECT_EQ(Decoded(), QStringList({"-", "-", "-", "-"}));

    ASSERT_EQ(window->ModelBox->count(), 2);
    EXPECT_EQ(window->ModelBox->itemText(1), "BS2-12");
    EXPECT_EQ(window->LineBox->count(), 3);
    EXPECT_EQ(window->ModelBox->currentIndex(), 0);
    EXPECT_EQ(window->LineBox->currentIndex(), 0);

    // Today from the clock; a run across midnight may see either day.
    const QDate today = QDate::currentDate();
    const QDate date(window->YearEdit->text().toInt(), window->MonthEdit->text().toInt(),
                     window->DayEdit->text().toInt());
    EXPECT_TRUE(date == today || date == today.addDays(-1)) << window->DayEdit->text().toStdString();
    EXPECT_EQ(window->NewNumberEdit->text(), "0");
    // The format has 15 characters: model "000" and line "000", day as two hex digits, month as
    // one hex digit (1–12), year minus 2000 as two hex digits, and number "0000". For 13.12.2026
    // that gives "0D", "C", "1A". Together with the terminator this fills all 16 bytes of the
    // buffer.
    char expected[16];
    std::snprintf(expected, sizeof expected, "000000%02X%X%02X0000", date.day(), date.month(), date.year() - 2000);
    ASSERT_EQ(NewSN().size(), 16);
    // Only the first 15 characters are compared, because this test does not derive the 16th
    // character.
    EXPECT_EQ(NewSN().left(15), expected);
    EXPECT_EQ(window->CurrentSN->title(), "Current serial number");
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(EditSN, ComposesFromTheUsersChoicesAndCorrectsBadEntries)
{
    Show();
    Choose(window->ModelBox, 1);
    Choose(window->LineBox, 2);
    Type(window->DayEdit, "13");
    Type(window->MonthEdit, "12");
    Type(window->YearEdit, "2026");
    Type(window->NewNumberEdit, "100");
    EXPECT_EQ(NewSN(), "0010020DC1A00641");

    struct Case {
        QLineEdit* TWindowEditSN::*field;
        const char* typed;
        const char* corrected;
        const char* serial;
    };
    // The cases run in order on the same window, so each one starts from the fields the previous
    // case left. That is why day 31 stays in place from the third case on. A year below 2015 is
    // kept as typed but encoded as 0F, the same as 2015.
    const Case cases[] = {
        {&TWindowEditSN::DayEdit, "0", "1", "00100201C1A00644"},
        {&TWindowEditSN::DayEdit, "32", "31", "0010021FC1A00645"},
        {&TWindowEditSN::MonthEdit, "13", "12", "0010021FC1A00645"},
        {&TWindowEditSN::YearEdit, "2031", "2015", "0010021FC0F00643"},
        {&TWindowEditSN::YearEdit, "0", "2015", "0010021FC0F00643"},
        {&TWindowEditSN::YearEdit, "2010", "2010", "0010021FC0F00643"},  // before 2015: 0F
        {&TWindowEditSN::NewNumberEdit, "65536", "0", "0010021FC0F00009"},
        {&TWindowEditSN::NewNumberEdit, "-", "0", "0010021FC0F00009"},
        {&TWindowEditSN::NewNumberEdit, "65535", "65535", "0010021FC0FFFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed));
        // A pointer to member picks the field each case types into.
        QLineEdit* edit = window.get()->*c.field;
        Type(edit, c.typed);
        EXPECT_EQ(edit->text(), c.corrected);
        EXPECT_EQ(NewSN().left(15), QString(c.serial).left(15));
        EXPECT_EQ(NewSN().size(), 16);
    }
    // After the last case the full string, final character included, is "0010021FC0FFFFFA".
    EXPECT_EQ(NewSN(), "0010021FC0FFFFFA");

    // An emptied field keeps the last composed number, whatever else changes.
    for (QLineEdit* edit : {window->DayEdit, window->MonthEdit, window->YearEdit, window->NewNumberEdit}) {
        // Each field in turn is emptied, the model is changed and changed back, and the old text
        // is typed again. The composed number must not move at any point: an empty field stops
        // composition, and restoring the old text gives the same values back.
        const QString kept = edit->text();
        Type(edit, "");
        Choose(window->ModelBox, 0);
        EXPECT_EQ(NewSN(), "0010021FC0FFFFFA");
        Choose(window->ModelBox, 1);
        Type(edit, kept);
        EXPECT_EQ(NewSN(), "0010021FC0FFFFFA");
    }
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(EditSN, DecodesTheCurrentNumberOnlyWhileConnected)
{
    // The list files are written first and the window is then built again, because FormCreate
    // reads the lists. Keys 0 and 10 give 11 model entries and key 15 gives 16 line entries, so
    // each list is sized to its highest key plus one.
    appDir.Write("settings/ModelItemList.cfg", "0 = \"Zero\";\n10 = \"Ten\";\n");
    appDir.Write("settings/LineItemList.cfg", "15 = \"Fifteen\";\n");
    window = std::make_unique<TWindowEditSN>();
    window->FormCreate();
    EXPECT_EQ(window->ModelBox->count(), 11);
    EXPECT_EQ(window->LineBox->count(), 16);

    Connected = true;
    struct Case {
        const char* serial;
        QStringList shown;
    };
    const Case cases[] = {
        {"00A00F0DC1A00649", {"Ten", "Fifteen", "13.12.2026", "100"}},
        {"00B0100DC1A00649", {"-", "-", "13.12.2026", "100"}},  // beyond both lists
        {"00A00F00C1A00649", {"Ten", "Fifteen", "-", "100"}},   // day 0
        {"TSL0000000000001", {"-", "-", "-", "-"}},
        {"00A00F0DC1A", {"-", "-", "-", "-"}},
        {"", {"-", "-", "-", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        // QLineEdit emits textChanged only when the text actually changes. Setting a different
        // text first makes each case's text count as a change, even when it equals the previous
        // case's.
        window->CurrentSNEdit->setText("00A00F0DC1A00649");  // a change before each case
        window->CurrentSNEdit->setText(c.serial);
        EXPECT_EQ(Decoded(), c.shown);
    }
    Connected = false;
    window->CurrentSNEdit->setText("00A00F0DC1A00640");
    EXPECT_EQ(Decoded(), QStringList({"-", "-", "-", "-"}));
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(EditSN, AMissingListFileEndsTheProgram)
{
    // Each file is checked in its own temporary folder with only that file removed. The recorders
    // are cleared first, so exactly one box and one kill are counted per file.
    for (const char* file : {"settings/ModelItemList.cfg", "settings/LineItemList.cfg"}) {
        SCOPED_TRACE(file);
        TempAppDir dir;
        dir.Remove(file);
        boxes.Clear();
        kills.Count = 0;
        TWindowEditSN created;
        created.FormCreate();
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Text, QString::fromStdString(dir.File(file)) + " not found. Application will be closed.");
        EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
        EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Error);
        EXPECT_EQ(kills.Count, 1);
    }
}

// The show and close pair is done twice, so the suspend and the resume are shown to happen on
// every show and every close, not only the first.
TEST_F(EditSN, ShowingSuspendsAndClosingResumesPolling)
{
    PollingEnabled = true;
    Show();
    EXPECT_FALSE(PollingEnabled);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(PollingEnabled);
    Show();
    EXPECT_FALSE(PollingEnabled);
    window->close();
    EXPECT_TRUE(PollingEnabled);
}

// No DriveConnection is opened. The disabled Save button is enabled by hand, Save then reports the
// device as removed, polling stays on, and the drive's transcript stays empty.
TEST_F(EditSN, SaveWithoutADriveSendsNothing)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.Started());
    Show();
    window->SaveButton->setEnabled(true);
    PollingEnabled = true;
    QTest::mouseClick(window->SaveButton, Qt::LeftButton);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Device removed. Try again.");
    EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
    EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Error);
    EXPECT_TRUE(PollingEnabled);
    ProcessEventsFor(100);
    EXPECT_TRUE(drive.Sim().Transcript().empty());
}

TEST_F(EditSN, SaveWritesTheNumberThenRebootsAndResumesPolling)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.Started());
    DriveConnection connection;
    ASSERT_TRUE(connection.Connected());
    Show();
    window->SaveButton->setEnabled(true);
    Type(window->DayEdit, "13");
    Type(window->MonthEdit, "12");
    Type(window->YearEdit, "2026");
    Type(window->NewNumberEdit, "100");
    Choose(window->ModelBox, 1);
    Choose(window->LineBox, 2);
    ASSERT_EQ(NewSN(), "0010020DC1A00641");
    // The transcript is cleared after polling resumes, so it holds only what Save sends.
    ResumePolling();  // as a save leaves it, the window still showing
    drive.Sim().ClearTranscript();

    // The starting values are the opposite of the expected ones, so the checks pass only if the
    // box callback actually ran.
    bool pollingWhileOpen = true;
    size_t rebootsWhileOpen = 1;
    boxes.OnBox = [&](const MessageBoxRequest&) {
        pollingWhileOpen = PollingEnabled;
        rebootsWhileOpen = Exchanges(drive.Sim(), CmdReboot).size();
    };
    QTest::mouseClick(window->SaveButton, Qt::LeftButton);

    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Success! New serial number is 0010020DC1A00641. Reboot.");
    EXPECT_EQ(boxes.Boxes[0].Caption, "Information");
    EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Information);
    EXPECT_EQ(boxes.Boxes[0].Owner, nullptr);  // the main window, none in this test
    EXPECT_FALSE(pollingWhileOpen);
    EXPECT_EQ(rebootsWhileOpen, 0u);  // the reboot waits until the box is closed
    EXPECT_TRUE(PollingEnabled);

    ASSERT_TRUE(WaitUntil([&] { return drive.Sim().RebootCount() == 1; }));
    EXPECT_EQ(drive.Sim().SerialNumber(), "0010020DC1A00641");
    const std::vector<SimExchange> transcript = drive.Sim().Transcript();
    // Exactly two exchanges take place: the write of the serial number, then the reboot. The drive
    // answers the write with two Ack bytes.
    ASSERT_EQ(transcript.size(), 2u);
    // The command, then the 16 characters without a terminator.
    EXPECT_EQ(transcript[0].Received(), Bytes(CmdWriteSerialNumber, "0010020DC1A00641"));
    EXPECT_EQ(transcript[0].Sent(), std::vector<uint8_t>({Ack, Ack}));
    // The reboot command and its guard word, little-endian.
    EXPECT_EQ(transcript[1].Received(), std::vector<uint8_t>({CmdReboot, 0x3C, 0xC3, 0xA5, 0x5A}));
    // The field is not filled in from the saved number.
    EXPECT_EQ(window->CurrentSNEdit->text(), "");  // only a later connect shows the new number
}

TEST_F(EditSN, AFailedWriteOrRebootIsReportedAndPollingResumes)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.Started());
    DriveConnection connection;
    ASSERT_TRUE(connection.Connected());
    const std::string before = drive.Sim().SerialNumber();

    struct Case {
        const char* name;
        SimStepFault fault;
        QStringList texts;
        int reboots;
    };
    // The window's fields are never changed inside the loop, so every case composes and saves this
    // same number.
    const QString success = "Success! New serial number is " + NewSN() + ". Reboot.";
    const Case cases[] = {
        {"refused at the command", {CmdWriteSerialNumber, 1, SimFaultAction::WrongByte, DriveSim::Refused},
         {"Fail writing serial number"}, 0},
        {"refused after the number", {CmdWriteSerialNumber, 2, SimFaultAction::WrongByte, DriveSim::Refused},
         {"Fail writing serial number"}, 0},
        {"reboot refused", {CmdReboot, 1, SimFaultAction::WrongByte, DriveSim::Refused}, {success, "Reboot error!"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive.Sim().ClearFaults();
        drive.Sim().AddStepFault(c.fault);
        drive.Sim().ClearTranscript();
        boxes.Clear();
        bool pollingWhileOpen = true;
        // The flag ends false as soon as any raised box saw polling suspended.
        boxes.OnBox = [&](const MessageBoxRequest&) { pollingWhileOpen = pollingWhileOpen && PollingEnabled; };
        ResumePolling();
        window->SaveButtonClick();
        EXPECT_EQ(boxes.Texts(), c.texts);
        EXPECT_FALSE(pollingWhileOpen);
        EXPECT_TRUE(PollingEnabled);
        for (const MessageBoxRequest& box : boxes.Boxes) {
            EXPECT_EQ(box.Caption, "Information");
            EXPECT_EQ(box.Icon, box.Text == success ? MessageIcon::Information : MessageIcon::Error);
        }
        // The drive ends the reboot exchange after the host has let go.
        ASSERT_TRUE(drive.Sim().WaitForFinished(drive.Sim().Transcript().size(), 5000));
        EXPECT_EQ(drive.Sim().RebootCount(), c.reboots);
        // A single message means the write itself failed, so no reboot exchange was started.
        if (c.texts.size() == 1) {
            EXPECT_TRUE(Exchanges(drive.Sim(), CmdReboot).empty());
        }
        // Only a refusal at step 1, the command byte, is checked for an unchanged number. The step
        // 2 case is not checked here.
        if (c.fault.Step == 1 && c.fault.Command == CmdWriteSerialNumber) {
            EXPECT_EQ(drive.Sim().SerialNumber(), before);  // refused before the number was sent
        }
    }
}

// In the running program: a connect puts the drive's number into the editor,
// which decodes it; Save's messages belong to the main window; a disconnect
// turns the decoded fields back to "-".
TEST(EditSNInProgram, FollowsTheConnectionAndSavesIntoTheDrive)
{
    TempAppDir appDir;
    MessageRecorder boxes;
    KillRecorder kills;
    SimulatedDrive drive("vsim0", "0010020DC1A00641");
    ASSERT_TRUE(drive.Started());
    RunningProgram program;
    ASSERT_EQ(kills.Count, 0);
    ASSERT_TRUE(WindowEditSN && WindowDevList && MainWindow);
    EXPECT_FALSE(WindowEditSN->isVisible());  // its menu item does nothing
    EXPECT_FALSE(WindowEditSN->SaveButton->isEnabled());

    WindowDevList->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WindowDevList));
    // Waits until the device list shows the simulated drive's number, then double-clicks that row
    // to connect.
    ASSERT_TRUE(WaitUntil([] { return WindowDevList->GridCell(2, 1) == "0010020DC1A00641"; }));
    QTableWidget* grid = WindowDevList->DeviceGrid;
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    // Save becomes enabled once the connection is made, so its state is used as the sign that the
    // connection is up.
    ASSERT_TRUE(WaitUntil([] { return WindowEditSN->SaveButton->isEnabled(); }));
    EXPECT_EQ(WindowEditSN->CurrentSNEdit->text(), "0010020DC1A00641");
    EXPECT_EQ(WindowEditSN->ModelCurOut->text(), "BS2-12");
    EXPECT_EQ(WindowEditSN->LineCurOut->text(), "Line C");
    EXPECT_EQ(WindowEditSN->DataCurOut->text(), "13.12.2026");
    EXPECT_EQ(WindowEditSN->NumberCurOut->text(), "100");

    // Each page's load resumes polling (a flag, not a count): let them finish first.
    for (int order = 1; order <= 30; ++order)
        ASSERT_TRUE(WaitUntil([order] { return PageAtOrder(order)->State() != PageState::Idle; }, 10000));
    WindowEditSN->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WindowEditSN));
    EXPECT_FALSE(PollingEnabled);
    const QString composed = WindowEditSN->NewSNEdit->text();
    boxes.Clear();
    QTest::mouseClick(WindowEditSN->SaveButton, Qt::LeftButton);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Success! New serial number is " + composed + ". Reboot.");
    // In the running program the main window owns the box, whereas in the fixture tests above the
    // owner is null.
    EXPECT_EQ(boxes.Boxes[0].Owner, MainWindow);
    ASSERT_TRUE(WaitUntil([&] { return drive.Sim().RebootCount() == 1; }));
    EXPECT_EQ(QString::fromStdString(drive.Sim().SerialNumber()), composed);
    EXPECT_TRUE(PollingEnabled);
    WindowEditSN->close();

    MainWindow->DisconnectClick();
    // After a disconnect, Save is disabled again and the current number is cleared, so its decoded
    // fields show "-".
    ASSERT_TRUE(WaitUntil([] { return !WindowEditSN->SaveButton->isEnabled(); }));
    EXPECT_EQ(WindowEditSN->CurrentSNEdit->text(), "");
    EXPECT_EQ(WindowEditSN->ModelCurOut->text(), "-");
    EXPECT_EQ(WindowEditSN->DataCurOut->text(), "-");
}
