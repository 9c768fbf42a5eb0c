// The value editor and the dialog-edit path against the simulated drive and
// the real polling thread: opening at the cursor, mirroring, typing, radix
// and bits, Write with the bytes that reach the drive, the messages, and
// the editor closing with its page or the connection.
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "app/MainWindow.h"
#include "od/CODictionary.h"
#include "pages/EditValFixture.h"

namespace {

// Counts the opens of one file. An open and its close are watched both: the
// kernel folds an event into an unread one just like it.
class FileOpenCounter {
public:
    explicit FileOpenCounter(const std::string& path) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(::inotify_add_watch(m_fd, path.c_str(), IN_OPEN | IN_CLOSE), 0) << path;
    }
    ~FileOpenCounter() { ::close(m_fd); }
    FileOpenCounter(const FileOpenCounter&) = delete;
    FileOpenCounter& operator=(const FileOpenCounter&) = delete;

    int Opens()
    {
        alignas(inotify_event) char buffer[4096];
        ssize_t length;
        while ((length = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                m_opens += (event->mask & IN_OPEN) != 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return m_opens;
    }

private:
    int m_fd;
    int m_opens = 0;
};

QColor Background(QLabel* label)
{
    return label->palette().color(QPalette::Window);
}


} // namespace

TEST_F(EditVal, ValuesShowInBothRadicesAndAnEnteredValueReachesTheDriveAndThePage)
{
    const int row = RowOf(page, "2000");
    Item(page, "HEX")->trigger();
    EXPECT_TRUE(WaitUntil([&] { return Cell(page, ColValue, row) == "2ee0"; }));
    Item(page, "DEC")->trigger();
    EXPECT_TRUE(WaitUntil([&] { return Cell(page, ColValue, row) == "12000"; }));
    EXPECT_EQ(page->Model()->data(page->Model()->index(row - 1, ColValue)).toString(), "12000");

    OpenEditorOn("2000");
    EXPECT_EQ(editor->pos(), QPoint(300, 215));
    EXPECT_EQ(editor->windowTitle(), "Index: 2000 SubIndex: 00 @ Peak current");
    EXPECT_EQ(editor->EditValue->text(), "12000");
    EXPECT_EQ(editor->ObjectEditInfo.PageCode, 4u);
    EXPECT_EQ(editor->ObjectEditInfo.Index, 0x2000u);
    EXPECT_EQ(editor->ObjectEditInfo.ValueClass, TValueClass::Unsigned);
    EXPECT_EQ(editor->ObjectEditInfo.BitWidth, 16);
    EXPECT_EQ(editor->ObjectEditInfo.NumericValue, 12000);
    EXPECT_TRUE(editor->RadioDEC->isChecked());
    EXPECT_FALSE(page->Grid()->isEnabled());
    EXPECT_EQ(editor->DisabledPageCode, 4);
    EXPECT_EQ(Background(editor->Bits[5]), QColor(0, 255, 0)); // 12000 = 0x2EE0: bit 5 set
    EXPECT_EQ(Background(editor->Bits[0]), QColor(0, 128, 0));
    EXPECT_EQ(Background(editor->Bits[16]), QColor(128, 128, 128));
    EXPECT_FALSE(editor->Bits[16]->isEnabled());
    // Its help text, in the language in use.
    EXPECT_EQ(editor->height(), 264);
    EXPECT_TRUE(editor->Help->toPlainText().startsWith("Peak current of the power stage"));
    EXPECT_EQ(editor->Hide->text(), "Hide after writing");

    TypeValue("15000");
    QTest::keyClick(editor->EditValue, Qt::Key_Return);
    EXPECT_EQ(drive.Sim().Value(0x2000, 0), (std::vector<uint8_t>{0x98, 0x3A}));
    EXPECT_TRUE(editor->isVisible()); // Hide unchecked: the editor waits for the page's next read
    EXPECT_TRUE(WaitUntil([&] { return Cell(page, ColValue, row) == "15000"; }));
    EXPECT_TRUE(WaitUntil([&] { return !editor->WriteIssued && !editor->Editing; }));
    EXPECT_TRUE(editor->UpDateTimer->isActive());
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();

    QTest::mouseClick(editor->Cancel, Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(page->Grid()->isEnabled());
    EXPECT_EQ(editor->DisabledPageCode, 0);
}

TEST_F(EditVal, MirroringFollowsTheDriveUntilTheUserTypesAndResumesAfterTheWrite)
{
    OpenEditorOn("2001");
    const int row = RowOf(page, "2001");
    drive.Sim().SetValue(0x2001, 0, {0x10, 0x27}); // 10000
    EXPECT_TRUE(WaitUntil([&] { return editor->EditValue->text() == "10000"; }));

    TypeValue("400");
    EXPECT_FALSE(editor->UpDateTimer->isActive());
    EXPECT_TRUE(editor->Editing);
    drive.Sim().SetValue(0x2001, 0, {0x20, 0x4E}); // 20000
    ASSERT_TRUE(WaitUntil([&] { return Cell(page, ColValue, row) == "20000"; }));
    ProcessEventsFor(300);
    EXPECT_EQ(editor->EditValue->text(), "400");

    QTest::keyClick(editor->EditValue, Qt::Key_Enter);
    EXPECT_EQ(drive.Sim().Value(0x2001, 0), (std::vector<uint8_t>{0x90, 0x01}));
    EXPECT_TRUE(WaitUntil([&] { return editor->UpDateTimer->isActive(); }));
    drive.Sim().SetValue(0x2001, 0, {0x30, 0x75}); // 30000
    EXPECT_TRUE(WaitUntil([&] { return editor->EditValue->text() == "30000"; }));
}

TEST_F(EditVal, TypingIsFilteredAndCutAndTheRadixAndBitsFollow)
{
    // 605A: INTEGER16, writable.
    OpenEditorOn("605A");
    ASSERT_EQ(editor->ObjectEditInfo.ValueClass, TValueClass::Signed);
    TypeValue("--12a345678");
    EXPECT_EQ(editor->EditValue->text(), "-12345");
    EXPECT_EQ(editor->ObjectEditInfo.NumericValue, -12345);
    QTest::mouseClick(editor->RadioHEX, Qt::LeftButton);
    EXPECT_EQ(editor->EditValue->text().toUpper(), "CFC7");
    QTest::mouseClick(editor->RadioDEC, Qt::LeftButton);
    EXPECT_EQ(editor->EditValue->text(), "-12345");
    // Bit 15 off: the value turns positive.
    QTest::mouseClick(editor->Bits[15], Qt::LeftButton);
    EXPECT_EQ(editor->ObjectEditInfo.NumericValue, 0x4FC7);
    EXPECT_EQ(editor->EditValue->text(), "20423");
    EXPECT_EQ(Background(editor->Bits[15]), QColor(0, 128, 0));

    // Hexadecimal typing sets the bits as typed; DEC shows the signed value.
    QTest::mouseClick(editor->RadioHEX, Qt::LeftButton);
    TypeValue("fffeg9");
    EXPECT_EQ(editor->EditValue->text(), "FFFE");
    EXPECT_EQ(editor->ObjectEditInfo.NumericValue, 65534);
    QTest::mouseClick(editor->RadioDEC, Qt::LeftButton);
    EXPECT_EQ(editor->EditValue->text(), "-2");
    // The drive takes only 0..8 here.
    TypeValue("7");
    QTest::keyClick(editor->EditValue, Qt::Key_Return);
    EXPECT_EQ(drive.Sim().Value(0x605A, 0), (std::vector<uint8_t>{7, 0}));

    // The smallest value of the width can be typed in full; one beyond is refused.
    TypeValue("-32768");
    EXPECT_EQ(editor->EditValue->text(), "-32768");
    TypeValue("-32769");
    const int writes = WriteCount(drive.Sim());
    QTest::keyClick(editor->EditValue, Qt::Key_Return);
    EXPECT_EQ(WriteCount(drive.Sim()), writes);
    ASSERT_FALSE(boxes.Boxes.empty());
    EXPECT_EQ(boxes.Boxes.back().Text, "Value out of range.");
    EXPECT_EQ(boxes.Boxes.back().Caption, "Error");
    EXPECT_EQ(boxes.Boxes.back().Owner, MainWindow);
    EXPECT_TRUE(PollingEnabled);
    EXPECT_EQ(drive.Sim().Value(0x605A, 0), (std::vector<uint8_t>{7, 0}));
}

TEST_F(EditVal, ASwitchOfThePageRadixNeverReinterpretsTheCell)
{
    const int row = RowOf(page, "2000");
    page->HEXClick(); // the cell may still hold the decimal text of the last read
    OpenEditorOn("2000");
    EXPECT_EQ(editor->ObjectEditInfo.NumericValue, 12000);
    EXPECT_EQ(editor->EditValue->text(), "2ee0");
    EXPECT_TRUE(editor->RadioHEX->isChecked());
    QTest::keyClick(editor->Write, Qt::Key_Return); // Enter on the Write button writes too
    EXPECT_EQ(drive.Sim().Value(0x2000, 0), (std::vector<uint8_t>{0xE0, 0x2E}));
    EXPECT_TRUE(WaitUntil([&] { return Cell(page, ColValue, row) == "2ee0"; }));
}

TEST_F(EditVal, ReadOnlyAndTextualEntriesAreShownButNotEditable)
{
    page->AddObjectRow("6041", "00", {"ParameterName=Statusword", "AccessType=ro", "DataType=0x0006 (UNSIGNED16)"});
    page->AddObjectRow("1008", "00",
                       {"ParameterName=Device name", "AccessType=const", "DataType=0x0009 (VISEBLE STRING)"});
    ASSERT_TRUE(WaitUntil([&] { return !Cell(page, ColValue, RowOf(page, "1008")).empty(); }));

    OpenEditorOn("6041");
    EXPECT_FALSE(editor->EditValue->isEnabled());
    EXPECT_FALSE(editor->Write->isEnabled());
    for (int bit = 0; bit < 16; ++bit) {
        EXPECT_FALSE(editor->Bits[bit]->isEnabled());
        const bool set = (editor->ObjectEditInfo.NumericValue >> bit) & 1;
        EXPECT_EQ(Background(editor->Bits[bit]), set ? QColor(255, 0, 0) : QColor(128, 0, 0));
    }
    QTest::mouseClick(editor->Cancel, Qt::LeftButton);

    OpenEditorOn("1008");
    EXPECT_EQ(editor->ObjectEditInfo.ValueClass, TValueClass::Textual);
    EXPECT_EQ(editor->EditValue->text(), "BD4-24");
    EXPECT_FALSE(editor->RadioHEX->isEnabled());
    EXPECT_FALSE(editor->RadioDEC->isEnabled());
    for (QLabel* label : editor->Bits) {
        EXPECT_EQ(Background(label), QColor(128, 128, 128));
        EXPECT_FALSE(label->isEnabled());
    }
}

TEST_F(EditVal, WriteValueEncodesEveryTypeNameIntoTheDrive)
{
    struct Case {
        const char* Type;
        uint8_t Code;
        uint16_t Class;
        const char* Text;
        int Radix;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"BOOLEAN", 0x01, Attr::U8, "1", 10, {1}},
        {"INTEGER8", 0x02, Attr::I8, "-1", 10, {0xFF}},
        {"UNSIGNED8", 0x05, Attr::U8, "ff", 16, {0xFF}},
        {"INTEGER16", 0x03, Attr::I16, "-1", 10, {0xFF, 0xFF}},
        {"UNSIGNED16", 0x06, Attr::U16, "4660", 10, {0x34, 0x12}},
        {"INTEGER24", 0x10, Attr::I32, "-2", 10, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"INTEGER24", 0x10, Attr::I32, "-3", 10, {0xFD, 0xFF, 0xFF}}, // a drive holding it in 3 bytes
        {"INTEGER32", 0x04, Attr::I32, "12345678", 16, {0x78, 0x56, 0x34, 0x12}},
        {"UNSIGNED24", 0x16, Attr::U32, "16777215", 10, {0xFF, 0xFF, 0xFF, 0}},
        {"UNSIGNED32", 0x07, Attr::U32, "4294967295", 10, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"REAL32", 0x08, Attr::F32, "2.5", 10, {0, 0, 0x20, 0x40}},
        {"REAL64", 0x11, Attr::F64, "2.5", 10, {0, 0, 0, 0, 0, 0, 0x04, 0x40}},
        {"INTEGER40", 0x12, Attr::I64, "-1", 10, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"INTEGER48", 0x13, Attr::I64, "7fffffffffff", 16, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0}},
        {"INTEGER56", 0x14, Attr::I64, "-256", 10, {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"INTEGER64", 0x15, Attr::I64, "1", 10, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"UNSIGNED40", 0x18, Attr::U64, "1099511627775", 10, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}},
        {"UNSIGNED48", 0x19, Attr::U64, "2", 10, {2, 0, 0, 0, 0, 0, 0, 0}},
        {"UNSIGNED48", 0x19, Attr::U64, "ffffffffffff", 16, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"UNSIGNED56", 0x1A, Attr::U64, "3", 16, {3, 0, 0, 0, 0, 0, 0, 0}},
        {"UNSIGNED64", 0x1B, Attr::U64, "18446744073709551615", 10, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    uint16_t index = 0x3000;
    for (const Case& c : cases) {
        SimObject object;
        object.Attributes = Attr::ReadWrite | c.Class;
        object.Value.assign(c.Bytes.size(), 0);
        object.DataSize = static_cast<uint32_t>(c.Bytes.size());
        drive.Sim().SetObject(index, 0, object);
        const std::string indexText = UpperHex(index, 4);
        page->AddObjectRow(indexText, "00",
                           {"AccessType=rw", "DataType=0x" + UpperHex(c.Code, 4) + " (" + c.Type + ")"});
        ASSERT_EQ(Cell(page, ColType, RowOf(page, indexText)), c.Type);

        TObjectEditInfo& info = editor->ObjectEditInfo;
        info.PageCode = 4;
        info.Index = index;
        info.SubIndex = 0;
        info.ViewRadix = static_cast<uint8_t>(c.Radix);
        info.ValueText = c.Text;
        page->WriteValue();
        EXPECT_EQ(drive.Sim().Value(index, 0), c.Bytes) << c.Type;
        EXPECT_TRUE(PollingEnabled);
        ++index;
    }
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
}

TEST_F(EditVal, WriteValueReportsEveryFailure)
{
    page->AddObjectRow("1008", "00", {"AccessType=const", "DataType=0x0009 (VISEBLE STRING)"});
    page->AddObjectRow("7777", "00", {"AccessType=rw", "DataType=0x0006 (UNSIGNED16)"}); // the drive lacks it
    ASSERT_TRUE(WaitUntil([&] { return Cell(page, ColValue, RowOf(page, "7777")) == "#ERROR"; }));
    page->AddObjectRow("2063", "00", {"AccessType=rw", "DataType=0x0008 (REAL32)", "LowLimit=0.01", "HighLimit=100.0"});
    const std::vector<uint8_t> resistance = drive.Sim().Value(0x2063, 0);
    drive.Sim().SetWrongSize(0x2001, 0, 4);

    struct Case {
        uint32_t Index;
        const char* Text;
        QString Message;
        QString Caption;
        bool OwnerIsPage;
    } cases[] = {
        {0x6999, "1", "Access denied.", "Warning", true},
        {0x7777, "1", "Access denied.", "Warning", true},
        {0x1008, "abc", "Edit value metod don't support this data type.", "Error", false},
        {0x2000, "70000", "Value out of range.", "Error", false},
        {0x2000, "", "Value is not a number.", "Error", false},
        {0x2001, "5", "Edit value metod fail.", "Error", false},
        {0x2000, "30000", "Edit value metod fail.", "Error", false},  // the drive refuses: above 24000
        {0x2063, "1000", "Edit value metod fail.", "Error", false},   // the drive refuses: above 100.0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message.toStdString());
        boxes.Clear();
        drive.Sim().ClearTranscript();
        TObjectEditInfo& info = editor->ObjectEditInfo;
        info.PageCode = 4;
        info.Index = c.Index;
        info.SubIndex = 0;
        info.ViewRadix = 10;
        info.ValueText = c.Text;
        page->WriteValue();
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Text, c.Message);
        EXPECT_EQ(boxes.Boxes[0].Caption, c.Caption);
        EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Error);
        EXPECT_EQ(boxes.Boxes[0].Owner, c.OwnerIsPage ? static_cast<QWidget*>(page) : MainWindow);
        EXPECT_TRUE(PollingEnabled);
        if (c.Message != "Edit value metod fail.") {
            EXPECT_EQ(WriteCount(drive.Sim()), 0);
        }
    }
    EXPECT_EQ(drive.Sim().Value(0x2000, 0), (std::vector<uint8_t>{0xE0, 0x2E}));
    EXPECT_EQ(drive.Sim().Value(0x2063, 0), resistance);
}

