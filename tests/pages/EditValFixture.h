// The value editor's tests against the simulated drive and the real polling
// thread: the driver configuration page showing, and the user's ways with
// the editor (a double click on a row, typing over the field, activating a
// window).
#pragma once

#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTest>

#include "link/LinkProtocol.h"
#include "pages/EditValWindow.h"
#include "pages/PageTestSupport.h"
#include "platform/Desktop.h"
#include "sim/DriveSim.h"

// The writes among the exchanges the drive keeps.
inline int WriteCount(DriveSim& sim)
{
    int writes = 0;
    for (const SimExchange& exchange : sim.Transcript())
        writes += exchange.Command == LinkProtocol::CmdWriteObject;
    return writes;
}

// Clears the drive's transcript once no write is still being served. The
// host has the drive's last answer before the drive has closed the
// exchange, and a clear keeps an exchange still open: a count right after a
// write would take that write in.
inline void ClearTranscriptAfterWrites(DriveSim& sim)
{
    EXPECT_TRUE(WaitUntil([&sim] {
        const std::vector<SimExchange> exchanges = sim.Transcript();
        return exchanges.empty() || exchanges.back().Finished ||
               exchanges.back().Command != LinkProtocol::CmdWriteObject;
    }));
    sim.ClearTranscript();
}

// What Write read and what it left: the field's text and whether DEC
// showed, at the release of Write (what WriteClick reads) and right after
// its write, before a mirroring tick that comes later can change them.
struct WriteWatch : QObject {
    struct Shown {
        bool Seen = false;
        QString Text;
        bool Dec = false;
    };
    Shown AtRelease, AfterWrite;

    explicit WriteWatch(TWindowEditVal* editor)
    {
        auto shown = [editor] { return Shown{true, editor->EditValue->text(), editor->RadioDEC->isChecked()}; };
        connect(editor->Write, &QPushButton::released, this, [this, shown] { AtRelease = shown(); });
        // Connected after the editor's own handler: runs once Write has written.
        connect(editor->Write, &QPushButton::clicked, this, [this, shown] { AfterWrite = shown(); });
    }
    void Clear() { AtRelease = AfterWrite = {}; }
};

// A click as a hand makes it: the button held `holdMs` while events run,
// so the program's timers tick meanwhile, then let go.
inline void HeldClick(QWidget* widget, int holdMs, QPoint at = QPoint())
{
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    ProcessEventsFor(holdMs);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// A double click as a hand makes it: each press held `holdMs`, `gapMs`
// between the clicks, events running all the while. The events carry the
// times of the gesture, by which the application tells a double click.
inline void HeldDoubleClick(QWidget* widget, QPoint at, int holdMs, int gapMs)
{
    for (int click = 0; click < 2; ++click) {
        if (click == 1) {
            ProcessEventsFor(gapMs);
            // A release moves the test clock on by a double-click time, so
            // that the next press is no double click: here it is one.
            QTest::lastMouseTimestamp += gapMs - 1 - QTest::mouseDoubleClickInterval;
        }
        QTest::mousePress(widget, Qt::LeftButton, {}, at);
        ProcessEventsFor(holdMs);
        QTest::lastMouseTimestamp += holdMs - 1;
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    }
}

class EditVal : public DriverPageTest {
protected:
    void SetUp() override
    {
        DriverPageTest::SetUp();
        if (HasFatalFailure())
            return;
        page->ShowForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
        ASSERT_TRUE(WaitUntil([this] { return Cell(page, ColValue, RowOf(page, "2000")) == "12000"; }));
    }
    void TearDown() override
    {
        SetDesktopHooks({});
        DriverPageTest::TearDown();
    }

    // A real double click on the row, with the cursor at (300, 200), where
    // the editor fits on the offscreen platform's 800 x 600 screen.
    void OpenEditorOn(const std::string& index, const std::string& sub = "00")
    {
        const int row = RowOf(page, index, sub);
        ASSERT_GT(row, 0) << index;
        QCursor::setPos(300, 200);
        DoubleClickRow(page, row);
        ASSERT_TRUE(WaitUntil([this] { return editor->isVisible() && editor->DisabledPageCode != 0; }));
    }

    // A real click into the value field, then the keys typed over its text.
    void TypeValue(const QString& keys)
    {
        QTest::mouseClick(editor->EditValue, Qt::LeftButton);
        editor->EditValue->selectAll();
        QTest::keyClick(editor->EditValue, Qt::Key_Delete);
        QTest::keyClicks(editor->EditValue, keys);
    }

    // Makes `window` the active window, for its widgets too, whose
    // activation may trail the window's.
    static void Activate(QWidget* window)
    {
        window->activateWindow();
        ASSERT_TRUE(WaitUntil([window] { return window->isActiveWindow(); }));
    }

    // Waits until the polling thread has read the page again and the
    // editor's pause timer has ticked twice since: a pause after a write has
    // ended by then, and a mirroring restarted has taken the drive's value.
    void AwaitThePagesNextRead()
    {
        int ticks = 0;
        const QMetaObject::Connection counting =
            QObject::connect(editor->PauseTimer, &QTimer::timeout, editor, [&ticks] { ++ticks; });
        PageRefreshed[4 - 1] = false;
        ASSERT_TRUE(WaitUntil([] { return PageRefreshed[4 - 1].load(); }));
        const int seen = ticks;
        ASSERT_TRUE(WaitUntil([&] { return ticks >= seen + 2; }));
        QObject::disconnect(counting);
        // Two mirroring ticks, had it been restarted.
        ProcessEventsFor(200);
    }

    // Types `text` and writes it by Enter, then holds polling, so that the
    // pause after the write lasts until ResumePolling. A busy machine may
    // let the page's next read end the pause before polling is held: then
    // again.
    void EnterAndHoldThePause(const QString& text)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            TypeValue(text);
            QTest::keyClick(editor->EditValue, Qt::Key_Return);
            SuspendPolling();
            if (editor->WriteIssued)
                return;
            ResumePolling();
        }
        FAIL() << "the pause after every write of " << text.toStdString() << " ended before polling was held";
    }

    // The text typed stands, with the focus, and nothing mirrors it away.
    void ExpectTheTypingToStand(const QString& typed)
    {
        EXPECT_EQ(editor->EditValue->text(), typed);
        EXPECT_TRUE(editor->Editing);
        EXPECT_FALSE(editor->UpDateTimer->isActive());
        EXPECT_TRUE(editor->EditValue->hasFocus());
    }

    // Typing into the open editor stops its mirroring for good: once the
    // page has been read again and the pause has ticked twice, the text
    // typed is still there, with the focus, and nothing mirrors it away.
    void ExpectTypingToStandWhenThePageIsReadAgain()
    {
        SuspendPolling(); // a hand-over holds polling while the user types
        TypeValue("400");
        ResumePolling();
        ASSERT_NO_FATAL_FAILURE(AwaitThePagesNextRead());
        ExpectTheTypingToStand("400");
    }

    MessageRecorder boxes;
};
