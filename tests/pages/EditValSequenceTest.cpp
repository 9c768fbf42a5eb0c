// What the editor shows is what Write sends, over seeded random sequences of
// the user's steps: opening the editor, typing (also past the range),
// clearing and pasting, the radix buttons, bits, the drive's value changing
// under the mirroring, leaving the editor for the page or the main window
// and coming back, Write on the active editor, Write by a first click on an
// inactive one (whose activation runs at the press), and Enter. Every click
// holds the button as a hand does, 0 to 400 ms, while the timers tick, and
// the drive's value changes during some holds. Entries of every kind, on a
// page in DEC or in HEX, against the simulated drive and the real polling
// thread. At every Write, the text and radix shown just before its press
// decide: a text that encodes for the entry reaches the drive as exactly
// those bytes, with no message; any other text writes nothing, and the
// message says why. A return to the editor keeps an edit: the field shows
// the same number as before it, in the page's radix or in its own.
//
// A sequence is made from its seed alone: the entry, the page's radix, the
// drive's values and every step. TESSALINE_EDITOR_SEED=N runs the sequences
// from seed N on, and TESSALINE_EDITOR_SEQUENCES=K runs K of them (1 replays
// a seed that failed).
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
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

// The seeds a run takes by default: as many sequences as the seven entries
// on pages in both radices, 24 times over.
constexpr int DefaultSequences = 336;

// What a full run asks, sent and refused: of each way of writing, over all
// entries, and of each entry, over all ways (the string entry is refused).
constexpr int MinimumByPath = 20;
constexpr int MinimumByEntry = 5;

// The ways a Write is made.
enum class WritePath { Write, FirstClick, Enter };
const char* PathName(WritePath path)
{
    return path == WritePath::Write ? "Write" : path == WritePath::FirstClick ? "a first click on Write" : "Enter";
}

struct Tally {
    int Sent = 0;
    int Refused = 0;
};
using Tallies = std::map<std::pair<std::string, WritePath>, Tally>;

