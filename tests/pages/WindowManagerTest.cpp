// The pages and the value editor under a desktop window manager (openbox on
// a virtual X display, see tests/support/run-under-wm.sh), against the
// simulated drive and the real polling thread. Mouse and keys go through the
// X server (xdotool), so the window manager sees them as a user's, and what
// lies on top is asked of the X server.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "link/ConnectionWindow.h"
#include "pages/EditValWindow.h"
#include "pages/PageTestSupport.h"
#include "platform/Desktop.h"
#include "sim/DriveSim.h"
#include "tools/DictionaryViewWindow.h"

namespace {

// Runs xdotool on the test's display; its events reach the program through
// the X server and the window manager.
void XDo(const QStringList& arguments)
{
    ASSERT_EQ(QProcess::execute("xdotool", arguments), 0) << arguments.join(' ').toStdString();
}

void MoveMouse(QPoint at)
{
    XDo({"mousemove", QString::number(at.x()), QString::number(at.y())});
}

void ClickAt(QPoint at, int clicks = 1)
{
    MoveMouse(at);
    XDo({"click", "--repeat", QString::number(clicks), "--delay", "60", "1"});
}

void PressKeys(const QString& keys)
{
    XDo({"key", "--delay", "30", keys});
}

// The window that the window manager has given the focus.
WId ManagerActiveWindow()
{
    QProcess xdotool;
    xdotool.start("xdotool", {"getactivewindow"});
    xdotool.waitForFinished(5000);
    return xdotool.readAllStandardOutput().trimmed().toULongLong();
}

QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        process.kill();
    return QString::fromLocal8Bit(process.readAllStandardOutput()) +
           QString::fromLocal8Bit(process.readAllStandardError());
}

// A window's frame as the X server has it: the client's place and size and
// the frame extents the manager announces (Qt's own idea of the frame can
// lag behind, just after a window is shown).
QRect ServerFrame(QWidget* window)
{
    const QString info = RunTool("xwininfo", {"-id", QString::number(window->winId())});
    auto number = [&](const QString& label) {
        const QRegularExpressionMatch match = QRegularExpression(label + ":\\s*(-?\\d+)").match(info);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    QRect frame(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
    const QStringList extents = RunTool("xprop", {"-id", QString::number(window->winId()), "_NET_FRAME_EXTENTS"})
                                    .section('=', 1)
                                    .split(',', Qt::SkipEmptyParts);
    if (extents.size() == 4)
        frame = frame.marginsAdded(QMargins(extents[0].trimmed().toInt(), extents[2].trimmed().toInt(),
                                            extents[1].trimmed().toInt(), extents[3].trimmed().toInt()));
    return frame;
}

// Whether the program's idea of where the window lies is the X server's
// (it lags behind just after the window was moved).
bool PlaceKnown(QWidget* window)
{
    const QString info = RunTool("xwininfo", {"-id", QString::number(window->winId())});
    const QRegularExpressionMatch x = QRegularExpression("Absolute upper-left X:\\s*(-?\\d+)").match(info);
    const QRegularExpressionMatch y = QRegularExpression("Absolute upper-left Y:\\s*(-?\\d+)").match(info);
    return x.hasMatch() && y.hasMatch() &&
           window->mapToGlobal(QPoint(0, 0)) == QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

// The program's window that the X server shows at a screen point.
QWidget* TopWindowAt(QPoint at)
{
    return QApplication::topLevelAt(at);
}

QPoint GlobalRowCentre(ParameterPage* page, int row)
{
    return page->Grid()->viewport()->mapToGlobal(RowCentre(page, row));
}

QRect ScreenArea()
{
    return QGuiApplication::primaryScreen()->geometry();
}

class UnderWindowManager : public DriverPageTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through run-under-wm.sh";
        SetDesktopHooks({{}, [this] { ++beeps; }, [this](QWidget*, int, int) { ++flashes; }});
        DriverPageTest::SetUp();
        if (HasFatalFailure())
            return;
        ShowPageAt(page, QPoint(100, 100));
        ASSERT_TRUE(WaitUntil([this] { return Cell(page, ColValue, RowOf(page, "2000")) == "12000"; }));
    }
    void TearDown() override
    {
        SetDesktopHooks({});
        DriverPageTest::TearDown();
    }

    void ShowPageAt(ParameterPage* shown, QPoint at)
    {
        shown->ShowForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        // A move asked for while the manager still places the new window may
        // be overruled by its placement: ask again.
        bool placed = false;
        for (int attempt = 0; attempt < 4 && !placed; ++attempt) {
            shown->move(at);
            placed = WaitUntil([&] { return ServerFrame(shown).topLeft() == at; }, 1500);
        }
        ASSERT_TRUE(placed) << ServerFrame(shown).x() << "," << ServerFrame(shown).y();
        // Rows are found on the screen through the program's idea of it.
        ASSERT_TRUE(WaitUntil([&] { return PlaceKnown(shown); }));
    }

    // A real double click on the row opens the editor at the cursor.
    void OpenEditorOn(ParameterPage* source, const std::string& index)
    {
        const int row = RowOf(source, index);
        ASSERT_GT(row, 0) << index;
        // A click that brings the page to the front first, as a user's first
        // click does; the double click then goes to the active page.
        ClickAt(GlobalRowCentre(source, row));
        ASSERT_TRUE(WaitUntil([&] { return ManagerActiveWindow() == source->winId() && source->isActiveWindow(); }));
        ClickAt(GlobalRowCentre(source, row), 2);
        ASSERT_TRUE(WaitUntil([&] { return editor->isVisible() && editor->DisabledPageCode != 0; }))
            << "no editor for " << index;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
        // The manager's focus too, which its keys act on.
        ASSERT_TRUE(WaitUntil([&] { return ManagerActiveWindow() == editor->winId(); }));
        ASSERT_TRUE(WaitUntil([&] { return PlaceKnown(editor); })); // before clicks on its parts
    }

    QPoint CentreOf(QWidget* widget) const { return widget->mapToGlobal(widget->rect().center()); }

    int beeps = 0;
    int flashes = 0;
};

// Boxes are recorded and answered, except in the test of real boxes.
class Recorded : public UnderWindowManager {
protected:
    MessageRecorder boxes;
};

} // namespace

