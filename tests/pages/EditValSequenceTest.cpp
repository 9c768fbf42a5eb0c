// What the editor shows is what Write sends, over seeded random sequences of
// the user's steps: opening the editor, typing (also past the range),
// clearing and pasting, the radix buttons, bits, the drive's value changing
// under the mirroring, leaving the editor for the page or the main window
// and coming back, Write on the active editor, Write by a first click on an
// inactive one (whose activation runs at the press), and Enter. Entries of
// every kind, each on a page in DEC and in HEX, against the simulated drive
// and the real polling thread. At every Write, the text and radix shown just
// before it decide: a text that encodes for the entry reaches the drive as
// exactly those bytes, with no message; any other text writes nothing, and
// the message says why.
//
// TESSALINE_EDITOR_SEED=N runs the sequences from seed N on, for a search
// beyond the seeds the suite runs.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <sstream>

#include "app/MainWindow.h"
#include "od/CODictionary.h"
#include "pages/EditValFixture.h"
#include "pages/WriteEncoding.h"

namespace {

struct Entry {
    const char* Index;
    const char* Type; // the Type column's name
    const char* Code; // its data type code
    uint16_t Class;   // the drive's attribute of the type
    std::vector<uint8_t> Start;
};

const Entry Entries[] = {
    {"3100", "UNSIGNED8", "0x0005", Attr::U8, {200}},
    {"3101", "UNSIGNED16", "0x0006", Attr::U16, {0xE0, 0x2E}},             // 12000
    {"3102", "INTEGER16", "0x0003", Attr::I16, {0xD4, 0xFE}},              // -300
    {"3103", "UNSIGNED32", "0x0007", Attr::U32, {0x00, 0x28, 0x6B, 0xEE}}, // 4000000000
    {"3104", "INTEGER32", "0x0004", Attr::I32, {0x90, 0xEE, 0xFE, 0xFF}},  // -70000
    {"3105", "REAL32", "0x0008", Attr::F32, {0x00, 0x00, 0x20, 0x40}},     // 2.5
    {"3106", "VISEBLE STRING", "0x0009", Attr::Text, {'B', 'D', '4'}},
};

constexpr int SequencesPerEntryAndRadix = 24;

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text.empty() ? "nothing" : text;
}

class EditorSequences : public EditVal {
protected:
    void SetUp() override
    {
        EditVal::SetUp();
        if (HasFatalFailure())
            return;
        for (const Entry& entry : Entries) {
            SimObject object;
            object.Attributes = Attr::ReadWrite | entry.Class;
            object.Value = entry.Start;
            object.DataSize = static_cast<uint32_t>(entry.Start.size());
            drive.Sim().SetObject(IndexOf(entry), 0, object);
            page->AddObjectRow(entry.Index, "00",
                               {std::string("ParameterName=Entry ") + entry.Index, "AccessType=rw",
                                std::string("DataType=") + entry.Code + " (" + entry.Type + ")"});
            ASSERT_EQ(Cell(page, ColType, RowOf(page, entry.Index)), entry.Type);
        }
        ASSERT_TRUE(WaitUntil([this] {
            for (const Entry& entry : Entries)
                if (Cell(page, ColValue, RowOf(page, entry.Index)).empty())
                    return false;
            return true;
        }));
        MainWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(MainWindow));
        // Passes follow each other closely, so that a value the drive takes
        // reaches the page at once; nothing else depends on the period.
        RefreshPeriod = 10;
    }
    void TearDown() override
    {
        RefreshPeriod = 100;
        EditVal::TearDown();
    }

    static uint16_t IndexOf(const Entry& entry)
    {
        return static_cast<uint16_t>(std::strtoul(entry.Index, nullptr, 16));
    }

    const Entry& EditedEntry() const
    {
        for (const Entry& entry : Entries)
            if (IndexOf(entry) == editor->ObjectEditInfo.Index)
                return entry;
        return Entries[0];
    }

    // One sequence: its seed, the page's radix, the first entry; every step
    // is noted for the report of a failure.
    void RunSequence(uint32_t seed, bool pageInHex, const Entry& entry)
    {
        rng.seed(seed);
        steps.str({});
        steps << "seed " << seed << ", page in " << (pageInHex ? "HEX" : "DEC") << ":";
        if (editor->isVisible())
            QTest::mouseClick(editor->Cancel, Qt::LeftButton);
        ASSERT_FALSE(editor->isVisible());
        if (pageInHex != (page->Radix() == 16))
            pageInHex ? page->HEXClick() : page->DECClick();
        ASSERT_NO_FATAL_FAILURE(Open(entry));
        NoteField();
        const int count = 4 + static_cast<int>(rng() % 12);
        for (int step = 0; step < count && !HasFailure(); ++step)
            ASSERT_NO_FATAL_FAILURE(RandomStep(entry));
    }