unsigned long EnvironmentNumber(const char* name, unsigned long otherwise)
{
    const char* given = std::getenv(name);
    return given != nullptr ? std::strtoul(given, nullptr, 10) : otherwise;
}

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

    // One sequence, all of it from its seed: the entry, the page's radix,
    // the drive's values and every step, each noted for the report of a
    // failure.
    void RunSequence(uint32_t seed)
    {
        rng.seed(seed);
        const Entry& entry = Entries[rng() % std::size(Entries)];
        const bool pageInHex = rng() % 2 == 0;
        steps.str({});
        steps << "seed " << seed << ", page in " << (pageInHex ? "HEX" : "DEC") << ":";
        if (editor->isVisible())
            QTest::mouseClick(editor->Cancel, Qt::LeftButton);
        ASSERT_FALSE(editor->isVisible());
        if (pageInHex != (page->Radix() == 16))
            pageInHex ? page->HEXClick() : page->DECClick();
        // Fresh values, nothing left over from the sequence before.
        for (const Entry& each : Entries)
            drive.Sim().SetValue(IndexOf(each), 0, RandomValue(each));
        ASSERT_NO_FATAL_FAILURE(AwaitAReadOfThePage());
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
            ASSERT_NO_FATAL_FAILURE(CheckReturn([this, away] {
                ASSERT_NO_FATAL_FAILURE(Activate(away));
                ASSERT_NO_FATAL_FAILURE(Activate(editor));
            }));
            break;
        }
        case Step::Away:
            ASSERT_NO_FATAL_FAILURE(GoAway());
            break;
        case Step::Write:
            steps << " Write";
            ASSERT_NO_FATAL_FAILURE(CheckWrite(WritePath::Write, [this] {
                ASSERT_NO_FATAL_FAILURE(ClickOnEditor(editor->Write));
            }));
            break;
        case Step::FirstClickWrite:
            ASSERT_NO_FATAL_FAILURE(GoAway());
            steps << " first click on Write";
            ASSERT_NO_FATAL_FAILURE(CheckWrite(WritePath::FirstClick, [this] {
                ASSERT_NO_FATAL_FAILURE(ClickOnEditor(editor->Write));
            }));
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
        editedSinceWrite = false;
        if (editor->isVisible()) {
            QTest::mouseClick(editor->Cancel, Qt::LeftButton);
            ASSERT_FALSE(editor->isVisible());
        }
        const int row = RowOf(page, entry.Index);
        ASSERT_GT(row, 0);
        DoubleClickRow(page, row);
        ASSERT_TRUE(WaitUntil([this] { return editor->isActiveWindow() && editor->DisabledPageCode != 0; }));
    }

    // A click on a part of the editor, held as a hand holds it while events
    // run, now and then while the drive takes a new value. On an inactive
    // editor it is a first click: the window manager makes the editor
    // active after it.
    void ClickOnEditor(QWidget* part)
    {
        const bool first = !editor->isActiveWindow();
        // A click into the field, or on a bit the entry has, is an edit.
        if (part->isEnabled() && (part == editor->EditValue || part->property("bit").isValid()))
            editedSinceWrite = true;
        const int holdMs = static_cast<int>(rng() % 401);
        const bool driveChanges = rng() % 4 == 0;
        steps << " (held " << holdMs << " ms";
        QTest::mousePress(part, Qt::LeftButton);
        if (driveChanges) {
            const Entry& entry = EditedEntry();
            heldDriveValue = RandomValue(entry);
            steps << ", drive " << entry.Index << " holds " << Hex(*heldDriveValue);
            drive.Sim().SetValue(IndexOf(entry), 0, *heldDriveValue);
        }
        steps << ")";
        ProcessEventsFor(holdMs);
        QTest::mouseRelease(part, Qt::LeftButton);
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
            ASSERT_NO_FATAL_FAILURE(CheckWrite(WritePath::Enter, [focus] { QTest::keyClick(focus, Qt::Key_Return); }));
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
        ASSERT_NO_FATAL_FAILURE(AwaitAReadOfThePage());
        if (editor->UpDateTimer->isActive()) {
            steps << ", tick";
            editor->UpDateTimerTimer();
        }
    }

    // A pass that started before a change of the drive's values may land
    // after it: the one after the hand-over reads the new values.
    void AwaitAReadOfThePage()
    {
        SuspendPolling();
        ResumePolling();
        ASSERT_TRUE(WaitUntil([] { return PageRefreshed[4 - 1].load(); }));
    }

    // A return to the editor made by `back`. Where the user has edited (the
    // mirroring is off), the field shows the same number after it, in the
    // page's radix or in its own: the same text in the same radix for a
    // text that writes no number. Where the mirroring ran, it runs on.
    void CheckReturn(const std::function<void()>& back)
    {
        const std::string before = editor->EditValue->text().toStdString();
        const int radixBefore = editor->RadioHEX->isChecked() ? 16 : 10;
        const bool mirroring = editor->UpDateTimer->isActive();
        // A pause after a Write with no edit since may end meanwhile, and
        // the mirroring run again.
        const bool pauseMayEnd = editor->WriteIssued && !editedSinceWrite;
        ASSERT_NO_FATAL_FAILURE(back());
        const std::string after = editor->EditValue->text().toStdString();
        const int radixAfter = editor->RadioHEX->isChecked() ? 16 : 10;
        steps << " -> '" << after << "' " << (radixAfter == 16 ? "HEX" : "DEC") << " after the return;";
        if (mirroring) {
            EXPECT_TRUE(editor->UpDateTimer->isActive()) << "the mirroring stopped\n" << steps.str();
            return;
        }
        if (pauseMayEnd)
            return;
        const std::string type = EditedEntry().Type;
        const bool same = (after == before && radixAfter == radixBefore) ||
                          EncodesAlike(type, before, radixBefore, after, radixAfter);
        EXPECT_TRUE(same) << "a return changed '" << before << "' in " << (radixBefore == 16 ? "HEX" : "DEC")
                          << " to '" << after << "' in " << (radixAfter == 16 ? "HEX" : "DEC") << "\n"
                          << steps.str();
        EXPECT_FALSE(editor->UpDateTimer->isActive()) << "the mirroring restarted over an edit\n" << steps.str();
    }

    // A Write made by `write`, checked against the text and radix the
    // editor showed just before its press.
    void CheckWrite(WritePath path, const std::function<void()>& write)
    {
        const Entry& entry = EditedEntry();
        const std::string shown = editor->EditValue->text().toStdString();
        const bool hexShown = editor->RadioHEX->isChecked();
        ASSERT_NE(hexShown, editor->RadioDEC->isChecked()) << "no radix shown\n" << steps.str();
        const std::string type = entry.Type;
        COData encoded;
        const EncodeResult result = EncodeWriteValue(type, shown, hexShown ? 16 : 10, encoded);
        std::vector<uint8_t> expected = result == EncodeResult::Encoded
                                            ? std::vector<uint8_t>(encoded.Data, encoded.Data + encoded.Size)
                                            : drive.Sim().Value(IndexOf(entry), 0);
        ClearTranscriptAfterWrites(drive.Sim());
        boxes.Clear();
        heldDriveValue.reset();
        ASSERT_NO_FATAL_FAILURE(write());
        // Refused, the drive keeps what it took while the button was held.
        if (result != EncodeResult::Encoded && heldDriveValue)
            expected = *heldDriveValue;
        if (result == EncodeResult::Encoded)
            editedSinceWrite = false;
        const int writes = WriteCount(drive.Sim());
        const std::vector<uint8_t> held = drive.Sim().Value(IndexOf(entry), 0);
        const QString messages = boxes.Texts().join("|");
        const QString message = result == EncodeResult::Encoded ? QString() : EncodeResultMessage(result);
        Tally& tally = tallies[{entry.Index, path}];
        ++(result == EncodeResult::Encoded ? tally.Sent : tally.Refused);
        const bool right =
            writes == (result == EncodeResult::Encoded ? 1 : 0) && held == expected && messages == message;
        steps << " [" << PathName(path) << ", shown '" << shown << "' " << (hexShown ? "HEX" : "DEC") << ": "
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
    // What the drive took while a click was held, since the last Write began.
    std::optional<std::vector<uint8_t>> heldDriveValue;
    // The user has edited since the last Write that went to the drive.
    bool editedSinceWrite = false;

public:
    // The Writes checked, by entry and path.
    Tallies tallies;
};