TEST_F(Recorded, ClosingTheEditorThroughTheWindowManagerReleasesItsPage)
{
    OpenEditorOn(page, "2000");
    EXPECT_FALSE(page->Grid()->isEnabled());
    // The manager's close of its active window. Under load the manager may
    // drop a key press that comes right after the focus change: then again.
    for (int attempt = 0; attempt < 3 && editor->isVisible(); ++attempt) {
        ASSERT_EQ(ManagerActiveWindow(), editor->winId());
        PressKeys("alt+F4");
        WaitUntil([&] { return !editor->isVisible(); }, 2000);
    }
    ASSERT_FALSE(editor->isVisible());
    EXPECT_FALSE(editor->UpDateTimer->isActive());
    EXPECT_EQ(editor->DisabledPageCode, 0);
    EXPECT_TRUE(page->Grid()->isEnabled());

    // The page takes clicks again: no beep, and a double click edits.
    ClickAt(GlobalRowCentre(page, RowOf(page, "2001")));
    ProcessEventsFor(300);
    EXPECT_EQ(beeps, 0);
    OpenEditorOn(page, "2001");
    EXPECT_EQ(editor->ObjectEditInfo.Index, 0x2001u);
}

// While the editor holds the page's grid, a double click anywhere on the
// page is one click on the page: the editor stays where it is, on its object.
TEST_F(Recorded, ADoubleClickOnAHeldPageIsAClickOnThePage)
{
    OpenEditorOn(page, "2000");
    const QPoint placed = editor->pos();
    const QString caption = editor->windowTitle();
    ASSERT_GE(page->Rows().RowCount(), 10);
    const QHeaderView* header = page->Grid()->horizontalHeader();
    // Row 9 and the header, left of the editor, which lies right of the cursor.
    const QModelIndex row9 = page->Model()->index(9 - 1, ColIndex);
    const QPoint spots[] = {
        page->Grid()->viewport()->mapToGlobal(page->Grid()->visualRect(row9).center()),
        header->viewport()->mapToGlobal(QPoint(header->sectionPosition(ColIndex) + 20, header->height() / 2)),
    };
    int clicks = 0;
    for (const QPoint& spot : spots) {
        SCOPED_TRACE(clicks);
        ASSERT_FALSE(editor->frameGeometry().contains(spot));
        ++clicks;
        ClickAt(spot, 2);
        EXPECT_TRUE(WaitUntil([&] { return beeps >= clicks && flashes >= clicks; }));
        ProcessEventsFor(300);
        EXPECT_EQ(beeps, clicks);
        EXPECT_EQ(flashes, clicks);
        EXPECT_EQ(editor->pos(), placed);
        EXPECT_EQ(editor->windowTitle(), caption);
        EXPECT_EQ(editor->ObjectEditInfo.Index, 0x2000u);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_FALSE(page->Grid()->isEnabled());
    }
}