// A busy machine can starve the simulated drive for longer than a real
// drive ever takes: the connection waits for it, so a row it answers late
// is read, not marked unreadable, and its edit meets the type check.
TEST_F(EditVal, ARowOfADriveThatAnswersLateIsReadAndChecked)
{
    SuspendPolling();
    page->ClearRows();
    ResumePolling();
    drive.Sim().AddStepFault({LinkProtocol::CmdReadObject, 1, SimFaultAction::Delay, 0, 500, true});
    page->AddObjectRow("1008", "00", {"AccessType=const", "DataType=0x0009 (VISEBLE STRING)"});
    ASSERT_TRUE(WaitUntil([&] { return !Cell(page, ColValue, RowOf(page, "1008")).empty(); }));
    drive.Sim().ClearFaults();
    EXPECT_NE(Cell(page, ColValue, RowOf(page, "1008")), "#ERROR");

    TObjectEditInfo& info = editor->ObjectEditInfo;
    info.PageCode = 4;
    info.Index = 0x1008;
    info.SubIndex = 0;
    info.ViewRadix = 10;
    info.ValueText = "abc";
    page->WriteValue();
    EXPECT_EQ(boxes.Texts(), QStringList{"Edit value metod don't support this data type."});
}

// A connect whose session command goes unanswered closes its port again, so
// the next attempt opens it and connects.
TEST_F(EditVal, AConnectWhoseSessionFailsOnceConnectsAtTheNextAttempt)
{
    connection.reset();
    drive.Sim().AddStepFault({LinkProtocol::CmdOpenSession, 1, SimFaultAction::Silence});
    connection = ConnectToDrive();
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(Link.IsOpen());
    EXPECT_TRUE(WaitUntil([this] { return page->State() == PageState::Loaded; }));
    EXPECT_TRUE(WaitUntil([this] { return Cell(page, ColValue, RowOf(page, "2000")) == "12000"; }));
}