// Every way of writing reaches both outcomes over all entries, and every
// entry over all ways (a string entry only the refusal), so many times over.
void ExpectEveryOutcomeByEveryPath(const Tallies& tallies)
{
    std::map<WritePath, Tally> byPath;
    std::map<std::string, Tally> byEntry;
    Tally all;
    for (const auto& [key, tally] : tallies) {
        for (Tally* sum : {&byPath[key.second], &byEntry[key.first], &all}) {
            sum->Sent += tally.Sent;
            sum->Refused += tally.Refused;
        }
    }
    for (WritePath path : {WritePath::Write, WritePath::FirstClick, WritePath::Enter}) {
        SCOPED_TRACE(PathName(path));
        EXPECT_GE(byPath[path].Sent, MinimumByPath);
        EXPECT_GE(byPath[path].Refused, MinimumByPath);
    }
    for (const Entry& entry : Entries) {
        SCOPED_TRACE(entry.Type);
        if (entry.Class != Attr::Text) {
            EXPECT_GE(byEntry[entry.Index].Sent, MinimumByEntry);
        }
        EXPECT_GE(byEntry[entry.Index].Refused, MinimumByEntry);
    }
    std::cout << "Writes checked: " << all.Sent << " sent, " << all.Refused << " refused with a message\n";
    EXPECT_GT(all.Sent, 100);
    EXPECT_GT(all.Refused, 100);
}

} // namespace

// The seeds from TESSALINE_EDITOR_SEED on (1 by default), as many as
// TESSALINE_EDITOR_SEQUENCES says (336). With TESSALINE_EDITOR_TALLY set, the
// Writes checked are counted into that file, for the test of the counts of a
// run split among several programs.
TEST_F(EditorSequences, WriteSendsWhatTheEditorShows)
{
    const auto first = static_cast<uint32_t>(EnvironmentNumber("TESSALINE_EDITOR_SEED", 1));
    const auto count = static_cast<uint32_t>(EnvironmentNumber("TESSALINE_EDITOR_SEQUENCES", DefaultSequences));
    const char* tallyFile = std::getenv("TESSALINE_EDITOR_TALLY");
    if (tallyFile != nullptr)
        std::remove(tallyFile);
    for (uint32_t seed = first; seed < first + count && !HasFailure(); ++seed)
        ASSERT_NO_FATAL_FAILURE(RunSequence(seed));
    if (HasFailure())
        return;
    std::ostringstream lines;
    for (const auto& [key, tally] : tallies)
        lines << key.first << ' ' << static_cast<int>(key.second) << ' ' << tally.Sent << ' ' << tally.Refused << '\n';
    std::cout << lines.str();
    if (tallyFile != nullptr) {
        std::ofstream(tallyFile) << lines.str();
        return;
    }
    if (count >= DefaultSequences)
        ExpectEveryOutcomeByEveryPath(tallies);
}

// The counts of a run split among several programs, from their files
// (TESSALINE_EDITOR_TALLIES, separated by ':'): every file is there, and
// together they reach every outcome by every path.
TEST(EditorSequenceCounts, EveryEntryIsWrittenAndRefusedByEveryPath)
{
    const char* files = std::getenv("TESSALINE_EDITOR_TALLIES");
    if (files == nullptr)
        GTEST_SKIP() << "TESSALINE_EDITOR_TALLIES names no files";
    Tallies tallies;
    std::istringstream names(files);
    for (std::string name; std::getline(names, name, ':');) {
        std::ifstream file(name);
        ASSERT_TRUE(file.is_open()) << name << ": no counts (did its sequences run?)";
        std::string index;
        int path = 0, sent = 0, refused = 0;
        while (file >> index >> path >> sent >> refused) {
            Tally& tally = tallies[{index, static_cast<WritePath>(path)}];
            tally.Sent += sent;
            tally.Refused += refused;
        }
    }
    ExpectEveryOutcomeByEveryPath(tallies);
}
