// The inline-edit pages (analog velocity, auto reverse, clock swing) against
// the simulated drive and the real polling thread: selecting a cell switches
// between row selection and cell editing, typing keeps the polling thread
// off the row, Enter writes the cell's text with the bytes the drive
// receives, and every failure has its message and writes nothing.
#include <QApplication>
#include <condition_variable>
#include <mutex>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "link/GetValThread.h"
#include "od/CODictionary.h"
#include "pages/PageTestSupport.h"
#include "pages/ValueEntry.h"
#include "sim/DriveSim.h"

namespace {

const char* const InlinePages[] = {"WindowAnalogVelocityMode", "WindowAutoReverse", "WindowClockSwingMode"};

bool RowSelection(ParameterPage* page)
{
    QTableView* grid = page->Grid();
    return grid->selectionBehavior() == QAbstractItemView::SelectRows &&
           grid->editTriggers() == QAbstractItemView::NoEditTriggers;
}

bool CellEditing(ParameterPage* page)
{
    QTableView* grid = page->Grid();
    return grid->selectionBehavior() == QAbstractItemView::SelectItems &&
           grid->editTriggers() != QAbstractItemView::NoEditTriggers;
}

class InlineEditing : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(drive.Started());
        program = std::make_unique<ProgramFixture>();
        page = Page("WindowAnalogVelocityMode");
        page->ms100Click(); // short passes keep the waits short
        connection = ConnectToDrive();
        ASSERT_NE(connection, nullptr);
        ASSERT_TRUE(WaitUntil([this] { return page->State() == PageState::Loaded; }))
            << boxes.Texts().join("|").toStdString();
        // Nothing in the program shows the page; the test does.
        page->ShowForm();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page));
        ASSERT_TRUE(WaitUntil([this] { return Cell(page, ColValue, RowOf("6040")) == "0"; }));
    }
    void TearDown() override
    {
        connection.reset();
        program.reset();
    }

    int RowOf(const std::string& index) const { return ::RowOf(page, index); }

    // An object in the drive and a row for it on the page.
    int AddObject(uint16_t index, const char* type, uint16_t classBit, size_t size, const char* access = "rw")
    {
        SimObject object;
        object.Attributes = static_cast<uint16_t>((std::string(access) == "ro" ? Attr::ReadOnly : Attr::ReadWrite) |
                                                  classBit);
        object.Value.assign(size, 0);
        object.DataSize = static_cast<uint32_t>(size);
        drive.Sim().SetObject(index, 0, object);
        const std::string indexText = UpperHex(index, 4);
        page->AddObjectRow(indexText, "00", {"AccessType=" + std::string(access), "DataType=0x0000 (" + std::string(type) + ")"});
        return RowOf(indexText);
    }

    // A real click on a cell of the grid.
    void ClickCell(int row, int column)
    {
        const QModelIndex index = page->Model()->index(row - 1, column);
        page->Grid()->scrollTo(index);
        QTest::mouseClick(page->Grid()->viewport(), Qt::LeftButton, {}, page->Grid()->visualRect(index).center());
    }

    // Keys as the user types them: each to the widget that has the focus
    // (the grid, then the cell's editor once the first key has opened it).
    void Type(const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }

    void PressEnter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

    // Click the Value cell, type the text, press Enter.
    void EnterValue(int row, const QString& text)
    {
        ClickCell(row, ColValue);
        ASSERT_TRUE(CellEditing(page));
        Type(text);
        ASSERT_EQ(page->Target().SkipRow, row);
        PressEnter();
    }

    // After every Enter: column 0 of the row, row selection, SkipRow -1, polling on.
    void ExpectEnterFinished(int row)
    {
        EXPECT_EQ(page->Grid()->currentIndex(), page->Model()->index(row - 1, ColNumber));
        EXPECT_TRUE(RowSelection(page));
        EXPECT_EQ(page->Target().SkipRow, -1);
        EXPECT_TRUE(PollingEnabled);
    }

    TempAppDir dir;
    MessageRecorder boxes;
    KillRecorder kills;
    SimulatedDrive drive;
    std::unique_ptr<ProgramFixture> program;
    std::unique_ptr<DriveConnection> connection;
    ParameterPage* page = nullptr;
};

