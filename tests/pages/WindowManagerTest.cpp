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
#include <QRadioButton>
#include <QScreen>
#include <QStyleHints>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

#include "app/MainWindow.h"
#include "link/ConnectionWindow.h"
#include "link/LinkProtocol.h"
#include "pages/EditValFixture.h"
#include "platform/Desktop.h"
#include "sim/DriveSim.h"
#include "support/XDisplay.h"
#include "tools/DictionaryViewWindow.h"

namespace {

// The program's window that the X server shows at a screen point.
QWidget* TopWindowAt(QPoint at)
{
    return QApplication::topLevelAt(at);
}

QPoint GlobalRowCentre(ParameterPage* page, int row)
{
    return page->Grid()->viewport()->mapToGlobal(RowCentre(page, row));
}

// The screen but for the manager's panels.
QRect ScreenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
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
        ASSERT_TRUE(PlaceWindowAt(shown, at)) << ServerFrame(shown).x() << "," << ServerFrame(shown).y();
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
        openedAt = GlobalRowCentre(source, row);
        ClickAt(openedAt, 2);
        const int pageCode = static_cast<int>(source->Descriptor().PageCode);
        ASSERT_TRUE(WaitUntil([&] { return editor->isVisible() && editor->DisabledPageCode == pageCode; }))
            << "no editor for " << index;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
        // The manager's focus too, which its keys act on.
        ASSERT_TRUE(WaitUntil([&] { return ManagerActiveWindow() == editor->winId(); }));
        ASSERT_TRUE(WaitUntil([&] { return PlaceKnown(editor); })); // before clicks on its parts
    }

    // Waits until the editor lies where it opens, for the X server and the
    // program both: a manager may place a new window itself first, and the
    // editor moves it back. (A manager that centres every dialog itself
    // keeps the first opening after start-up in the middle of the screen.)
    void SettleWhereItOpens()
    {
        ASSERT_TRUE(WaitUntil([&] { return ServerFrame(editor).topLeft() == OpeningPlace(openedAt) && PlaceKnown(editor); }))
            << ServerFrame(editor).x() << "," << ServerFrame(editor).y() << " for " << OpeningPlace(openedAt).x() << ","
            << OpeningPlace(openedAt).y();
    }

    QPoint CentreOf(QWidget* widget) const { return widget->mapToGlobal(widget->rect().center()); }

    // Where the editor belongs after a double click at `cursor`: 15 pixels
    // below it, moved just enough to lie wholly on the screen.
    QPoint OpeningPlace(QPoint cursor) const
    {
        return TForm::FitIntoArea(cursor + QPoint(0, 15), ServerFrame(editor).size(), ScreenArea());
    }

    // A drag as a hand does it: press, a few steps, release, each step let
    // through the program before the next.
    void DragWithMouse(QPoint grip, QPoint by)
    {
        WaitForFreePointer();
        MoveMouse(grip);
        XDo({"mousedown", "1"});
        ProcessEventsFor(300);
        constexpr int steps = 4;
        for (int step = 1; step <= steps; ++step) {
            MoveMouse(grip + QPoint(by.x() * step / steps, by.y() * step / steps));
            ProcessEventsFor(100);
        }
        // Some managers move the window a motion behind the pointer.
        MoveMouse(grip + by + QPoint(1, 1));
        ProcessEventsFor(100);
        MoveMouse(grip + by);
        ProcessEventsFor(100);
        XDo({"mouseup", "1"});
    }

    // The page in the bottom right corner, its row of 2000 selected: a double
    // click at the point returned (in that row's Value cell) opens the
    // editor near the screen's edge.
    QPoint PageInTheCornerWithItsRowSelected()
    {
        const QRect screen = ScreenArea();
        ShowPageAt(page, QPoint(screen.right() - ServerFrame(page).width() + 1,
                                screen.bottom() - ServerFrame(page).height() + 1));
        const int row = RowOf(page, "2000");
        ClickAt(GlobalRowCentre(page, row));
        EXPECT_TRUE(WaitUntil([&] { return ManagerActiveWindow() == page->winId() && page->isActiveWindow(); }));
        return GlobalRowCentre(page, row) + QPoint(300, 0);
    }

    // The page takes the focus, then a click on the editor's title bar gives
    // it back: the editor is activated again.
    void ActivateTheEditorAgain()
    {
        // The row's Index cell, left of the cursor's x where the editor opened.
        const QModelIndex cell = page->Model()->index(RowOf(page, "2001") - 1, ColIndex);
        const QPoint onPage = page->Grid()->viewport()->mapToGlobal(page->Grid()->visualRect(cell).center());
        ASSERT_FALSE(editor->WindowFrame().contains(onPage));
        // Each active for the manager and for the program both: the program
        // asks the manager to activate a clicked window, and a request still
        // on its way would otherwise follow the next click. The click on the
        // title bar is no double click with the one on the page: fluxbox
        // shades a window whose title bar is clicked soon after a click on
        // another window.
        ASSERT_NO_FATAL_FAILURE(ActivateByClick(page, onPage));
        ASSERT_NO_FATAL_FAILURE(ActivateByClick(editor, TitleBarGrip(editor)));
    }

    // The object's help entry no longer starts its line: no help for it.
    void WithoutHelpText(const std::string& index)
    {
        std::string hints = dir.Read("dictionary/1A2B00C4/Hint.hlp");
        const size_t entry = hints.find("[" + index + "][00][English]");
        ASSERT_NE(entry, std::string::npos) << index;
        hints.replace(entry, 1, "#");
        dir.Write("dictionary/1A2B00C4/Hint.hlp", hints);
    }

    // The main window at the top left and the page at (300,300), owned by
    // the main window as in the program, where the main window shows before
    // any page does (here the page showed first). A click at `onMainWindow`
    // reaches the main window.
    void ShowMainWindowAndPage()
    {
        page->hide();
        MainWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(MainWindow));
        ASSERT_TRUE(PlaceWindowAt(MainWindow, QPoint(0, 0)));
        page->windowHandle()->setTransientParent(MainWindow->windowHandle());
        ShowPageAt(page, QPoint(300, 300));
        onMainWindow = MainWindow->mapToGlobal(QPoint(10, MainWindow->height() / 2));
        ASSERT_EQ(TopWindowAt(onMainWindow), MainWindow);
    }

    // A click at `at` makes `window` the active window, for the manager and
    // for the program both. A click soon after the one before is a double
    // click to the manager, which shades (fluxbox) or maximises (openbox) a
    // window whose title bar it hits: the click first waits out the longest
    // double-click time of the managers (openbox's 500 ms). Load only
    // lengthens the gap.
    void ActivateByClick(QWidget* window, QPoint at)
    {
        ProcessEventsFor(1000);
        ClickAt(at);
        ASSERT_TRUE(WaitUntil([&] { return ManagerActiveWindow() == window->winId() && window->isActiveWindow(); }))
            << window->objectName().toStdString();
    }

    // Clicks on the page whose grid the editor holds never leave the page
    // above the editor, whether the manager keeps the editor on top itself or
    // stacks the windows by the order of the clicks: a click on the page's
    // title bar, on its held grid and on its title bar again, each while the
    // main window is active, and one more on the title bar of the page once
    // it is active, which reaches the manager alone. A manager may raise the
    // clicked page again a while after the click, so the editor is looked at
    // once more a second later. The clicked page keeps the focus, and the
    // editor its place.
    void ClickTheHeldPage(ParameterPage* held)
    {
        ASSERT_NO_FATAL_FAILURE(SettleWhereItOpens());
        const QRect placed = ServerFrame(editor);
        const QRect overlap = placed.intersected(ServerFrame(held));
        ASSERT_GT(overlap.width(), 40);
        ASSERT_GT(overlap.height(), 40);
        // The X server's answer to which window shows there.
        const QPoint shared = overlap.center();
        ASSERT_EQ(TopWindowAt(shared), editor);

        const QPoint titleBar = TitleBarGrip(held);
        const int row = std::min(9, held->Rows().RowCount() - 1);
        const QModelIndex cell = held->Model()->index(row - 1, ColIndex);
        const QPoint heldGrid = held->Grid()->viewport()->mapToGlobal(held->Grid()->visualRect(cell).center());
        for (const QPoint spot : {titleBar, heldGrid})
            ASSERT_FALSE(placed.contains(spot));
        const struct {
            const char* what;
            QPoint spot;
            bool mainWindowFirst;
        } clicks[] = {{"the page's title bar", titleBar, true},
                      {"the held grid", heldGrid, true},
                      {"the page's title bar again", titleBar, true},
                      {"the title bar of the active page", titleBar, false}};
        for (const auto& click : clicks) {
            SCOPED_TRACE(click.what);
            if (click.mainWindowFirst) {
                ASSERT_NO_FATAL_FAILURE(ActivateByClick(MainWindow, onMainWindow));
            }
            // A click on the held grid reaches the page, which beeps and
            // flashes the editor.
            const int beepsAfter = beeps + (click.spot == heldGrid ? 1 : 0);
            ASSERT_NO_FATAL_FAILURE(ActivateByClick(held, click.spot));
            ASSERT_TRUE(WaitUntil([&] { return beeps == beepsAfter && flashes == beepsAfter; }));
            EXPECT_EQ(TopWindowAt(shared), editor) << "at once";
            ProcessEventsFor(1000);
            EXPECT_EQ(TopWindowAt(shared), editor) << "a second later";
            // The clicked page is the active window, for the manager and the
            // program both, and the editor lies where it opened.
            EXPECT_EQ(ManagerActiveWindow(), held->winId());
            EXPECT_TRUE(held->isActiveWindow());
            EXPECT_EQ(ServerFrame(editor).topLeft(), placed.topLeft());
        }
        EXPECT_TRUE(editor->isVisible());
        EXPECT_FALSE(held->Grid()->isEnabled());
    }

    // The point of the last double click that opened the editor.
    QPoint openedAt;
    QPoint onMainWindow;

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