private:
    enum class Step {
        Open,
        Type,
        Clear,
        Paste,
        Radix,
        Bit,
        DriveValue,
        AwayAndBack,
        Away,
        Write,
        FirstClickWrite,
        Enter
    };

    void RandomStep(const Entry& entry)
    {
        // Weights: mostly edits, a Write in about every fourth step.
        static const std::pair<Step, int> weights[] = {
            {Step::Open, 3},   {Step::Type, 14}, {Step::Clear, 4},           {Step::Paste, 5},
            {Step::Radix, 12}, {Step::Bit, 8},   {Step::DriveValue, 4},      {Step::AwayAndBack, 8},
            {Step::Away, 6},   {Step::Write, 8}, {Step::FirstClickWrite, 8}, {Step::Enter, 6},
        };
        int total = 0;
        for (const auto& weight : weights)
            total += weight.second;
        int pick = static_cast<int>(rng() % static_cast<uint32_t>(total));
        Step step = Step::Open;
        for (const auto& weight : weights) {
            if (pick < weight.second) {
                step = weight.first;
                break;
            }
            pick -= weight.second;
        }
        switch (step) {
        case Step::Open:
            // Mostly the sequence's entry again, now and then another.
            ASSERT_NO_FATAL_FAILURE(Open(rng() % 5 == 0 ? Entries[rng() % std::size(Entries)] : entry));
            break;
        case Step::Type: {
            const bool over = rng() % 3 != 0;
            const std::string text = RandomText();
            steps << " type '" << text << "'" << (over ? " over" : " after");
            ASSERT_NO_FATAL_FAILURE(ClickOnEditor(editor->EditValue));
            if (over)
                QTest::keyClick(editor->EditValue, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor->EditValue, QString::fromStdString(text));
            break;
        }
        case Step::Clear:
            steps << " clear";
            ASSERT_NO_FATAL_FAILURE(ClickOnEditor(editor->EditValue));
            QTest::keyClick(editor->EditValue, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(editor->EditValue, Qt::Key_Delete);
            break;
        case Step::Paste: {
            const bool over = rng() % 2 == 0;
            const std::string text = RandomText();
            steps << " paste '" << text << "'" << (over ? " over" : " after");
            QApplication::clipboard()->setText(QString::fromStdString(text));
            ASSERT_NO_FATAL_FAILURE(ClickOnEditor(editor->EditValue));
            if (over)
                QTest::keyClick(editor->EditValue, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(editor->EditValue, Qt::Key_V, Qt::ControlModifier);
            break;
        }
        case Step::Radix: {
            const bool hex = rng() % 2 == 0;
            steps << (hex ? " HEX" : " DEC");
            ASSERT_NO_FATAL_FAILURE(ClickOnEditor(hex ? editor->RadioHEX : editor->RadioDEC));
            break;
        }
        case Step::Bit: {
            const int bit = static_cast<int>(rng() % 32);
            steps << " bit " << bit;
            ASSERT_NO_FATAL_FAILURE(ClickOnEditor(editor->Bits[static_cast<size_t>(bit)]));
            break;
        }
        case Step::DriveValue:
            ASSERT_NO_FATAL_FAILURE(DriveValueChanges());
            break;
        case Step::AwayAndBack: {
            QWidget* away = rng() % 2 == 0 ? static_cast<QWidget*>(page) : MainWindow;
            steps << " to the " << (away == page ? "page" : "main window") << " and back";
            ASSERT_NO_FATAL_FAILURE(Activate(away));
            ASSERT_NO_FATAL_FAILURE(Activate(editor));
            break;
        }
        case Step::Away:
            ASSERT_NO_FATAL_FAILURE(GoAway());
            break;
        case Step::Write:
            steps << " Write";
            ASSERT_NO_FATAL_FAILURE(CheckWrite([this] { ASSERT_NO_FATAL_FAILURE(ClickOnEditor(editor->Write)); }));
            break;
        case Step::FirstClickWrite:
            ASSERT_NO_FATAL_FAILURE(GoAway());
            steps << " first click on Write";
            ASSERT_NO_FATAL_FAILURE(CheckWrite([this] { ASSERT_NO_FATAL_FAILURE(ClickOnEditor(editor->Write)); }));
            break;
        case Step::Enter:
            ASSERT_NO_FATAL_FAILURE(Enter());
            break;
        }
        NoteField();
    }

    // What the editor shows after a step.
    void NoteField()
    {
        steps << " -> '" << editor->EditValue->text().toStdString() << "' "
              << (editor->RadioHEX->isChecked()   ? "HEX"
                  : editor->RadioDEC->isChecked() ? "DEC"
                                                  : "no radix")
              << ";";
    }

    // Cancel when open, then a double click on the entry's row.
    void Open(const Entry& entry)
    {
        steps << " open " << entry.Index;
        if (editor->isVisible()) {
            QTest::mouseClick(editor->Cancel, Qt::LeftButton);
            ASSERT_FALSE(editor->isVisible());
        }
        const int row = RowOf(page, entry.Index);
        ASSERT_GT(row, 0);
        DoubleClickRow(page, row);
        ASSERT_TRUE(WaitUntil([this] { return editor->isActiveWindow() && editor->DisabledPageCode != 0; }));
    }

    // A click on a part of the editor. On an inactive editor it is a first
    // click: the window manager makes the editor active after it.
    void ClickOnEditor(QWidget* part)
    {
        const bool first = !editor->isActiveWindow();
        QTest::mouseClick(part, Qt::LeftButton);
        if (first && editor->isVisible()) {
            ASSERT_NO_FATAL_FAILURE(Activate(editor));
        }
    }

    void GoAway()
    {
        QWidget* away = rng() % 2 == 0 ? static_cast<QWidget*>(page) : MainWindow;
        steps << " to the " << (away == page ? "page" : "main window");
        ASSERT_NO_FATAL_FAILURE(Activate(away));
    }

    // Enter goes to the widget with the focus: it writes from the field and
    // from Write, and does nothing elsewhere.
    void Enter()
    {
        if (!editor->isActiveWindow()) {
            steps << " back";
            ASSERT_NO_FATAL_FAILURE(Activate(editor));
        }
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        steps << " Enter on " << focus->objectName().toStdString();
        if (focus == editor->EditValue || focus == editor->Write) {
            ASSERT_NO_FATAL_FAILURE(CheckWrite([focus] { QTest::keyClick(focus, Qt::Key_Return); }));
            return;
        }
        ClearTranscriptAfterWrites(drive.Sim());
        boxes.Clear();
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(WriteCount(drive.Sim()), 0) << steps.str();
        EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString() << "\n" << steps.str();
    }

    // The drive takes a new value; once the page has read it, the mirroring
    // ticks (when it runs).
    void DriveValueChanges()
    {
        const Entry& entry = EditedEntry();
        const std::vector<uint8_t> value = RandomValue(entry);
        steps << " drive " << entry.Index << " holds " << Hex(value);
        drive.Sim().SetValue(IndexOf(entry), 0, value);
        // A pass that started before the change may land after it: the one
        // after the hand-over reads the new value.
        SuspendPolling();
        ResumePolling();
        ASSERT_TRUE(WaitUntil([] { return PageRefreshed[4 - 1].load(); }));
        if (editor->UpDateTimer->isActive()) {
            steps << ", tick";
            editor->UpDateTimerTimer();
        }
    }

    // A Write made by `write`, checked against the text and radix the
    // editor showed just before it.
    void CheckWrite(const std::function<void()>& write)
    {
        const Entry& entry = EditedEntry();
        const std::string shown = editor->EditValue->text().toStdString();
        const bool hexShown = editor->RadioHEX->isChecked();
        ASSERT_NE(hexShown, editor->RadioDEC->isChecked()) << "no radix shown\n" << steps.str();
        const std::string type = entry.Type;
        COData encoded;
        const EncodeResult result = EncodeWriteValue(type, shown, hexShown ? 16 : 10, encoded);
        const std::vector<uint8_t> expected = result == EncodeResult::Encoded
                                                  ? std::vector<uint8_t>(encoded.Data, encoded.Data + encoded.Size)
                                                  : drive.Sim().Value(IndexOf(entry), 0);
        ClearTranscriptAfterWrites(drive.Sim());
        boxes.Clear();
        ASSERT_NO_FATAL_FAILURE(write());
        const int writes = WriteCount(drive.Sim());
        const std::vector<uint8_t> held = drive.Sim().Value(IndexOf(entry), 0);
        const QString messages = boxes.Texts().join("|");
        const QString message = result == EncodeResult::Encoded ? QString() : EncodeResultMessage(result);
        ++(result == EncodeResult::Encoded ? writesSent : writesRefused);
        const bool right =
            writes == (result == EncodeResult::Encoded ? 1 : 0) && held == expected && messages == message;
        steps << " [shown '" << shown << "' " << (hexShown ? "HEX" : "DEC") << ": "
              << (result == EncodeResult::Encoded ? Hex(expected) : message.toStdString()) << "]";
        EXPECT_TRUE(right) << "Write of " << type << " " << entry.Index << ", shown '" << shown << "' in "
                           << (hexShown ? "HEX" : "DEC") << ": the drive should "
                           << (result == EncodeResult::Encoded ? "get " + Hex(expected)
                                                               : "get nothing, with \"" + message.toStdString() + "\"")
                           << "; it got " << writes << " writes and holds " << Hex(held) << ", messages \""
                           << messages.toStdString() << "\"\n"
                           << steps.str();
    }

    // Digits mostly, now and then a character the field drops or that is no
    // number where it stands, up to past the longest entry's range.
    std::string RandomText()
    {
        static const char others[] = "ABCDEFabcdef-.E,x+g ";
        const int length = 1 + static_cast<int>(rng() % 12);
        std::string text;
        for (int i = 0; i < length; ++i)
            text += rng() % 4 != 0 ? static_cast<char>('0' + rng() % 10) : others[rng() % (sizeof others - 1)];
        return text;
    }

    std::vector<uint8_t> RandomValue(const Entry& entry)
    {
        if (entry.Class == Attr::Text) {
            static const char characters[] = "ABCXYZ0123";
            std::vector<uint8_t> text(1 + rng() % 4);
            for (uint8_t& character : text)
                character = static_cast<uint8_t>(characters[rng() % (sizeof characters - 1)]);
            return text;
        }
        if (entry.Class == Attr::F32) {
            const float value = static_cast<float>(static_cast<int32_t>(rng() % 2000001) - 1000000) / 64.0f;
            std::vector<uint8_t> bytes(4);
            std::memcpy(bytes.data(), &value, 4);
            return bytes;
        }
        // Any pattern of the width: small values, and both ends of the range.
        std::vector<uint8_t> bytes(entry.Start.size());
        const uint32_t kind = rng() % 3;
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = kind == 0   ? (i == 0 ? static_cast<uint8_t>(rng() % 100) : 0)
                       : kind == 1 ? static_cast<uint8_t>(rng())
                                   : static_cast<uint8_t>(0xFF - rng() % 2);
        return bytes;
    }

    std::mt19937 rng;
    std::ostringstream steps;

public:
    int writesSent = 0;
    int writesRefused = 0;
};

} // namespace

TEST_F(EditorSequences, WriteSendsWhatTheEditorShows)
{
    uint32_t seed = 1;
    if (const char* given = std::getenv("TESSALINE_EDITOR_SEED"))
        seed = static_cast<uint32_t>(std::strtoul(given, nullptr, 10));
    for (bool pageInHex : {false, true}) {
        for (const Entry& entry : Entries) {
            for (int run = 0; run < SequencesPerEntryAndRadix && !HasFailure(); ++run)
                ASSERT_NO_FATAL_FAILURE(RunSequence(seed++, pageInHex, entry));
        }
    }
    if (HasFailure())
        return;
    std::cout << "Writes checked: " << writesSent << " sent, " << writesRefused << " refused with a message\n";
    // Both outcomes, many times over: the sequences reach what they check.
    EXPECT_GT(writesSent, 100);
    EXPECT_GT(writesRefused, 100);
}