class InlinePagesOffline : public testing::Test {
protected:
    TempAppDir dir;
    MessageRecorder boxes;
    KillRecorder kills;
};

} // namespace

TEST_F(InlineEditing, EnterWritesTheTypedTextByTypeAndRadix)
{
    using Bytes = std::vector<uint8_t>;
    struct Case {
        const char* Type;
        uint16_t Class;
        size_t DriveSize; // bytes the drive holds the object in
        const char* Text;
        int Radix;
        Bytes Written;
    } cases[] = {
        {"BOOLEAN", Attr::U8, 1, "1", 10, {1}},
        {"UNSIGNED16", Attr::U16, 2, "1000", 10, {0xE8, 0x03}},
        {"UNSIGNED16", Attr::U16, 2, "1000", 16, {0x00, 0x10}},
        {"INTEGER8", Attr::I8, 1, "010", 10, {0x0A}}, // decimal, not octal
        {"UNSIGNED8", Attr::U8, 1, "010", 10, {0x0A}},
        {"INTEGER8", Attr::I8, 1, "-128", 10, {0x80}},
        {"INTEGER16", Attr::I16, 2, "ffff", 16, {0xFF, 0xFF}},
        {"INTEGER32", Attr::I32, 4, "-2", 10, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"UNSIGNED32", Attr::U32, 4, "DEADbeef", 16, {0xEF, 0xBE, 0xAD, 0xDE}},
        {"UNSIGNED16", Attr::U16, 2, "0x1234", 16, {0x34, 0x12}}, // a hexadecimal prefix is harmless
        {"INTEGER8", Attr::I8, 1, "0x10", 10, {0x10}},
        {"REAL32", Attr::F32, 4, "1.5", 10, {0x00, 0x00, 0xC0, 0x3F}},
        {"REAL32", Attr::F32, 4, "1.5", 16, {0x00, 0x00, 0xC0, 0x3F}},
        {"REAL64", Attr::F64, 8, "1.5", 10, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {"UNSIGNED64", Attr::U64, 8, "18446744073709551615", 10, Bytes(8, 0xFF)},
        {"INTEGER64", Attr::I64, 8, "-1", 10, Bytes(8, 0xFF)},
        {"INTEGER64", Attr::I64, 8, "7fffffffffffffff", 16, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        // 24- and 40- to 56-bit types: held in 4 or 8 bytes, written in the
        // size the drive answers for the object.
        {"INTEGER24", Attr::I32, 4, "-2", 10, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"INTEGER24", Attr::I32, 3, "-2", 10, {0xFE, 0xFF, 0xFF}},
        {"UNSIGNED24", Attr::U32, 3, "ABCDEF", 16, {0xEF, 0xCD, 0xAB}},
        {"INTEGER40", Attr::I64, 5, "-1", 10, Bytes(5, 0xFF)},
        {"UNSIGNED48", Attr::U64, 6, "123456789abc", 16, {0xBC, 0x9A, 0x78, 0x56, 0x34, 0x12}},
        {"UNSIGNED56", Attr::U64, 8, "1", 10, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"INTEGER56", Attr::I64, 7, "-256", 10, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    uint16_t index = 0x3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Type) + " " + c.Text + " radix " + std::to_string(c.Radix));
        Item(page, c.Radix == 16 ? "HEX" : "DEC")->trigger();
        const int row = AddObject(index, c.Type, c.Class, c.DriveSize);
        ASSERT_GT(row, 0);
        EnterValue(row, c.Text);
        ASSERT_TRUE(WaitUntil([&] { return drive.Sim().Value(index, 0) == c.Written; }))
            << "drive holds " << drive.Sim().Value(index, 0).size() << " bytes";
        ExpectEnterFinished(row);
        ++index;
    }
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();

    // The polling thread shows the written value on its next pass.
    const int row = RowOf("3002"); // 1000 in radix 16
    Item(page, "DEC")->trigger();
    EXPECT_TRUE(WaitUntil([&] { return Cell(page, ColValue, row) == "4096"; })) << Cell(page, ColValue, row);
}

TEST_F(InlineEditing, EnterWithoutAnEditWritesTheShownValueInTheRadixItWasShownIn)
{
    const int row = AddObject(0x3100, "UNSIGNED16", Attr::U16, 2);
    drive.Sim().SetValue(0x3100, 0, {0x34, 0x12});
    ASSERT_TRUE(WaitUntil([&] { return Cell(page, ColValue, row) == "4660"; }));
    // Switch to HEX and press Enter before the next pass re-reads the cell:
    // its decimal text is still read as decimal.
    SuspendPolling();
    Item(page, "HEX")->trigger();
    ClickCell(row, ColName);
    ASSERT_TRUE(RowSelection(page));
    drive.Sim().SetValue(0x3100, 0, {0, 0});
    ResumePolling();
    PressEnter();
    EXPECT_TRUE(WaitUntil([&] { return drive.Sim().Value(0x3100, 0) == std::vector<uint8_t>{0x34, 0x12}; }));
    ExpectEnterFinished(row);
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
}

TEST_F(InlineEditing, EveryFailureHasItsMessageAndWritesNothing)
{
    const int u8 = AddObject(0x3200, "UNSIGNED8", Attr::U8, 1);
    const int i64 = AddObject(0x3201, "INTEGER64", Attr::I64, 8);
    const int text = AddObject(0x3202, "VISEBLE STRING", Attr::Text, 4);
    const int readOnly = RowOf("6041");
    const int u16 = AddObject(0x3203, "UNSIGNED16", Attr::U16, 2);
    drive.Sim().SetWrongSize(0x3203, 0, 4); // the drive answers a size that is not the type's
    const int u32 = AddObject(0x3204, "UNSIGNED32", Attr::U32, 4);
    drive.Sim().SetWrongSize(0x3204, 0, 3); // narrower than the type
    page->AddObjectRow("7777", "00", {"AccessType=rw", "DataType=0x0006 (UNSIGNED16)"}); // not in the drive
    const int missing = RowOf("7777");
    ASSERT_TRUE(WaitUntil([&] { return Cell(page, ColValue, missing) == "#ERROR"; }));

    struct Case {
        int Row;
        const char* Text; // typed into the cell; null: Enter on the row as it is
        int Radix;
        QString Message;
    } cases[] = {
        {u8, "300", 10, "Value out of range."},
        {u8, "-1", 10, "Value out of range."},
        {u8, "abc", 10, "Value is not a number."},
        {u8, "12x", 10, "Value is not a number."},
        {u8, "1g", 16, "Value is not a number."},
        {i64, "0x10", 16, "Value is not a number."},
        {i64, "99999999999999999999", 10, "Value out of range."},
        {text, "abc", 10, "Edit value metod don't support this data type."},
        {readOnly, nullptr, 10, "Edit value metod fail."},
        {u16, "5", 10, "Edit value metod fail."},
        {u32, "5", 10, "Edit value metod fail."},
        {missing, nullptr, 10, "Value is not a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Text ? c.Text : "(shown value)") + " in row " + std::to_string(c.Row));
        Item(page, c.Radix == 16 ? "HEX" : "DEC")->trigger();
        const std::vector<uint8_t> before = drive.Sim().Value(static_cast<uint16_t>(std::stoul(Cell(page, ColIndex, c.Row), nullptr, 16)), 0);
        boxes.Clear();
        if (c.Text) {
            EnterValue(c.Row, c.Text);
        } else {
            ClickCell(c.Row, ColName);
            PressEnter();
        }
        ASSERT_EQ(boxes.Boxes.size(), 1u) << boxes.Texts().join("|").toStdString();
        EXPECT_EQ(boxes.Boxes[0].Text, c.Message);
        EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
        EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Error);
        EXPECT_EQ(boxes.Boxes[0].Owner, MainWindow);
        EXPECT_EQ(drive.Sim().Value(static_cast<uint16_t>(std::stoul(Cell(page, ColIndex, c.Row), nullptr, 16)), 0), before);
        ExpectEnterFinished(c.Row);
    }
}

TEST_F(InlineEditing, TypingKeepsThePollingThreadOffTheRowUntilTheEditEnds)
{
    const int control = RowOf("6040");
    const int status = RowOf("6041");
    ClickCell(control, ColValue);
    ASSERT_TRUE(CellEditing(page));
    EXPECT_EQ(page->Target().SkipRow, -1); // selecting alone does not exclude the row
    Type("12");
    EXPECT_EQ(page->Target().SkipRow, control);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "12");
    EXPECT_EQ(Cell(page, ColValue, control), "12");

    // The drive's values change; the polling thread shows the other row's
    // and leaves the typed one alone.
    drive.Sim().SetValue(0x6040, 0, {0x4D, 0});
    drive.Sim().SetValue(0x6041, 0, {0x34, 0x12});
    ASSERT_TRUE(WaitUntil([&] { return Cell(page, ColValue, status) == "4660"; }));
    ProcessEventsFor(300); // further passes
    EXPECT_EQ(Cell(page, ColValue, control), "12");
    EXPECT_EQ(editor->text(), "12");

    // Selecting another column ends the edit without a write: the row is
    // polled again and shows the drive's value.
    ClickCell(control, ColName);
    EXPECT_TRUE(RowSelection(page));
    EXPECT_EQ(page->Target().SkipRow, -1);
    EXPECT_TRUE(WaitUntil([&] { return Cell(page, ColValue, control) == "77"; }));
    EXPECT_EQ(drive.Sim().Value(0x6040, 0), (std::vector<uint8_t>{0x4D, 0}));
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
}