// A double click held as a hand holds it (each press 150 ms, 60 ms between)
// opens the editor, which takes the page's grid while the second press is
// still down: the release that ends the double click is no click on the
// page, so nothing beeps or flashes. A later click on the held grid does.
TEST_F(Recorded, TheEditorOpensOnAHeldDoubleClickWithoutABeep)
{
    const int row = RowOf(page, "2001");
    // The row chosen by a click that reached the page: a manager may keep
    // the first click on a window for itself.
    for (int attempt = 0; attempt < 3 && page->CurrentRow() != row; ++attempt) {
        ProcessEventsFor(1000); // no double click with the click before
        ClickAt(GlobalRowCentre(page, row));
        WaitUntil([&] { return page->CurrentRow() == row; }, 2000);
    }
    ASSERT_EQ(page->CurrentRow(), row);
    ASSERT_TRUE(WaitUntil([&] { return ManagerActiveWindow() == page->winId() && page->isActiveWindow(); }));
    ProcessEventsFor(1000); // no double click with the click that chose the row
    const QPoint spot = GlobalRowCentre(page, row);
    LeftClickCounter received;
    page->windowHandle()->installEventFilter(&received);
    // A starved machine may hold a press too long for a double click: then
    // again, a few times.
    for (int attempt = 0; attempt < 3 && received.doubleClicks == 0; ++attempt) {
        if (attempt > 0)
            ProcessEventsFor(1000);
        WaitForFreePointer();
        MoveMouse(spot);
        for (int click = 0; click < 2; ++click) {
            if (click == 1)
                ProcessEventsFor(60);
            XDo({"mousedown", "1"});
            ProcessEventsFor(150);
            XDo({"mouseup", "1"});
        }
        ASSERT_TRUE(WaitUntil([&] { return received.releases >= 2 * (attempt + 1); }));
    }
    page->windowHandle()->removeEventFilter(&received);
    ASSERT_EQ(received.doubleClicks, 1) << "no double click reached the page";
    // Opened, and activated: the activation holds the grid. (Whether it is
    // still the active window is the manager's: xfwm4 on a loaded machine
    // once gave the focus back to the page after the release.)
    ASSERT_TRUE(WaitUntil([&] { return editor->isVisible() && editor->DisabledPageCode == 4; }));
    EXPECT_EQ(editor->ObjectEditInfo.Index, 0x2001u);
    ProcessEventsFor(300);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(flashes, 0);

    const QModelIndex other = page->Model()->index(RowOf(page, "2000") - 1, ColIndex);
    const QPoint onGrid = page->Grid()->viewport()->mapToGlobal(page->Grid()->visualRect(other).center());
    ASSERT_FALSE(ServerFrame(editor).contains(onGrid));
    ClickAt(onGrid);
    EXPECT_TRUE(WaitUntil([&] { return beeps == 1 && flashes == 1; })) << beeps << " beeps";
}