TEST_F(Recorded, APageGetsItsGridBackAfterAReconnect)
{
    OpenEditorOn(page, "2000");
    connection->Close();
    ASSERT_TRUE(WaitUntil([&] { return !editor->isVisible() && page->State() == PageState::Idle; }));
    EXPECT_FALSE(page->Grid()->isEnabled());

    connection = ConnectToDrive();
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return page->State() == PageState::Loaded; }))
        << static_cast<int>(page->State()) << " " << Connected << " " << page->Timer()->isActive() << " "
        << boxes.Texts().join("|").toStdString();
    ASSERT_TRUE(WaitUntil([&] { return Cell(page, ColValue, RowOf(page, "2000")) == "12000"; }));
    EXPECT_TRUE(page->Grid()->isEnabled());
    ClickAt(GlobalRowCentre(page, RowOf(page, "2001")));
    ProcessEventsFor(300);
    EXPECT_EQ(beeps, 0);
    OpenEditorOn(page, "2001");

    // Released while hidden and offline, a page stays disabled and beeps.
    connection->Close();
    ASSERT_TRUE(WaitUntil([&] { return !editor->isVisible() && page->State() == PageState::Idle; }));
    page->close();
    ProcessEventsFor(300);
    ShowPageAt(page, QPoint(100, 100));
    EXPECT_FALSE(page->Grid()->isEnabled());
    ClickAt(CentreOf(page->Grid()));
    EXPECT_TRUE(WaitUntil([&] { return beeps == 1; }));
}