TEST_F(EditVal, TheEditorHoldsOneGridAndClosesWithItsPageOrTheConnection)
{
    std::vector<std::string> calls;
    SetDesktopHooks({{},
                     [&] { calls.push_back("beep"); },
                     [&](QWidget* window, int count, int interval) {
                         calls.push_back(window == editor && count == 5 && interval == 100 ? "flash" : "wrong flash");
                     }});
    OpenEditorOn("2000");
    // A click on the page whose grid the editor holds beeps and flashes the editor.
    QTest::mouseClick(page->Grid()->viewport(), Qt::LeftButton, {}, RowCentre(page, 2));
    EXPECT_EQ(calls, (std::vector<std::string>{"beep", "flash"}));

    // Opened from another page, the editor gives the first page its grid back.
    ParameterPage* other = Page("WindowPropertyDriver");
    ASSERT_TRUE(WaitUntil([other] { return other->State() == PageState::Loaded; }));
    other->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other));
    ASSERT_TRUE(WaitUntil([other] { return !Cell(other, ColValue, 1).empty(); }));
    QTest::mouseClick(other->Grid()->viewport(), Qt::LeftButton, {}, RowCentre(other, 1));
    DoubleClickRow(other, 1);
    ASSERT_TRUE(WaitUntil([&] { return editor->DisabledPageCode == 5; }));
    EXPECT_TRUE(page->Grid()->isEnabled());
    EXPECT_FALSE(other->Grid()->isEnabled());
    // And is that page's own window, which the window manager keeps it above.
    EXPECT_EQ(editor->windowHandle()->transientParent(), other->windowHandle());
    calls.clear();
    QTest::mouseClick(page->Grid()->viewport(), Qt::LeftButton, {}, RowCentre(page, 2));
    EXPECT_TRUE(calls.empty());

    // Its page closes: the editor hides and the grid comes back.
    other->close();
    EXPECT_TRUE(WaitUntil([&] { return !editor->isVisible(); }));
    EXPECT_TRUE(other->Grid()->isEnabled());

    // The drive goes: the editor hides.
    OpenEditorOn("2000");
    connection->Close();
    EXPECT_TRUE(WaitUntil([&] { return !editor->isVisible(); }));
    EXPECT_FALSE(editor->UpDateTimer->isActive());
    EXPECT_TRUE(WaitUntil([&] { return page->State() == PageState::Idle; }));
}