TEST_F(InlineEditing, EscapeShowsTheLatestPolledValueAndReleasesTheRow)
{
    const int control = RowOf("6040");
    // The editor opens on a double click; the drive's value changes before
    // the first keystroke, and the cell and its editor follow it.
    ClickCell(control, ColValue);
    ASSERT_TRUE(CellEditing(page));
    const QModelIndex cell = page->Model()->index(control - 1, ColValue);
    QTest::mouseDClick(page->Grid()->viewport(), Qt::LeftButton, {}, page->Grid()->visualRect(cell).center());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "0");
    drive.Sim().SetValue(0x6040, 0, {0x0B, 0});
    ASSERT_TRUE(WaitUntil([&] { return editor->text() == "11"; }));

    Type("5");
    ASSERT_EQ(page->Target().SkipRow, control);
    drive.Sim().SetValue(0x6040, 0, {0x4D, 0}); // 77, not shown while typed over
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(Cell(page, ColValue, control), "11");
    EXPECT_EQ(page->Target().SkipRow, -1);
    EXPECT_TRUE(WaitUntil([&] { return Cell(page, ColValue, control) == "77"; }));

    // Enter now writes what the drive holds, not the text from before.
    PressEnter();
    ExpectEnterFinished(control);
    EXPECT_EQ(drive.Sim().Value(0x6040, 0), (std::vector<uint8_t>{0x4D, 0}));
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
}