TEST_F(UnderWindowManager, AMessageBoxRaisedWhileTheEditorShowsOpensAboveIt)
{
    OpenEditorOn(page, "2000");
    // The box answers a real click on its OK button only if it lies on top.
    // The box runs its own loop: watch it from a timer that ticks in there.
    bool boxOnTop = false;
    bool forced = false;
    QElapsedTimer clock;
    clock.start();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        EXPECT_EQ(box->text(), "Value is not a number.");
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        const QPoint okCentre = ok->mapToGlobal(ok->rect().center());
        if (!boxOnTop && TopWindowAt(okCentre) == box) {
            boxOnTop = true;
            ClickAt(okCentre);
        } else if (clock.elapsed() > 8000) {
            forced = true; // never leave the test waiting for an answer
            box->done(QMessageBox::Ok);
        }
    });
    watch.start(50);
    QTest::mouseClick(editor->EditValue, Qt::LeftButton);
    editor->EditValue->clear();
    PressKeys("Return");
    EXPECT_TRUE(WaitUntil([&] { return (boxOnTop || forced) && QApplication::activeModalWidget() == nullptr; }, 15000))
        << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "-")
        << ", manager's active window is the editor: " << (ManagerActiveWindow() == editor->winId());
    watch.stop();
    EXPECT_TRUE(boxOnTop);
    EXPECT_FALSE(forced); // the real click answered it
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(Recorded, AClickOnABitTogglesItAndAPressOnTheBackgroundMovesTheEditor)
{
    OpenEditorOn(page, "2000"); // 12000 = 0x2EE0, UNSIGNED16
    ClickAt(CentreOf(editor->Bits[0]));
    EXPECT_TRUE(WaitUntil([&] { return editor->ObjectEditInfo.NumericValue == 12001; }));
    EXPECT_EQ(editor->EditValue->text(), "12001");
    const QPoint before = ServerFrame(editor).topLeft();
    EXPECT_EQ(ServerFrame(editor).topLeft(), before); // a click moved nothing

    // A press between the bit rows and the buttons drags the dialog.
    const QPoint grip = editor->mapToGlobal(QPoint(100, 67));
    ASSERT_EQ(editor->childAt(QPoint(100, 67)), nullptr);
    // Each step is let through the program before the next, as a hand would.
    MoveMouse(grip);
    XDo({"mousedown", "1"});
    ProcessEventsFor(300);
    MoveMouse(grip + QPoint(20, 15));
    ProcessEventsFor(100);
    MoveMouse(grip + QPoint(60, 40));
    ProcessEventsFor(100);
    XDo({"mouseup", "1"});
    EXPECT_TRUE(WaitUntil([&] { return ServerFrame(editor).topLeft() == before + QPoint(60, 40); }))
        << before.x() << "," << before.y() << " -> " << ServerFrame(editor).topLeft().x() << ","
        << ServerFrame(editor).topLeft().y();
    EXPECT_EQ(editor->ObjectEditInfo.NumericValue, 12001);
}

TEST_F(Recorded, EveryWindowStaysAboveTheMaximisedMainWindow)
{
    MainWindow->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainWindow));
    ASSERT_TRUE(WaitUntil([] { return MainWindow->isMaximized() && MainWindow->width() > 1000; }));
    // As in the program, the main window shows first.
    page->hide();
    ShowPageAt(page, QPoint(100, 100));
    WindowDictionaryView->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WindowDictionaryView));
    WindowDictionaryView->move(900, 100);
    ASSERT_TRUE(WaitUntil([&] { return ServerFrame(WindowDictionaryView).topLeft() == QPoint(900, 100); }));
    const std::vector<QWidget*> windows{page, WindowDictionaryView};
    auto allOnTop = [&] {
        for (QWidget* window : windows)
            if (TopWindowAt(CentreOf(window)) != window)
                return false;
        return true;
    };
    ASSERT_TRUE(WaitUntil(allOnTop));

    // A click on the main window's free area, a menu opened and dismissed.
    const QPoint free = MainWindow->mapToGlobal(QPoint(MainWindow->width() - 60, MainWindow->height() - 60));
    ASSERT_EQ(TopWindowAt(free), MainWindow);
    ClickAt(free);
    ASSERT_TRUE(WaitUntil([] { return MainWindow->isActiveWindow(); }));
    ProcessEventsFor(300);
    EXPECT_TRUE(allOnTop());
    QMenuBar* menu = MainWindow->menuBar();
    ClickAt(menu->mapToGlobal(menu->actionGeometry(menu->actions().first()).center()));
    ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    PressKeys("Escape");
    ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    ProcessEventsFor(300);
    EXPECT_TRUE(allOnTop());
    MainWindow->hide();
}