// A write that a disconnect cuts short leaves no pause behind: the next edit,
// after a reconnect, keeps its typing when the page is read again.
TEST_F(EditVal, AWriteCutShortByADisconnectLeavesNoPauseForTheNextEdit)
{
    OpenEditorOn("2000");
    TypeValue("15000");
    QTest::keyClick(editor->EditValue, Qt::Key_Return);
    ASSERT_TRUE(editor->WriteIssued);
    connection->Close(); // no tick of the editor has seen the page read again
    ASSERT_TRUE(WaitUntil([&] { return !editor->isVisible() && page->State() == PageState::Idle; }));
    EXPECT_TRUE(WaitUntil([&] { return !editor->WriteIssued; }));

    connection = ConnectToDrive();
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !Cell(page, ColValue, RowOf(page, "2001")).empty(); }));
    OpenEditorOn("2001");
    ExpectTypingToStandWhenThePageIsReadAgain();
}

// Closed and opened again at once after a Write, before a tick of the pause
// after the write has seen the editor hidden: the new edit starts without
// that pause, so its typing stands when the page is read again.
TEST_F(EditVal, AWriteLeavesNoPauseForTheNextOpening)
{
    int hiddenTicks = 0;
    const QMetaObject::Connection counting = QObject::connect(editor->PauseTimer, &QTimer::timeout, editor, [&] {
        hiddenTicks += !editor->isVisible();
    });
    // A busy machine may let a tick in between: then again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (editor->isVisible())
            QTest::mouseClick(editor->Cancel, Qt::LeftButton);
        OpenEditorOn("2000");
        TypeValue(attempt % 2 == 0 ? "15000" : "14000");
        QTest::keyClick(editor->EditValue, Qt::Key_Return);
        ASSERT_TRUE(editor->WriteIssued);
        hiddenTicks = 0;
        QTest::mouseClick(editor->Cancel, Qt::LeftButton);
        OpenEditorOn("2001");
        if (hiddenTicks == 0)
            break;
    }
    QObject::disconnect(counting);
    ASSERT_EQ(hiddenTicks, 0) << "a tick of the pause saw the editor hidden every time";
    ExpectTypingToStandWhenThePageIsReadAgain();
}

// A window manager may deliver the activation of a window after the click
// that caused it. The click's work stands all the same: the activation's
// work runs at the press, and the activation itself runs it no more. A later
// activation without a click (coming back by keyboard) runs it as usual.
TEST_F(EditVal, AClickOnTheEditorWhileAnotherWindowIsActiveIsNotUndoneByItsActivation)
{
    OpenEditorOn("2000"); // 12000, UNSIGNED16
    Activate(page);
    // The press reaches the editor before the editor is active.
    QTest::mouseClick(editor->Bits[0], Qt::LeftButton);
    EXPECT_EQ(editor->ObjectEditInfo.NumericValue, 12001);
    Activate(editor);
    ProcessEventsFor(300); // three ticks of a mirroring, had it been restarted
    EXPECT_EQ(editor->ObjectEditInfo.NumericValue, 12001);
    EXPECT_EQ(editor->EditValue->text(), "12001");

    QTest::mouseClick(editor->RadioHEX, Qt::LeftButton);
    ASSERT_EQ(editor->ObjectEditInfo.ViewRadix, 16);
    Activate(page);
    Activate(editor);
    // The radix is the page's again, and the toggled value stays: the
    // mirroring, stopped by the toggle, stays off.
    EXPECT_TRUE(editor->RadioDEC->isChecked());
    EXPECT_EQ(editor->ObjectEditInfo.ViewRadix, 10);
    ProcessEventsFor(300);
    EXPECT_EQ(editor->ObjectEditInfo.NumericValue, 12001);
    EXPECT_EQ(editor->EditValue->text(), "12001");
    EXPECT_FALSE(editor->UpDateTimer->isActive());

    // A first click on Cancel closes the editor before its activation
    // arrives: the next opening is activated as every opening is.
    Activate(page);
    QTest::mouseClick(editor->Cancel, Qt::LeftButton);
    ASSERT_FALSE(editor->isVisible());
    OpenEditorOn("2001");
    EXPECT_FALSE(page->Grid()->isEnabled());
    EXPECT_TRUE(editor->Cancel->hasFocus());
}