namespace {
// Holds the polling thread where a pass begins reading one page, until the
// test lets it go: the GUI thread's keystroke then falls between the pass's
// start and its reading of the row.
struct PassGate {
    std::mutex Lock;
    std::condition_variable Changed;
    PollTarget* Target = nullptr;
    bool Held = false;
    bool Open = false;
};
PassGate s_gate;

void HoldPassAtPage(PollTarget& target)
{
    std::unique_lock lock(s_gate.Lock);
    if (&target != s_gate.Target || s_gate.Open)
        return;
    s_gate.Held = true;
    s_gate.Changed.notify_all();
    s_gate.Changed.wait(lock, [] { return s_gate.Open; });
}

void OpenGate()
{
    {
        std::lock_guard lock(s_gate.Lock);
        s_gate.Open = true;
    }
    s_gate.Changed.notify_all();
    GetVal::SetPageReadHook(nullptr);
}
} // namespace

TEST_F(InlineEditing, AKeystrokeWhileAPassBeginsThePageKeepsTheDrivesValueOut)
{
    const int control = RowOf("6040");
    const int status = RowOf("6041");
    ClickCell(control, ColValue);
    ASSERT_TRUE(CellEditing(page));
    {
        std::lock_guard lock(s_gate.Lock);
        s_gate.Target = &page->Target();
        s_gate.Held = s_gate.Open = false;
    }
    struct GateGuard {
        ~GateGuard() { OpenGate(); }
    } guard;
    GetVal::SetPageReadHook(&HoldPassAtPage);
    ASSERT_TRUE(WaitUntil([] {
        std::lock_guard lock(s_gate.Lock);
        return s_gate.Held;
    }));
    // The pass has begun the page; the drive's values change, the user types.
    drive.Sim().SetValue(0x6040, 0, {0x4D, 0});
    drive.Sim().SetValue(0x6041, 0, {0x34, 0x12});
    Type("5");
    ASSERT_EQ(page->Target().SkipRow, control);
    OpenGate();
    // The same pass reads the next row; the typed one keeps its text.
    ASSERT_TRUE(WaitUntil([&] { return Cell(page, ColValue, status) == "4660"; }));
    EXPECT_EQ(Cell(page, ColValue, control), "5");
    PressEnter();
    ExpectEnterFinished(control);
    EXPECT_EQ(drive.Sim().Value(0x6040, 0), (std::vector<uint8_t>{5, 0}));
}

