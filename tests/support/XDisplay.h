// Aids of the window tests that run on a virtual X display with a window
// manager (tests/support/run-under-wm.sh): real mouse and key events through
// the X server (xdotool), and what the X server knows of a window.
#pragma once

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

// Runs xdotool on the test's display; its events reach the program through
// the X server and the window manager.
void XDo(const QStringList& arguments);
void MoveMouse(QPoint at);
// Clicks once the pointer is free (WaitForFreePointer), so the click goes
// where it points.
void ClickAt(QPoint at, int clicks = 1);
// A click as a hand makes it, once the pointer is free: the button held
// `holdMs` while the program runs its events, then let go.
void HeldClickAt(QPoint at, int holdMs);
// Waits until no other client holds the pointer (PointerHeldElsewhere),
// before a press. A test that cannot ask the X server fails: its clicks
// would go ahead without the wait.
void WaitForFreePointer();
// Whether another client holds the pointer grabbed: a window manager still
// handling a click on a frame (it focuses the window at the press and lets go
// of the pointer only when it has handled the release). Every press and
// release goes to that client meanwhile, whatever lies under the pointer.
// Nothing when the X server cannot be asked (no connection to the display
// of DISPLAY, or the request failed).
std::optional<bool> PointerHeldElsewhere();
void PressKeys(const QString& keys);
// The window that the window manager has given the focus.
WId ManagerActiveWindow();
// What a program printed, both streams.
QString RunTool(const QString& program, const QStringList& arguments);
// A window's frame as the X server has it: the client's place and size and
// the frame extents the manager announces (Qt's own idea of the frame can
// lag behind, just after a window is shown).
QRect ServerFrame(QWidget* window);
// A point on the window's title bar, left of the manager's buttons and
// right of its icon.
QPoint TitleBarGrip(QWidget* window);
// Whether the program's idea of where the window lies is the X server's
// (it lags behind just after the window was moved).
bool PlaceKnown(QWidget* window);
// Moves a shown window's frame to `frameTopLeft` and waits until both the X
// server and the program have it there. A move asked for while the manager
// still places the new window may be overruled by its placement: it is
// asked for again.
bool PlaceWindowAt(QWidget* window, QPoint frameTopLeft);
// Moves the pointer about from `from` with no button held, each move let
// through the program, as a hand does after a click.
void WanderWithoutAButton(QPoint from);

// Counts the left-button releases and double clicks that reach the object it
// filters (a window's QWindow sees every one of its widgets' mouse events):
// a test of what a click did first knows that the click arrived.
struct LeftClickCounter : QObject {
    int releases = 0;
    int doubleClicks = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        const bool left = (event->type() == QEvent::MouseButtonRelease ||
                           event->type() == QEvent::MouseButtonDblClick) &&
                          static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        if (left && event->type() == QEvent::MouseButtonRelease)
            ++releases;
        else if (left)
            ++doubleClicks;
        return false;
    }
};