// Coming back to the editor keeps what the user typed or toggled, however
// the return comes: a first click on Write held as a hand holds it, while
// the timers tick, or an activation alone and a click on Write a while
// later. Write then sends the number the field shows, or refuses it with
// the active editor's message; either way the field keeps it, also once the
// page has been read again.
TEST_F(EditVal, ComingBackKeepsTheEditAndWriteSendsIt)
{
    MainWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainWindow));
    const int row = RowOf(page, "2000"); // UNSIGNED16, the drive takes up to 24000
    struct Case {
        std::string what;
        QString typed; // typed over the field (empty: cleared)
        bool toggle;   // bit 0 toggled instead
        QWidget* away;
        int holdMs;    // a held first click on Write; 0: an activation, then Write 300 ms later
        std::vector<uint8_t> bytes; // empty: refused with the message
        QString message;
    };
    std::vector<Case> cases;
    for (int hold : {150, 400}) {
        for (QWidget* away : {static_cast<QWidget*>(page), static_cast<QWidget*>(MainWindow)}) {
            const std::string where = away == page ? "the page" : "the main window";
            cases.push_back({"500, a first click on Write held " + std::to_string(hold) + " ms after " + where,
                             "500", false, away, hold, {0xF4, 0x01}, ""});
            cases.push_back({"70000, a first click on Write held " + std::to_string(hold) + " ms after " + where,
                             "70000", false, away, hold, {}, "Value out of range."});
        }
    }
    cases.push_back({"500, an activation and Write 300 ms later", "500", false, page, 0, {0xF4, 0x01}, ""});
    cases.push_back({"an emptied field, an activation and Write 300 ms later", "", false, MainWindow, 0, {},
                     "Value is not a number."});
    cases.push_back({"bit 0 toggled, an activation and Write 300 ms later", "", true, page, 0, {0xE1, 0x2E}, ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        drive.Sim().SetValue(0x2000, 0, {0xE0, 0x2E}); // 12000
        ASSERT_TRUE(WaitUntil([&] { return Cell(page, ColValue, row) == "12000"; }));
        OpenEditorOn("2000");
        if (c.toggle)
            QTest::mouseClick(editor->Bits[0], Qt::LeftButton);
        else
            TypeValue(c.typed);
        const QString shown = editor->EditValue->text();
        ASSERT_EQ(shown, c.toggle ? "12001" : c.typed);
        ClearTranscriptAfterWrites(drive.Sim());
        Activate(c.away);
        WriteWatch write(editor);
        if (c.holdMs > 0) {
            HeldClick(editor->Write, c.holdMs);
            Activate(editor); // as a window manager does after the click
        } else {
            Activate(editor);
            EXPECT_FALSE(editor->UpDateTimer->isActive()) << "the mirroring restarted over the edit";
            ProcessEventsFor(300);
            EXPECT_EQ(editor->EditValue->text(), shown) << "after the return";
            QTest::mouseClick(editor->Write, Qt::LeftButton);
        }
        ASSERT_TRUE(write.AfterWrite.Seen) << "the click on Write was lost";
        EXPECT_EQ(write.AtRelease.Text, shown);
        EXPECT_EQ(write.AfterWrite.Text, shown);
        if (c.bytes.empty()) {
            EXPECT_EQ(WriteCount(drive.Sim()), 0);
            EXPECT_EQ(boxes.Texts(), QStringList{c.message});
            EXPECT_EQ(drive.Sim().Value(0x2000, 0), (std::vector<uint8_t>{0xE0, 0x2E}));
        } else {
            EXPECT_EQ(WriteCount(drive.Sim()), 1);
            EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
            EXPECT_EQ(drive.Sim().Value(0x2000, 0), c.bytes);
        }
        // Refused, the text stays to be put right; written, the page's next
        // read shows the number written.
        ASSERT_NO_FATAL_FAILURE(AwaitThePagesNextRead());
        EXPECT_EQ(editor->EditValue->text(), shown);
        QTest::mouseClick(editor->Cancel, Qt::LeftButton);
        ASSERT_FALSE(editor->isVisible());
    }
}

// The pause after a Write ends with the drive's value in the field only
// where nothing was edited since the Write: an edit made during the pause
// stands, with the focus, when the page has been read again, and Enter
// writes it. A text that does not encode for the entry starts no pause, so
// it stays to be put right. A write that the drive refuses keeps its pause,
// which then shows the value the drive kept.
TEST_F(EditVal, ThePauseAfterAWriteKeepsAnEditMadeSince)
{
    const int row = RowOf(page, "2000");
    OpenEditorOn("2000");
    // Polling held until the typing is done: the pause cannot end before.
    ASSERT_NO_FATAL_FAILURE(EnterAndHoldThePause("1111"));
    EXPECT_EQ(drive.Sim().Value(0x2000, 0), (std::vector<uint8_t>{0x57, 0x04}));
    TypeValue("2222");
    ResumePolling();
    ASSERT_NO_FATAL_FAILURE(AwaitThePagesNextRead());
    EXPECT_FALSE(editor->WriteIssued);
    EXPECT_EQ(Cell(page, ColValue, row), "1111");
    ExpectTheTypingToStand("2222");
    QTest::keyClick(editor->EditValue, Qt::Key_Return);
    EXPECT_EQ(drive.Sim().Value(0x2000, 0), (std::vector<uint8_t>{0xAE, 0x08}));

    // A bit toggled during the pause stands too.
    ASSERT_NO_FATAL_FAILURE(EnterAndHoldThePause("2220"));
    QTest::mouseClick(editor->Bits[0], Qt::LeftButton);
    ResumePolling();
    ASSERT_NO_FATAL_FAILURE(AwaitThePagesNextRead());
    EXPECT_EQ(editor->EditValue->text(), "2221");
    EXPECT_FALSE(editor->UpDateTimer->isActive());

    // Typed, then Enter: the messages it gave.
    auto enter = [&](const QString& typed) {
        boxes.Clear();
        TypeValue(typed);
        QTest::keyClick(editor->EditValue, Qt::Key_Return);
        return boxes.Texts();
    };
    // Refused before anything is sent: no pause, and the text stays.
    EXPECT_EQ(enter("70000"), QStringList{"Value out of range."});
    EXPECT_FALSE(editor->WriteIssued);
    ASSERT_NO_FATAL_FAILURE(AwaitThePagesNextRead());
    ExpectTheTypingToStand("70000");

    // Refused by the drive (above 24000): the pause shows what it kept.
    EXPECT_EQ(enter("30000"), QStringList{"Edit value metod fail."});
    ASSERT_NO_FATAL_FAILURE(AwaitThePagesNextRead());
    EXPECT_FALSE(editor->WriteIssued);
    EXPECT_EQ(editor->EditValue->text(), "2220");
    EXPECT_TRUE(editor->UpDateTimer->isActive());
    EXPECT_FALSE(editor->Editing);
    EXPECT_TRUE(editor->Cancel->hasFocus());

    // A row that can no longer be read refuses the Write with "Access
    // denied." and keeps the pause, whose mirroring then closes the editor.
    // Typed first, which stops the mirroring: it would close the editor
    // on a row that reads "#ERROR".
    boxes.Clear();
    TypeValue("5");
    SimObject writeOnly; // a drive refuses to read it
    writeOnly.Attributes = Attr::WriteOnly | Attr::U16;
    writeOnly.Value = {0xAE, 0x08};
    writeOnly.DataSize = 2;
    drive.Sim().SetObject(0x2000, 0, writeOnly);
    ASSERT_TRUE(WaitUntil([&] { return Cell(page, ColValue, row) == "#ERROR"; }));
    ASSERT_TRUE(editor->isVisible());
    QTest::keyClick(editor->EditValue, Qt::Key_Return);
    EXPECT_EQ(boxes.Texts(), QStringList{"Access denied."});
    EXPECT_TRUE(WaitUntil([&] { return !editor->isVisible() && page->Grid()->isEnabled(); }));
}