// New rows, from an added object or a reload at a new connection, end an
// edit of the old ones: no row stays excluded from polling, the grid is in
// row selection and the editor is closed.
TEST_F(InlineEditing, NewRowsAndAReloadEndAnEdit)
{
    const int control = RowOf("6040");
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "reload" : "new row");
        ClickCell(control, ColValue);
        ASSERT_TRUE(CellEditing(page));
        Type("12");
        ASSERT_EQ(page->Target().SkipRow, control);
        ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
        drive.Sim().SetValue(0x6040, 0, {reload ? uint8_t{0x22} : uint8_t{0x21}, 0});
        if (reload) {
            connection->Close();
            ASSERT_TRUE(WaitUntil([&] { return page->State() == PageState::Idle; }));
            connection = ConnectToDrive();
            ASSERT_NE(connection, nullptr);
            ASSERT_TRUE(WaitUntil([&] { return page->State() == PageState::Loaded; }));
        } else {
            AddObject(0x3400, "UNSIGNED8", Attr::U8, 1);
        }
        EXPECT_EQ(page->Target().SkipRow, -1);
        EXPECT_TRUE(RowSelection(page));
        // The editor is closed, not just left behind the new rows.
        EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
        for (const QLineEdit* left : page->Grid()->viewport()->findChildren<QLineEdit*>())
            EXPECT_FALSE(left->isVisible());
        const std::string polled = reload ? "34" : "33";
        EXPECT_TRUE(WaitUntil([&] { return Cell(page, ColValue, RowOf("6040")) == polled; }))
            << Cell(page, ColValue, RowOf("6040"));
    }
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
}