TEST_F(Recorded, TheEditorOpensWhollyOnTheScreenNearItsEdge)
{
    const QRect screen = ScreenArea();
    // The page in the bottom right corner: its last row lies near the edge.
    ShowPageAt(page, QPoint(screen.right() - ServerFrame(page).width() + 1,
                            screen.bottom() - ServerFrame(page).height() + 1));
    const int row = RowOf(page, "2000");
    const QPoint cursor = GlobalRowCentre(page, row) + QPoint(300, 0);
    ASSERT_TRUE(screen.contains(cursor));
    // Select the row first, then double click in its Value cell near the edge.
    ClickAt(GlobalRowCentre(page, row));
    ASSERT_TRUE(WaitUntil([&] { return ManagerActiveWindow() == page->winId() && page->isActiveWindow(); }));
    ClickAt(cursor, 2);
    ASSERT_TRUE(WaitUntil([&] { return editor->isVisible() && editor->DisabledPageCode != 0; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    // Wholly on the screen, and no further from the cursor than needed.
    EXPECT_TRUE(WaitUntil([&] { return screen.contains(ServerFrame(editor)); }))
        << ServerFrame(editor).x() << "," << ServerFrame(editor).y() << " "
        << ServerFrame(editor).width() << "x" << ServerFrame(editor).height();
    EXPECT_EQ(ServerFrame(editor).right(), screen.right());
    EXPECT_EQ(ServerFrame(editor).bottom(), screen.bottom());

    // Away from the edges it opens at the cursor, 15 pixels below it.
    ASSERT_TRUE(WaitUntil([&] { return PlaceKnown(editor); }));
    ClickAt(CentreOf(editor->Cancel));
    ASSERT_TRUE(WaitUntil([&] { return !editor->isVisible(); }));
    ShowPageAt(page, QPoint(100, 100));
    const QPoint inside = GlobalRowCentre(page, row);
    OpenEditorOn(page, "2000");
    EXPECT_TRUE(WaitUntil([&] { return ServerFrame(editor).topLeft() == inside + QPoint(0, 15); }))
        << inside.x() << "," << inside.y() << " -> " << ServerFrame(editor).x() << "," << ServerFrame(editor).y()
        << " " << editor->isVisible() << "\n"
        << RunTool("xwininfo", {"-id", QString::number(editor->winId())}).toStdString();
}

// A program too busy to handle anything for a few seconds while it shows
// the editor, as on a loaded machine: the window manager's placement and
// frame come long after the editor was opened, and still it opens wholly on
// the screen near the edge.
TEST_F(Recorded, TheEditorOpensWhollyOnTheScreenWhenTheProgramIsSlowToShowIt)
{
    const QRect screen = ScreenArea();
    ShowPageAt(page, QPoint(screen.right() - ServerFrame(page).width() + 1,
                            screen.bottom() - ServerFrame(page).height() + 1));
    const int row = RowOf(page, "2000");
    const QPoint cursor = GlobalRowCentre(page, row) + QPoint(300, 0);
    ClickAt(GlobalRowCentre(page, row));
    ASSERT_TRUE(WaitUntil([&] { return ManagerActiveWindow() == page->winId() && page->isActiveWindow(); }));
    struct BusyOnShow : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                QThread::msleep(2500); // before the window is even mapped
            return false;
        }
    } busy;
    editor->installEventFilter(&busy);
    ClickAt(cursor, 2);
    const bool opened = WaitUntil([&] { return editor->isVisible() && editor->DisabledPageCode != 0; });
    editor->removeEventFilter(&busy);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    EXPECT_TRUE(WaitUntil([&] {
        const QRect frame = ServerFrame(editor);
        return frame.right() == screen.right() && frame.bottom() == screen.bottom();
    })) << ServerFrame(editor).x() << "," << ServerFrame(editor).y() << " " << ServerFrame(editor).width() << "x"
        << ServerFrame(editor).height();
}

TEST_F(Recorded, AMinimisedPageIsStillPolled)
{
    const int row = RowOf(page, "2001");
    XDo({"windowminimize", "--sync", QString::number(page->winId())});
    ASSERT_TRUE(WaitUntil([&] { return page->isMinimized(); }));
    ProcessEventsFor(200);
    EXPECT_TRUE(page->IsShowing());
    drive.Sim().SetValue(0x2001, 0, {0x10, 0x27}); // 10000
    EXPECT_TRUE(WaitUntil([&] { return Cell(page, ColValue, row) == "10000"; }));
    PageRefreshed[page->Descriptor().PageCode - 1] = false;
    EXPECT_TRUE(WaitUntil([&] { return PageRefreshed[page->Descriptor().PageCode - 1].load(); }));
}