// While a button of the editor is held, nothing moves under it: the
// mirroring leaves the field alone, and the end of a pause leaves the focus
// where the press put it. A click held through the drive's change, or
// through the end of the pause, does what a quick click at its press does.
TEST_F(EditVal, NothingChangesUnderAHeldButton)
{
    const int row = RowOf(page, "2000");
    OpenEditorOn("2000");
    ASSERT_TRUE(editor->UpDateTimer->isActive());
    ClearTranscriptAfterWrites(drive.Sim());
    WriteWatch write(editor);
    int ticks = 0;
    QObject::connect(editor->UpDateTimer, &QTimer::timeout, editor, [&ticks] { ++ticks; });
    QTest::mousePress(editor->Write, Qt::LeftButton);
    drive.Sim().SetValue(0x2000, 0, {0x10, 0x27}); // 10000
    ASSERT_TRUE(WaitUntil([&] { return Cell(page, ColValue, row) == "10000"; }));
    const int seen = ticks;
    ASSERT_TRUE(WaitUntil([&] { return ticks >= seen + 2; })) << "the mirroring never ticked";
    EXPECT_EQ(editor->EditValue->text(), "12000") << "while Write is held";
    QTest::mouseRelease(editor->Write, Qt::LeftButton);
    ASSERT_TRUE(write.AfterWrite.Seen);
    EXPECT_EQ(write.AtRelease.Text, "12000");
    EXPECT_EQ(WriteCount(drive.Sim()), 1);
    EXPECT_EQ(drive.Sim().Value(0x2000, 0), (std::vector<uint8_t>{0xE0, 0x2E}));

    // Pressed during the pause after a write, held past the page's next
    // read: the pause waits for the release, and the click counts.
    ASSERT_NO_FATAL_FAILURE(EnterAndHoldThePause("11000"));
    write.Clear();
    ClearTranscriptAfterWrites(drive.Sim());
    QTest::mousePress(editor->Write, Qt::LeftButton);
    ResumePolling();
    ASSERT_NO_FATAL_FAILURE(AwaitThePagesNextRead());
    EXPECT_TRUE(editor->Write->isDown());
    EXPECT_TRUE(editor->WriteIssued) << "the pause ended under the held button";
    QTest::mouseRelease(editor->Write, Qt::LeftButton);
    EXPECT_TRUE(write.AfterWrite.Seen) << "the held click on Write was lost";
    EXPECT_EQ(WriteCount(drive.Sim()), 1);
    EXPECT_EQ(drive.Sim().Value(0x2000, 0), (std::vector<uint8_t>{0xF8, 0x2A}));
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();

    // A press whose release the editor never sees (it went to another
    // window) holds nothing once the button is up: the mirroring follows
    // the drive again.
    ASSERT_TRUE(WaitUntil([&] { return !editor->WriteIssued && editor->UpDateTimer->isActive(); }));
    QTest::mousePress(editor, Qt::LeftButton, {}, QPoint(100, 67)); // a free spot
    QTest::mouseRelease(page->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    drive.Sim().SetValue(0x2000, 0, {0x28, 0x23}); // 9000
    EXPECT_TRUE(WaitUntil([&] { return editor->EditValue->text() == "9000"; })) << editor->EditValue->text().toStdString();

    // A button held on another window holds nothing of the editor's.
    QTest::mousePress(page->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    drive.Sim().SetValue(0x2000, 0, {0x40, 0x1F}); // 8000
    EXPECT_TRUE(WaitUntil([&] { return editor->EditValue->text() == "8000"; })) << editor->EditValue->text().toStdString();
    QTest::mouseRelease(page->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
}

// A double click held as a hand holds it opens the editor, which takes the
// page's grid while the second press is still down: the release that ends
// the double click is no click on the page. A later click on the page is.
TEST_F(EditVal, AHeldDoubleClickOpensTheEditorWithoutABeep)
{
    int beeps = 0, flashes = 0;
    SetDesktopHooks({{}, [&] { ++beeps; }, [&](QWidget*, int, int) { ++flashes; }});
    const int row = RowOf(page, "2001");
    page->activateWindow();
    ASSERT_TRUE(WaitUntil([this] { return QApplication::activeWindow() == page; }));
    HeldDoubleClick(page->Grid()->viewport(), RowCentre(page, row), 150, 60);
    ASSERT_TRUE(WaitUntil([this] { return editor->isActiveWindow() && editor->DisabledPageCode == 4; }));
    EXPECT_EQ(editor->ObjectEditInfo.Index, 0x2001u);
    ProcessEventsFor(200);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(flashes, 0);

    ClickRow(page, RowOf(page, "2000"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(flashes, 1);
    EXPECT_EQ(editor->ObjectEditInfo.Index, 0x2001u);
}

// Coming back to the editor puts the page's radix back, and the field's
// text goes with it as a click on that radix's button converts it: Write
// then sends the number the field shows, in the radix it shows. Each row
// types a value in the page's radix and writes it, switches to the other
// radix (and may type over that text, as the user is still doing when the
// page is clicked), then the page is activated and the editor again, and
// Write is clicked. A text that would not write the same number converted
// stays as typed, in its radix: a first click on Write, which comes back to
// the editor at its press, gives the message the active editor gave.
TEST_F(EditVal, AWriteAfterComingBackToTheEditorSendsTheNumberItShows)
{
    page->AddObjectRow("607A", "00", {"ParameterName=Target position", "AccessType=rww", "DataType=0x0004 (INTEGER32)"});
    ASSERT_TRUE(WaitUntil([&] { return !Cell(page, ColValue, RowOf(page, "607A")).empty(); }));
    const struct {
        const char* what;
        bool pageInHex;
        const char* index;
        QString written;           // typed in the page's radix and written first
        const char* typedInOther;  // typed over the text in the other radix (empty: cleared), or nothing
        QString other;             // the field in the other radix
        std::vector<uint8_t> bytes;
        QString message;           // the active editor's message, for a text that stays as typed
    } cases[] = {
        {"unsigned 16-bit", false, "2000", "1111", nullptr, "457", {0x57, 0x04}, ""},
        {"a hexadecimal text with letters", false, "2000", "1119", nullptr, "45F", {0x5F, 0x04}, ""},
        {"a signed entry holding a negative value", false, "607A", "-300", nullptr, "FFFFFED4", {0xD4, 0xFE, 0xFF, 0xFF}, ""},
        // Typed over in the other radix: the return converts the typing.
        {"a text still being typed", false, "2000", "1111", "457", "457", {0x57, 0x04}, ""},
        // A decimal text read as hexadecimal would write 0x3000.
        {"a page in HEX", true, "2000", "BB8", nullptr, "3000", {0xB8, 0x0B}, ""},
        // Converted, 70000 would have been cut to 1170 and written.
        {"a number the entry cannot hold, on a page in HEX", true, "2000", "BB8", "70000", "70000", {0xB8, 0x0B},
         "Value out of range."},
        // Converted, the empty text would have been written as 0.
        {"an emptied field", false, "2000", "1111", "", "", {0x57, 0x04}, "Value is not a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        if (c.pageInHex)
            page->HEXClick();
        QRadioButton* pageRadix = c.pageInHex ? editor->RadioHEX : editor->RadioDEC;
        QRadioButton* otherRadix = c.pageInHex ? editor->RadioDEC : editor->RadioHEX;
        OpenEditorOn(c.index);
        TypeValue(c.written);
        QTest::keyClick(editor->EditValue, Qt::Key_Return);
        ASSERT_TRUE(editor->WriteIssued) << "Enter wrote nothing: the focus was on "
                                         << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                                         : "nothing");
        // The pause after the write is over: the mirroring runs again.
        ASSERT_TRUE(WaitUntil([&] { return !editor->WriteIssued && editor->UpDateTimer->isActive(); }));
        QTest::mouseClick(otherRadix, Qt::LeftButton);
        if (c.typedInOther != nullptr) {
            TypeValue(c.typedInOther);
            ASSERT_TRUE(editor->Editing);
        }
        EXPECT_EQ(editor->EditValue->text().toUpper(), c.other);
        const int64_t value = editor->ObjectEditInfo.NumericValue;
        const std::vector<uint8_t> held = drive.Sim().Value(static_cast<uint16_t>(std::stoul(c.index, nullptr, 16)), 0);
        drive.Sim().ClearTranscript();

        Activate(page);
        if (c.message.isEmpty()) {
            Activate(editor);
            EXPECT_TRUE(pageRadix->isChecked());
            EXPECT_EQ(editor->ObjectEditInfo.ViewRadix, c.pageInHex ? 16 : 10);
            EXPECT_EQ(editor->EditValue->text().toUpper(), c.written);
            EXPECT_EQ(static_cast<uint64_t>(editor->ObjectEditInfo.NumericValue) & 0xFFFFFFFF,
                      static_cast<uint64_t>(value) & 0xFFFFFFFF);
            QTest::mouseClick(editor->Write, Qt::LeftButton);
            EXPECT_EQ(WriteCount(drive.Sim()), 1);
            EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
        } else {
            // Between the return and the Write no event is handled: no
            // mirroring tick can put the drive's value into the field.
            WriteWatch write(editor);
            QTest::mouseClick(editor->Write, Qt::LeftButton);
            EXPECT_EQ(WriteCount(drive.Sim()), 0);
            ASSERT_EQ(boxes.Boxes.size(), 1u) << boxes.Texts().join("|").toStdString();
            EXPECT_EQ(boxes.Boxes[0].Text, c.message);
            EXPECT_EQ(boxes.Boxes[0].Owner, MainWindow);
            // Still as typed, in the radix it was typed in.
            EXPECT_TRUE(otherRadix->isChecked());
            EXPECT_FALSE(pageRadix->isChecked());
            EXPECT_EQ(editor->ObjectEditInfo.ViewRadix, c.pageInHex ? 10 : 16);
            ASSERT_TRUE(write.AfterWrite.Seen);
            EXPECT_EQ(write.AtRelease.Text.toUpper(), c.other);
            EXPECT_EQ(write.AfterWrite.Text.toUpper(), c.other);
            EXPECT_EQ(drive.Sim().Value(static_cast<uint16_t>(std::stoul(c.index, nullptr, 16)), 0), held);
            Activate(editor);
        }
        EXPECT_EQ(drive.Sim().Value(static_cast<uint16_t>(std::stoul(c.index, nullptr, 16)), 0), c.bytes);
        QTest::mouseClick(editor->Cancel, Qt::LeftButton);
        ASSERT_FALSE(editor->isVisible());
        if (c.pageInHex) {
            page->DECClick();
            ASSERT_TRUE(WaitUntil([&] { return Cell(page, ColValue, RowOf(page, "2001")) == "6000"; }));
        }
    }

    // Closed in HEX, it opens on a page in DEC with the page's text in DEC,
    // from the opening on: before its activation has come.
    boxes.Clear();
    OpenEditorOn("2001");
    QTest::mouseClick(editor->RadioHEX, Qt::LeftButton);
    QTest::mouseClick(editor->Cancel, Qt::LeftButton);
    const std::vector<uint8_t> held = drive.Sim().Value(0x2001, 0);
    const int row = RowOf(page, "2001");
    Activate(page);
    QTest::mouseClick(page->Grid()->viewport(), Qt::LeftButton, {}, RowCentre(page, row));
    ASSERT_FALSE(editor->isActiveWindow());
    page->GridDblClick();
    EXPECT_TRUE(editor->RadioDEC->isChecked());
    EXPECT_EQ(editor->ObjectEditInfo.ViewRadix, 10);
    EXPECT_EQ(editor->EditValue->text(), QString::fromStdString(Cell(page, ColValue, row)));
    ASSERT_TRUE(WaitUntil([&] { return editor->isActiveWindow() && editor->DisabledPageCode != 0; }));
    EXPECT_TRUE(editor->RadioDEC->isChecked());
    EXPECT_EQ(editor->EditValue->text(), QString::fromStdString(Cell(page, ColValue, row)));
    drive.Sim().ClearTranscript();
    QTest::mouseClick(editor->Write, Qt::LeftButton);
    EXPECT_EQ(WriteCount(drive.Sim()), 1);
    EXPECT_EQ(drive.Sim().Value(0x2001, 0), held);
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
}

TEST_F(EditVal, APressOnAFreeSpotDragsTheEditor)
{
    OpenEditorOn("2000");
    const QPoint start = editor->pos();
    // Between the two rows of bits: a free spot.
    QTest::mousePress(editor, Qt::LeftButton, {}, QPoint(100, 67));
    QTest::mouseMove(editor, QPoint(130, 87));
    QTest::mouseRelease(editor, Qt::LeftButton, {}, QPoint(130, 87));
    // Synthetic events follow the moved window, so only the direction is sure here.
    EXPECT_TRUE(WaitUntil([&] { return editor->x() > start.x() && editor->y() > start.y(); }, 2000));
    const QPoint dropped = editor->pos();
    QTest::mouseMove(editor, QPoint(10, 10));
    ProcessEventsFor(100);
    EXPECT_EQ(editor->pos(), dropped);
}

TEST_F(EditVal, HideAfterWritingClosesTheEditor)
{
    OpenEditorOn("2003"); // PWM frequency, UNSIGNED8
    editor->Hide->setChecked(true);
    TypeValue("1ff");
    EXPECT_EQ(editor->EditValue->text(), "1"); // digits only in decimal
    TypeValue("20");
    QTest::mouseClick(editor->Write, Qt::LeftButton);
    EXPECT_EQ(drive.Sim().Value(0x2003, 0), (std::vector<uint8_t>{20}));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(page->Grid()->isEnabled());

    // A refused Write hides it as well, after its message.
    OpenEditorOn("2003");
    TypeValue("300");
    QTest::mouseClick(editor->Write, Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), QStringList{"Value out of range."});
    EXPECT_EQ(drive.Sim().Value(0x2003, 0), (std::vector<uint8_t>{20}));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(page->Grid()->isEnabled());
    editor->Hide->setChecked(false);
}

TEST_F(EditVal, AMissingHelpFileIsReportedOnceForTheRun)
{
    dir.Remove("dictionary/1A2B00C4/Hint.hlp");
    OpenEditorOn("2000");
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QString::fromStdString(dir.File("dictionary/1A2B00C4/Hint.hlp")) + " not found.");
    EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
    EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Warning);
    EXPECT_EQ(boxes.Boxes[0].Owner, MainWindow);
    EXPECT_EQ(editor->height(), 132);
    QTest::mouseClick(editor->Cancel, Qt::LeftButton);
    OpenEditorOn("2001");
    editor->LoadHint();
    EXPECT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_TRUE(editor->Help->toPlainText().isEmpty());
}

// An opening looks up the help text before it places the editor, and its
// activation shows what that found: one read of the help file. Coming back
// to the editor from another window reads it again.
TEST_F(EditVal, AnOpeningReadsTheHelpFileOnce)
{
    FileOpenCounter reads(dir.File("dictionary/1A2B00C4/Hint.hlp"));
    OpenEditorOn("2000");
    ASSERT_TRUE(WaitUntil([&] { return editor->isActiveWindow() && !editor->Help->toPlainText().isEmpty(); }));
    ProcessEventsFor(100);
    EXPECT_EQ(reads.Opens(), 1);

    page->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return page->isActiveWindow(); }));
    editor->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return editor->isActiveWindow(); }));
    EXPECT_TRUE(WaitUntil([&] { return reads.Opens() == 2; }));
    EXPECT_FALSE(editor->Help->toPlainText().isEmpty());
}