TEST_F(InlineEditing, OnlyTheValueCellOfAWritableRowCanBeEdited)
{
    const int status = RowOf("6041"); // ro
    const int constant = AddObject(0x3300, "UNSIGNED8", Attr::U8, 1, "const");
    const int control = RowOf("6040"); // rww
    const int enable = RowOf("2045");  // rw
    struct Case {
        int Row;
        int Column;
        bool Editable;
    } cases[] = {
        {status, ColValue, false}, {constant, ColValue, false}, {control, ColName, false},
        {control, ColValue, true}, {enable, ColMin, false},       {enable, ColValue, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Row) + "/" + std::to_string(c.Column));
        ClickCell(c.Row, c.Column);
        EXPECT_EQ(CellEditing(page), c.Editable);
        EXPECT_EQ(RowSelection(page), !c.Editable);
        const std::string shown = Cell(page, ColValue, c.Row);
        Type("5");
        if (c.Editable) {
            EXPECT_EQ(Cell(page, ColValue, c.Row), "5");
            EXPECT_EQ(page->Target().SkipRow, c.Row);
            // Escape drops the typed text.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_EQ(Cell(page, ColValue, c.Row), shown);
            EXPECT_EQ(QApplication::focusWidget(), page->Grid());
            // The cell editor is closed, not just left behind.
            for (const QLineEdit* left : page->Grid()->viewport()->findChildren<QLineEdit*>())
                EXPECT_FALSE(left->isVisible());
        } else {
            EXPECT_EQ(Cell(page, ColValue, c.Row), shown);
            EXPECT_EQ(page->Target().SkipRow, -1);
            EXPECT_EQ(QApplication::focusWidget(), page->Grid());
        }
    }
    // The keyboard moves the current cell as a click does.
    ClickCell(enable, ColValue);
    ASSERT_TRUE(CellEditing(page));
    QTest::keyClick(page->Grid(), Qt::Key_Right);
    EXPECT_TRUE(RowSelection(page));
}

TEST_F(InlineEditing, EnterOnAnEmptyPageWritesNothing)
{
    SuspendPolling();
    page->ClearRows();
    ResumePolling();
    ClickCell(1, ColValue);
    EXPECT_TRUE(RowSelection(page));
    PressEnter();
    ASSERT_EQ(boxes.Boxes.size(), 1u) << boxes.Texts().join("|").toStdString();
    EXPECT_EQ(boxes.Boxes[0].Text, "Edit value metod don't support this data type.");
    EXPECT_EQ(boxes.Boxes[0].Owner, MainWindow);
    ExpectEnterFinished(1);
}

TEST_F(InlinePagesOffline, TheInlinePagesLoadHiddenAndReportAMissingList)
{
    struct Case {
        const char* Page;
        const char* List;
        QString Message;
    } cases[] = {
        {"WindowAnalogVelocityMode", "AnalogVelocityMode.ol",
         "Analog Velocity Mode error: can not found cfg-file. Try again."},
        {"WindowAutoReverse", "AutoReverse.ol", "Auto Reverse error: can not found cfg-file. Try again."},
        {"WindowClockSwingMode", "ClockSwingMode.ol", "Clock Swing Mode error: can not found cfg-file. Try again."},
    };
    for (const Case& missing : cases) {
        SCOPED_TRACE(missing.Page);
        const std::string path = std::string("dictionary/1A2B00C4/") + missing.List;
        const std::string kept = dir.Read(path);
        dir.Remove(path);
        {
            RunningProgram program;
            boxes.Clear();
            MarkConnected();
            ParameterPage* failed = Page(missing.Page);
            ASSERT_TRUE(WaitUntil([failed] { return failed->State() == PageState::Failed; }));
            const std::vector<MessageBoxRequest> own = BoxesOf(boxes, failed);
            ASSERT_EQ(own.size(), 2u);
            EXPECT_EQ(own[0].Text, missing.Message);
            EXPECT_EQ(own[0].Caption, "Error");
            EXPECT_EQ(own[1].Text, "Updating window disabled.");
            EXPECT_EQ(own[1].Caption, "Warning");
            EXPECT_FALSE(failed->Grid()->isEnabled());
            EXPECT_EQ(Cell(failed, ColNumber, 1), "");

            // The other two load their lists, hidden; the Value column stays empty.
            for (const char* name : InlinePages) {
                ParameterPage* page = Page(name);
                EXPECT_FALSE(page->isVisible());
                if (page == failed)
                    continue;
                ASSERT_TRUE(WaitUntil([page] { return page->State() == PageState::Loaded; })) << name;
                EXPECT_EQ(Cell(page, ColIndex, 1), "6040");
                EXPECT_EQ(Cell(page, ColName, 1), "Controlword");
                EXPECT_EQ(Cell(page, ColValue, 1), "");
                EXPECT_TRUE(RowSelection(page));
                EXPECT_EQ(page->Target().SkipRow, -1);
            }
            MarkDisconnected();
        }
        dir.Write(path, kept);
    }
}