// While the editor holds the page's grid, a double click anywhere on the
// page is one click on the page: the editor stays where it is, on its object.
// Two clicks too far apart for a double click are two clicks: the beeps
// follow the clicks the page received. A starved xdotool may send a double
// click's clicks too far apart too: such a gesture is given again.
TEST_F(Recorded, ADoubleClickOnAHeldPageIsAClickOnThePage)
{
    OpenEditorOn(page, "2000");
    ASSERT_NO_FATAL_FAILURE(SettleWhereItOpens());
    // As the X server has it: the widget may not yet have handled the
    // manager's last report of where it lies.
    const QPoint placed = ServerFrame(editor).topLeft();
    const QString caption = editor->windowTitle();
    ASSERT_GE(page->Rows().RowCount(), 10);
    const QHeaderView* header = page->Grid()->horizontalHeader();
    // Row 9 and the header, left of the editor, which lies right of the cursor.
    const QModelIndex row9 = page->Model()->index(9 - 1, ColIndex);
    const QPoint onRow9 = page->Grid()->viewport()->mapToGlobal(page->Grid()->visualRect(row9).center());
    const QPoint onHeader =
        header->viewport()->mapToGlobal(QPoint(header->sectionPosition(ColIndex) + 20, header->height() / 2));
    const int apart = 3 * QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const struct {
        const char* name;
        QPoint spot;
        int delay;
        bool doubleClick;
    } gestures[] = {{"a double click on row 9", onRow9, 60, true},
                    {"a double click on the header", onHeader, 60, true},
                    {"two clicks far apart on row 9", onRow9, apart, false}};

    LeftClickCounter received;
    page->windowHandle()->installEventFilter(&received);
    for (const auto& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        ASSERT_FALSE(editor->frameGeometry().contains(gesture.spot));
        const int doubleClicksBefore = received.doubleClicks;
        // A starved machine may split a double click into two clicks: then
        // again, a few times, rather than go on without one.
        for (int attempt = 0; attempt < 5 && received.doubleClicks == doubleClicksBefore; ++attempt) {
            const int releasesBefore = received.releases;
            MoveMouse(gesture.spot);
            XDo({"click", "--repeat", "2", "--delay", QString::number(gesture.delay), "1"});
            // Once the page has both releases, it has handled them.
            ASSERT_TRUE(WaitUntil([&] { return received.releases == releasesBefore + 2; }));
            const int clicks = received.releases - received.doubleClicks;
            EXPECT_EQ(beeps, clicks);
            EXPECT_EQ(flashes, clicks);
            EXPECT_EQ(ServerFrame(editor).topLeft(), placed);
            EXPECT_EQ(editor->windowTitle(), caption);
            EXPECT_EQ(editor->ObjectEditInfo.Index, 0x2000u);
            EXPECT_TRUE(editor->isVisible());
            EXPECT_FALSE(page->Grid()->isEnabled());
            if (!gesture.doubleClick)
                break;
        }
        if (gesture.doubleClick)
            EXPECT_EQ(received.doubleClicks, doubleClicksBefore + 1) << "no double click reached the page";
        else
            EXPECT_EQ(received.doubleClicks, doubleClicksBefore) << "two clicks far apart made a double click";
    }
    page->windowHandle()->removeEventFilter(&received);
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

TEST_F(Recorded, AClickOnABitTogglesItAndADragOnTheBackgroundMovesTheEditor)
{
    OpenEditorOn(page, "2000"); // 12000 = 0x2EE0, UNSIGNED16
    const QPoint before = ServerFrame(editor).topLeft();
    ClickAt(CentreOf(editor->Bits[0]));
    EXPECT_TRUE(WaitUntil([&] { return editor->ObjectEditInfo.NumericValue == 12001; }));
    EXPECT_EQ(editor->EditValue->text(), "12001");
    EXPECT_EQ(ServerFrame(editor).topLeft(), before) << "after a click on a bit";

    // A tap on a free spot (press and release with no pause, as a touchpad
    // gives) moves nothing, also when the pointer moves on with no button.
    const QPoint tapped = editor->mapToGlobal(QPoint(214, 36));
    ASSERT_EQ(editor->childAt(QPoint(214, 36)), nullptr);
    LeftClickCounter received;
    editor->windowHandle()->installEventFilter(&received);
    MoveMouse(tapped);
    XDo({"click", "1"});
    // The tap reached the editor.
    EXPECT_TRUE(WaitUntil([&] { return received.releases == 1; }));
    editor->windowHandle()->removeEventFilter(&received);
    WanderWithoutAButton(tapped);
    EXPECT_EQ(ServerFrame(editor).topLeft(), before) << "after a tap";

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

    // Released, it stays where it was dropped while the pointer moves on.
    WanderWithoutAButton(grip + QPoint(60, 40));
    EXPECT_EQ(ServerFrame(editor).topLeft(), before + QPoint(60, 40)) << "after the drag";
}

// The user's move wins: dragged by its title bar, the editor stays where it
// was dropped, also when it becomes the active window again (which reloads
// its help and sets its height).
TEST_F(Recorded, TheEditorStaysWhereItsTitleBarIsDropped)
{
    struct Case {
        const char* name;
        QPoint page;
        QPoint by;
    };
    const Case cases[] = {
        {"near the bottom right corner", QPoint(1200, 700), QPoint(-400, -300)},
        {"mid-screen", QPoint(100, 100), QPoint(240, 180)},
        // By 0 down: its bottom 40 pixels below the screen's.
        {"partly below the screen", QPoint(100, 100), QPoint(200, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowPageAt(page, c.page);
        OpenEditorOn(page, "2000");
        ASSERT_TRUE(WaitUntil([&] {
            return editor->height() == editor->ExpandedHeight &&
                   ServerFrame(editor).topLeft() == OpeningPlace(openedAt);
        })) << ServerFrame(editor).x() << "," << ServerFrame(editor).y() << " for " << OpeningPlace(openedAt).x()
            << "," << OpeningPlace(openedAt).y();
        QPoint by = c.by;
        if (by.y() == 0)
            by.setY(ScreenArea().bottom() + 40 - ServerFrame(editor).bottom());
        const QPoint dropped = ServerFrame(editor).topLeft() + by;

        DragWithMouse(TitleBarGrip(editor), by);
        EXPECT_TRUE(WaitUntil([&] { return ServerFrame(editor).topLeft() == dropped && PlaceKnown(editor); }))
            << "dropped at " << dropped.x() << "," << dropped.y() << ", lies at " << ServerFrame(editor).x() << ","
            << ServerFrame(editor).y();

        ActivateTheEditorAgain();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(editor->WindowFrame().topLeft(), dropped);
        EXPECT_TRUE(WaitUntil([&] { return PlaceKnown(editor); }));
        EXPECT_EQ(ServerFrame(editor).topLeft(), dropped);
        ClickAt(CentreOf(editor->Cancel));
        ASSERT_TRUE(WaitUntil([&] { return !editor->isVisible(); }));
    }
}

// Each opening, on one row after another, is at the cursor by the height it
// shows with, whatever the manager made of the one before: a short editor
// after a tall one, a tall one after a short one, the same row twice. The
// first opening after start-up is mid-screen.
TEST_F(Recorded, TheEditorOpensAtTheCursorOnEveryRow)
{
    WithoutHelpText("2001");
    const struct {
        const char* index;
        bool tall;
    } openings[] = {{"2000", true}, {"2001", false}, {"2001", false}, {"2000", true}, {"2002", true}};
    for (const QPoint pageAt : {QPoint(100, 100), QPoint(1200, 700)}) {
        SCOPED_TRACE(pageAt.x());
        ShowPageAt(page, pageAt);
        for (const auto& opening : openings) {
            SCOPED_TRACE(opening.index);
            OpenEditorOn(page, opening.index);
            const int height = opening.tall ? editor->ExpandedHeight : editor->CompactHeight;
            EXPECT_TRUE(WaitUntil([&] {
                return editor->height() == height && ServerFrame(editor).topLeft() == OpeningPlace(openedAt);
            })) << ServerFrame(editor).x() << "," << ServerFrame(editor).y() << " " << editor->height() << " high, for "
                << OpeningPlace(openedAt).x() << "," << OpeningPlace(openedAt).y();
            // And it stays there: nothing moves it once the manager has it in place.
            ProcessEventsFor(300);
            EXPECT_EQ(ServerFrame(editor).topLeft(), OpeningPlace(openedAt));
            ClickAt(CentreOf(editor->Cancel));
            ASSERT_TRUE(WaitUntil([&] { return !editor->isVisible(); }));
        }
    }
}

// Grown or shrunk by a help text that came or went while it was open, the
// editor keeps its place; and a title-bar drag afterwards leaves it where
// the manager dropped it.
TEST_F(Recorded, TheEditorKeepsItsPlaceWhenItResizesItself)
{
    const std::string hints = dir.Read("dictionary/1A2B00C4/Hint.hlp");
    ShowPageAt(page, QPoint(100, 100));
    for (const bool grows : {true, false}) {
        SCOPED_TRACE(grows ? "grows" : "shrinks");
        if (grows)
            WithoutHelpText("2000");
        OpenEditorOn(page, "2000");
        ASSERT_TRUE(WaitUntil([&] {
            return editor->height() == (grows ? editor->CompactHeight : editor->ExpandedHeight) &&
                   ServerFrame(editor).topLeft() == OpeningPlace(openedAt) && PlaceKnown(editor);
        })) << ServerFrame(editor).x() << "," << ServerFrame(editor).y();
        const QPoint opened = ServerFrame(editor).topLeft();

        if (grows)
            dir.Write("dictionary/1A2B00C4/Hint.hlp", hints);
        else
            WithoutHelpText("2000");
        ActivateTheEditorAgain();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(editor->height(), grows ? editor->ExpandedHeight : editor->CompactHeight);
        ProcessEventsFor(300);
        EXPECT_TRUE(WaitUntil([&] { return ServerFrame(editor).topLeft() == opened && PlaceKnown(editor); }))
            << "opened at " << opened.x() << "," << opened.y() << ", lies at " << ServerFrame(editor).x() << ","
            << ServerFrame(editor).y();

        // Some managers drop a drag short of the pointer: where it settles
        // once the manager has let go (the same on two looks in a row, the
        // program's events handled between) is where it was dropped.
        DragWithMouse(TitleBarGrip(editor), QPoint(200, 150));
        QPoint dropped = opened;
        EXPECT_TRUE(WaitUntil([&] {
            ProcessEventsFor(200);
            const QPoint now = ServerFrame(editor).topLeft();
            const bool settled = now == dropped && PlaceKnown(editor);
            dropped = now;
            return settled && now != opened;
        })) << "back where it opened, or still moving: " << dropped.x() << "," << dropped.y();
        ActivateTheEditorAgain();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(ServerFrame(editor).topLeft(), dropped) << "after the drag";
        const QPoint cancel = CentreOf(editor->Cancel);
        ClickAt(cancel);
        ASSERT_TRUE(WaitUntil([&] { return !editor->isVisible(); }))
            << "the editor is active: " << editor->isActiveWindow() << ", its place known: " << PlaceKnown(editor)
            << ", on top at its Cancel button: " << (TopWindowAt(cancel) == editor) << ", its state: "
            << RunTool("xprop", {"-id", QString::number(editor->winId()), "_NET_WM_STATE"}).toStdString();
    }
}

// Grown by a help text that it lacked when it opened, the editor moves up
// just enough to stay on the screen: not back to where it opened.
TEST_F(Recorded, TheEditorGrowsFromWhereTheUserLeftItOntoTheScreen)
{
    const std::string hints = dir.Read("dictionary/1A2B00C4/Hint.hlp");
    WithoutHelpText("2000");
    OpenEditorOn(page, "2000");
    ASSERT_TRUE(WaitUntil([&] { return editor->height() == editor->CompactHeight && PlaceKnown(editor); }));
    const QRect opened = ServerFrame(editor);

    // Dropped with its bottom 60 pixels above the screen's.
    const QRect screen = ScreenArea();
    const QPoint by(300, screen.bottom() - 60 - opened.bottom());
    DragWithMouse(TitleBarGrip(editor), by);
    const QPoint dropped = opened.topLeft() + by;
    ASSERT_TRUE(WaitUntil([&] { return ServerFrame(editor).topLeft() == dropped && PlaceKnown(editor); }))
        << ServerFrame(editor).x() << "," << ServerFrame(editor).y();

    // Activated again, it finds its help text and grows by 132 pixels.
    dir.Write("dictionary/1A2B00C4/Hint.hlp", hints);
    ActivateTheEditorAgain();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(editor->height(), editor->ExpandedHeight);
    const QPoint shifted(dropped.x(), screen.bottom() + 1 - (opened.height() + editor->ExpandedHeight - editor->CompactHeight));
    EXPECT_TRUE(WaitUntil([&] { return ServerFrame(editor).topLeft() == shifted && PlaceKnown(editor); }))
        << "for " << shifted.x() << "," << shifted.y() << " at " << ServerFrame(editor).x() << ","
        << ServerFrame(editor).y() << " " << ServerFrame(editor).width() << "x" << ServerFrame(editor).height();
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
    // Asked again where the manager, still placing the new window, overrules the move.
    ASSERT_TRUE(PlaceWindowAt(WindowDictionaryView, QPoint(900, 100)))
        << ServerFrame(WindowDictionaryView).x() << "," << ServerFrame(WindowDictionaryView).y();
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
    const QPoint cursor = PageInTheCornerWithItsRowSelected();
    ASSERT_FALSE(HasFailure());
    const int row = RowOf(page, "2000");
    ASSERT_TRUE(screen.contains(cursor));
    ClickAt(cursor, 2);
    ASSERT_TRUE(WaitUntil([&] { return editor->isVisible() && editor->DisabledPageCode != 0; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    // Wholly on the screen, and no further from the cursor than needed: in
    // the screen's corner. The manager may frame it a pixel off first (seen
    // under fluxbox), and the editor then puts it back: wait for the corner.
    auto inTheCorner = [&] {
        const QRect frame = ServerFrame(editor);
        return screen.contains(frame) && frame.right() == screen.right() && frame.bottom() == screen.bottom();
    };
    EXPECT_TRUE(WaitUntil(inTheCorner)) << ServerFrame(editor).x() << "," << ServerFrame(editor).y() << " "
                                        << ServerFrame(editor).width() << "x" << ServerFrame(editor).height();
    // And it stays there.
    ProcessEventsFor(300);
    EXPECT_TRUE(inTheCorner()) << ServerFrame(editor).x() << "," << ServerFrame(editor).y();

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
    const QPoint cursor = PageInTheCornerWithItsRowSelected();
    ASSERT_FALSE(HasFailure());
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

// The clicks of ClickTheHeldPage on the page the editor opened from.
TEST_F(Recorded, AHeldPageNeverStaysAboveItsEditor)
{
    ASSERT_NO_FATAL_FAILURE(ShowMainWindowAndPage());
    ASSERT_NO_FATAL_FAILURE(OpenEditorOn(page, "2000"));
    ClickTheHeldPage(page);
}

// Opened from a second page while it shows, the editor moves to that page:
// it holds that page's grid, stays above that page, and opens at the cursor.
TEST_F(Recorded, AnEditorOpenedFromASecondPageStaysAboveThatPage)
{
    ASSERT_NO_FATAL_FAILURE(ShowMainWindowAndPage());
    ParameterPage* second = Page("WindowPropertyDriver");
    ASSERT_TRUE(WaitUntil([&] { return second->State() == PageState::Loaded; }));
    ASSERT_NO_FATAL_FAILURE(ShowPageAt(second, QPoint(850, 450)));
    ASSERT_TRUE(WaitUntil([&] { return !Cell(second, ColValue, 1).empty(); }));
    ASSERT_NO_FATAL_FAILURE(OpenEditorOn(page, "2000"));
    ASSERT_NO_FATAL_FAILURE(OpenEditorOn(second, Cell(second, ColIndex, 1)));
    EXPECT_TRUE(page->Grid()->isEnabled());
    EXPECT_TRUE(RunTool("xprop", {"-id", QString::number(editor->winId()), "WM_TRANSIENT_FOR"})
                    .contains(QString::number(second->winId(), 16)));
    ClickTheHeldPage(second);
}

// What reached the editor: presses and releases on its window, and the
// activations that Qt delivered to it.
struct EditorEvents : QObject {
    int presses = 0;
    int releases = 0;
    int activations = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        presses += event->type() == QEvent::MouseButtonPress;
        releases += event->type() == QEvent::MouseButtonRelease;
        activations += event->type() == QEvent::WindowActivate;
        return false;
    }
};

// A first click on the editor while another window is active counts as it
// would on the active editor, in whichever order the manager delivers the
// editor's activation and the click, and held as a hand holds it (150 ms,
// long enough for the mirroring to tick): a click into the field takes the
// typing, a click on a bit toggles it, a click on HEX leaves HEX, a click
// on Cancel closes, and a click on Write sends the number the field shows.
// What the user typed before leaving stays: the bit toggles the typed
// value, HEX shows it converted, Hide leaves it, Write sends it. A number
// typed in DEC that the entry cannot hold stays as typed on a page in HEX,
// and a first click on Write refuses it as the active editor does. Coming
// back by the editor's title bar keeps the typing too, for a Write a while
// later.
TEST_F(Recorded, AFirstClickOnTheEditorCountsAsOnAnActiveOne)
{
    ASSERT_NO_FATAL_FAILURE(ShowMainWindowAndPage());
    const int row = RowOf(page, "2000");  // UNSIGNED16, 12000 at the start of each row
    enum class First { Field, Bit0, Hex, Hide, Cancel, Write, WriteAfterHex, WriteOutOfRange, TitleBarThenWrite };
    constexpr int HoldMs = 150;
    const struct {
        const char* what;
        bool mainWindowActive;  // otherwise the page, by its title bar
        First first;
        const char* typed;  // typed over the field before leaving the editor, or nothing
        std::vector<uint8_t> written;  // what the drive holds at the end
    } cases[] = {
        {"into the field, the page active", false, First::Field, nullptr, {0xD2, 0x04}},  // 1234
        {"on bit 0, the page active", false, First::Bit0, nullptr, {0xE1, 0x2E}},         // 12001
        {"on bit 0 after 1000 typed, the page active", false, First::Bit0, "1000", {0xE9, 0x03}},  // 1001
        {"on HEX, the page active", false, First::Hex, nullptr, {0x39, 0x30}},            // 0x3039
        {"on HEX after 1000 typed, the page active", false, First::Hex, "1000", {0xE8, 0x03}},
        {"on Hide after 1000 typed, the page active", false, First::Hide, "1000", {0xE8, 0x03}},
        {"on Cancel after 1000 typed, the page active", false, First::Cancel, "1000", {0xE0, 0x2E}},  // kept
        {"on Write after 500 typed, the page active", false, First::Write, "500", {0xF4, 0x01}},
        {"on Write after HEX, the page active", false, First::WriteAfterHex, nullptr, {0x57, 0x04}},  // 1111
        {"on Write with 70000 typed in DEC on a page in HEX, the page active", false, First::WriteOutOfRange,
         "70000", {0xE0, 0x2E}},
        {"on the editor's title bar after 600 typed, then on Write", false, First::TitleBarThenWrite, "600",
         {0x58, 0x02}},
        {"into the field, the main window active", true, First::Field, nullptr, {0xD2, 0x04}},
        {"on bit 0, the main window active", true, First::Bit0, nullptr, {0xE1, 0x2E}},
        {"on HEX, the main window active", true, First::Hex, nullptr, {0x39, 0x30}},
        {"on Write after 500 typed, the main window active", true, First::Write, "500", {0xF4, 0x01}},
        {"on Write after HEX, the main window active", true, First::WriteAfterHex, nullptr, {0x57, 0x04}},
    };
    // Types `text` over the field's, once the click into the field has
    // reached it: keys sent before go to the widget that had the focus.
    auto typeOver = [&](const QString& text) {
        QLineEdit* field = editor->EditValue;
        ASSERT_TRUE(WaitUntil([&] { return field->hasFocus() && editor->Editing; }))
            << "the click into the field has not reached it: the focus on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing")
            << ", the editor active for the manager: " << (ManagerActiveWindow() == editor->winId());
        PressKeys("ctrl+a");
        ASSERT_TRUE(WaitUntil([&] { return field->selectedText() == field->text(); }))
            << "not all selected: " << field->selectedText().toStdString() << " of " << field->text().toStdString();
        XDo({"type", "--delay", "30", text});
        EXPECT_TRUE(WaitUntil([&] { return field->text() == text; })) << field->text().toStdString();
    };
    auto writes = [&] {
        int count = 0;
        for (const SimExchange& exchange : drive.Sim().Transcript())
            count += exchange.Command == LinkProtocol::CmdWriteObject;
        return count;
    };
    auto windowName = [&](WId id) -> std::string {
        for (QWidget* window : std::initializer_list<QWidget*>{editor, page, MainWindow})
            if (window->winId() == id)
                return window->objectName().toStdString();
        return "window " + std::to_string(id);
    };
    // What Write reads, and what it leaves, before a later mirroring tick.
    WriteWatch write(editor);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        const bool pageInHex = c.first == First::WriteOutOfRange;
        drive.Sim().SetValue(0x2000, 0, {0xE0, 0x2E});  // 12000
        if (pageInHex)
            page->HEXClick();
        ASSERT_TRUE(WaitUntil([&] { return Cell(page, ColValue, row) == (pageInHex ? "2ee0" : "12000"); }));
        ASSERT_NO_FATAL_FAILURE(OpenEditorOn(page, "2000"));
        // Clicked where it settles, not where the manager first put it.
        ASSERT_NO_FATAL_FAILURE(SettleWhereItOpens());
        if (c.first == First::WriteAfterHex) {
            ClickAt(CentreOf(editor->EditValue));
            typeOver("1111");
            ClickAt(CentreOf(editor->Write));
            ASSERT_TRUE(WaitUntil([&] { return drive.Sim().Value(0x2000, 0) == c.written; }));
            // The pause after the write is over: the mirroring runs again.
            ASSERT_TRUE(WaitUntil([&] { return !editor->WriteIssued && editor->UpDateTimer->isActive(); }));
            ClickAt(CentreOf(editor->RadioHEX));
            ASSERT_TRUE(WaitUntil([&] { return editor->EditValue->text() == "457"; }))
                << editor->EditValue->text().toStdString();
        }
        if (c.first == First::WriteOutOfRange) {
            ClickAt(CentreOf(editor->RadioDEC));
            ASSERT_TRUE(WaitUntil([&] { return editor->RadioDEC->isChecked(); }));
        }
        if (c.typed != nullptr) {
            ClickAt(CentreOf(editor->EditValue));
            typeOver(c.typed);
        }
        if (c.first == First::WriteOutOfRange) {
            ASSERT_TRUE(editor->RadioDEC->isChecked());
        }
        const QString left = editor->EditValue->text();
        if (c.mainWindowActive) {
            ASSERT_NO_FATAL_FAILURE(ActivateByClick(MainWindow, onMainWindow));
        } else {
            ASSERT_NO_FATAL_FAILURE(ActivateByClick(page, TitleBarGrip(page)));
        }
        EditorEvents reached;
        editor->windowHandle()->installEventFilter(&reached);
        editor->installEventFilter(&reached);
        // The transcript keeps the latest exchanges only: the polling's
        // reads would push an older write out.
        drive.Sim().ClearTranscript();
        write.Clear();
        switch (c.first) {
        case First::Field:
            HeldClickAt(CentreOf(editor->EditValue), HoldMs);
            break;
        case First::Bit0:
            HeldClickAt(CentreOf(editor->Bits[0]), HoldMs);
            break;
        case First::Hex:
            HeldClickAt(CentreOf(editor->RadioHEX), HoldMs);
            break;
        case First::Hide:
            HeldClickAt(CentreOf(editor->Hide), HoldMs);
            break;
        case First::Cancel:
            HeldClickAt(CentreOf(editor->Cancel), HoldMs);
            break;
        case First::Write:
        case First::WriteAfterHex:
        case First::WriteOutOfRange:
            HeldClickAt(CentreOf(editor->Write), HoldMs);
            break;
        case First::TitleBarThenWrite:
            ASSERT_NO_FATAL_FAILURE(ActivateByClick(editor, TitleBarGrip(editor)));
            EXPECT_FALSE(editor->UpDateTimer->isActive()) << "the mirroring restarted over the typing";
            ProcessEventsFor(300);
            EXPECT_EQ(editor->EditValue->text(), left) << "after the return by the title bar";
            HeldClickAt(CentreOf(editor->Write), HoldMs);
            break;
        }
        const bool done = c.first == First::Cancel
                              ? WaitUntil([&] { return !editor->isVisible(); })
                              : WaitUntil([&] {
                                    return ManagerActiveWindow() == editor->winId() && editor->isActiveWindow();
                                });
        editor->windowHandle()->removeEventFilter(&reached);
        editor->removeEventFilter(&reached);
        ASSERT_TRUE(done) << "active for the manager: " << windowName(ManagerActiveWindow()) << ", for the program: "
                          << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                                           : "none")
                          << "; the editor had " << reached.presses << " presses, " << reached.releases
                          << " releases and " << reached.activations << " activations, and shows it: "
                          << editor->isVisible();
        const bool wrote = c.first == First::Write || c.first == First::WriteAfterHex ||
                           c.first == First::WriteOutOfRange || c.first == First::TitleBarThenWrite;
        if (wrote) {
            ASSERT_TRUE(WaitUntil([&] { return write.AfterWrite.Seen; })) << "the click on Write was lost";
            // What the field showed before the click is what Write read,
            // and what it left: 457 in HEX comes back in the page's DEC.
            const QString read = c.first == First::WriteAfterHex ? "1111" : left;
            EXPECT_EQ(write.AtRelease.Text, read) << "at the release of Write";
            EXPECT_EQ(write.AfterWrite.Text, read) << "right after the write";
        }
        // Long enough for a mirroring restarted after the click to have
        // taken the page's value again.
        ProcessEventsFor(500);
        switch (c.first) {
        case First::Field:
            EXPECT_TRUE(editor->EditValue->hasFocus());
            typeOver("1234");
            break;
        case First::Bit0:
            EXPECT_EQ(editor->ObjectEditInfo.NumericValue, c.typed != nullptr ? 1001 : 12001);
            EXPECT_EQ(editor->EditValue->text(), c.typed != nullptr ? "1001" : "12001");
            break;
        case First::Hex:
            EXPECT_TRUE(editor->RadioHEX->isChecked());
            EXPECT_EQ(editor->ObjectEditInfo.ViewRadix, 16);
            if (c.typed != nullptr) {
                EXPECT_EQ(editor->EditValue->text().toUpper(), "3E8");
            } else {
                EXPECT_EQ(editor->EditValue->text().toUpper(), "2EE0");
                ClickAt(CentreOf(editor->EditValue));
                typeOver("3039");
            }
            break;
        case First::Hide:
            EXPECT_TRUE(editor->Hide->isChecked());
            EXPECT_EQ(editor->EditValue->text(), "1000");
            ClickAt(CentreOf(editor->Hide));
            ASSERT_TRUE(WaitUntil([&] { return !editor->Hide->isChecked(); }));
            break;
        case First::Cancel:
            EXPECT_TRUE(page->Grid()->isEnabled());
            break;
        case First::Write:
        case First::TitleBarThenWrite:
            EXPECT_EQ(editor->EditValue->text(), left);
            break;
        case First::WriteAfterHex:
            EXPECT_TRUE(editor->RadioDEC->isChecked());
            EXPECT_EQ(editor->EditValue->text(), "1111");
            break;
        case First::WriteOutOfRange:
            EXPECT_TRUE(write.AtRelease.Dec) << "HEX at the release of Write";
            EXPECT_TRUE(write.AfterWrite.Dec) << "HEX right after the write";
            EXPECT_EQ(boxes.Texts().join("|"), "Value out of range.");
            // Still as typed after the refusal, also once the page was read.
            EXPECT_EQ(editor->EditValue->text(), "70000");
            EXPECT_TRUE(editor->RadioDEC->isChecked());
            break;
        }
        if (c.first == First::WriteOutOfRange || c.first == First::Cancel) {
            EXPECT_EQ(writes(), 0);
        } else {
            if (!wrote)
                ClickAt(CentreOf(editor->Write));
            EXPECT_TRUE(WaitUntil([&] { return writes() == 1; })) << writes() << " writes";
            EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
        }
        EXPECT_EQ(drive.Sim().Value(0x2000, 0), c.written) << "the drive holds " << Cell(page, ColValue, row);
        if (editor->isVisible())
            ClickAt(CentreOf(editor->Cancel));
        ASSERT_TRUE(WaitUntil([&] { return !editor->isVisible(); }));
        if (pageInHex)
            page->DECClick();
    }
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