// Each opening shows its own object's help text, in the language in use
// when it opened, once it is the active window: another object's text, or
// the text of an earlier language, never stays. A change of language while
// it is open shows the text in the new one.
TEST_F(EditVal, EachOpeningShowsItsObjectsHelpTextInTheLanguageInUse)
{
    const QString peakCurrent = "Peak current of the power stage in mA, allowed for the peak current duration (2002h).";
    const QString continuousCurrent = "Continuous current in mA; the drive returns to it after a peak.\n"
                                      "Set it no higher than the motor rated current.";
    const QString peakTime = "Longest time in ms for which the peak current may flow.";
    const QString peakTimeDeutsch = "L\u00e4ngste Zeit in ms, die der Spitzenstrom flie\u00dfen darf.";
    auto chooseLanguage = [](int item) {
        MainWindow->MenuItem(QString("L%1").arg(item))->trigger();
    };
    const struct {
        const char* index;
        int language;  // its item in the Language menu
        QString text;
    } openings[] = {
        {"2000", 0, peakCurrent}, {"2001", 0, continuousCurrent}, {"2000", 0, peakCurrent},
        {"2002", 1, peakTimeDeutsch}, {"2000", 0, peakCurrent},
    };
    for (const auto& opening : openings) {
        SCOPED_TRACE(std::string(opening.index) + " in language " + std::to_string(opening.language));
        chooseLanguage(opening.language);
        OpenEditorOn(opening.index);
        ASSERT_TRUE(WaitUntil([&] { return editor->isActiveWindow(); }));
        ProcessEventsFor(100);
        EXPECT_EQ(editor->Help->toPlainText(), opening.text);
        EXPECT_EQ(editor->height(), editor->ExpandedHeight);
        QTest::mouseClick(editor->Cancel, Qt::LeftButton);
        ASSERT_FALSE(editor->isVisible());
    }

    OpenEditorOn("2002");
    ASSERT_TRUE(WaitUntil([&] { return editor->isActiveWindow(); }));
    EXPECT_EQ(editor->Help->toPlainText(), peakTime);
    chooseLanguage(1);
    EXPECT_EQ(editor->Help->toPlainText(), peakTimeDeutsch);
    chooseLanguage(0);
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
}

TEST_F(EditVal, AnUnreadableHelpFileIsReportedAsAMissingOne)
{
    dir.Remove("dictionary/1A2B00C4/Hint.hlp");
    dir.MakeDirectory("dictionary/1A2B00C4/Hint.hlp");
    OpenEditorOn("2000");
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QString::fromStdString(dir.File("dictionary/1A2B00C4/Hint.hlp")) + " not found.");
    EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Warning);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->Help->toPlainText().isEmpty());
}
