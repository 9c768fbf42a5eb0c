/*
 * Sends real pointer and key input through the X server by running xdotool as a child process, and
 * reads window geometry back with xwininfo and xprop. Before each press it waits until no other X
 * client holds the pointer grab, which it learns by attempting a grab of its own on a separate XCB
 * connection. Window placement is retried until the server's frame and Qt's mapping agree, so
 * points computed from widget coordinates land where they are meant to. Failures are reported as
 * gtest assertions inside the helpers themselves.
 */
#include "support/XDisplay.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include "support/TestSupport.h"

void XDo(const QStringList& arguments)
{
    // The ASSERT returns only from XDo, so the caller carries on after a failed xdotool run; the
    // failure text names the arguments.
    ASSERT_EQ(QProcess::execute("xdotool", arguments), 0) << arguments.join(' ').toStdString();
}

void MoveMouse(QPoint at)
{
    XDo({"mousemove", QString::number(at.x()), QString::number(at.y())});
}

void WaitForFreePointer()
{
    // A popup of the program's own holds the pointer, and takes the click.
    if (QApplication::activePopupWidget() != nullptr)
        return;
    // held keeps the last answer. If the first query fails, held stays empty, the wait ends at
    // once with true, and the assertion below fails with the display name. A pointer still held
    // after the default 5 s is a non-fatal failure.
    std::optional<bool> held;
    const bool released = WaitUntil([&held] {
        held = PointerHeldElsewhere();
        return held != true;
    });
    ASSERT_TRUE(held.has_value()) << "cannot ask the X server of DISPLAY=" << qgetenv("DISPLAY").toStdString()
                                  << " whether another client holds the pointer";
    EXPECT_TRUE(released) << "another client holds the pointer";
}

void ClickAt(QPoint at, int clicks)
{
    WaitForFreePointer();
    MoveMouse(at);
    // --repeat sends `clicks` presses of button 1, the left button, 60 ms apart.
    XDo({"click", "--repeat", QString::number(clicks), "--delay", "60", "1"});
}

void HeldClickAt(QPoint at, int holdMs)
{
    WaitForFreePointer();
    MoveMouse(at);
    XDo({"mousedown", "1"});
    // Events are processed while the button is down, so the program handles the press before the
    // release arrives.
    ProcessEventsFor(holdMs);
    XDo({"mouseup", "1"});
}

std::optional<bool> PointerHeldElsewhere()
{
    // A connection of its own: a grab asked for on the program's connection
    // would succeed over the program's own grab, and end it.
    static xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0)
        return std::nullopt;
    // The grab is made on the root window of the first screen, with no event mask, asynchronous
    // modes, and no confine window or cursor.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // A grab of our own succeeds only while no other client holds one.
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
        connection,
        xcb_grab_pointer(connection, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                         XCB_CURRENT_TIME),
        nullptr);
    if (reply == nullptr)
        return std::nullopt;
    // Every status other than success counts as held, for example AlreadyGrabbed or Frozen.
    const bool held = reply->status != XCB_GRAB_STATUS_SUCCESS;
    free(reply);
    if (!held) {
        // Let go, and know the server has done so before anything else clicks.
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
        // Requests run in order, so the reply to this round trip arrives only after the server has
        // processed the ungrab; the reply itself is freed unread.
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    return held;
}

void PressKeys(const QString& keys)
{
    XDo({"key", "--delay", "30", keys});
}

WId ManagerActiveWindow()
{
    QProcess xdotool;
    xdotool.start("xdotool", {"getactivewindow"});
    xdotool.waitForFinished(5000);
    // Waits up to 5 s; empty or non-numeric output gives 0.
    return xdotool.readAllStandardOutput().trimmed().toULongLong();
}

QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // After 10 s the process is killed, and whatever it printed so far is still returned. Standard
    // output comes first and standard error after it; the two are not interleaved.
    if (!process.waitForFinished(10000))
        process.kill();
    return QString::fromLocal8Bit(process.readAllStandardOutput()) +
           QString::fromLocal8Bit(process.readAllStandardError());
}

QRect ServerFrame(QWidget* window)
{
    const QString info = RunTool("xwininfo", {"-id", QString::number(window->winId())});
    // A label missing from the xwininfo text yields 0.
    auto number = [&](const QString& label) {
        const QRegularExpressionMatch match = QRegularExpression(label + ":\\s*(-?\\d+)").match(info);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    QRect frame(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
    const QStringList extents = RunTool("xprop", {"-id", QString::number(window->winId()), "_NET_FRAME_EXTENTS"})
                                    .section('=', 1)
                                    .split(',', Qt::SkipEmptyParts);
    // _NET_FRAME_EXTENTS lists left, right, top, bottom, while QMargins takes left, top, right,
    // bottom, hence the index order 0, 2, 1, 3. "= 1, 1, 28, 1" grows the rectangle by 28 at the
    // top and 1 on the other sides; without four values the client rectangle is returned
    // unchanged.
    if (extents.size() == 4)
        frame = frame.marginsAdded(QMargins(extents[0].trimmed().toInt(), extents[2].trimmed().toInt(),
                                            extents[1].trimmed().toInt(), extents[3].trimmed().toInt()));
    return frame;
}

QPoint TitleBarGrip(QWidget* window)
{
    const QRect frame = ServerFrame(window);
    const QString info = RunTool("xwininfo", {"-id", QString::number(window->winId())});
    const QRegularExpressionMatch top = QRegularExpression("Absolute upper-left Y:\\s*(-?\\d+)").match(info);
    const int clientTop = top.hasMatch() ? top.captured(1).toInt() : frame.top();
    // x lies a third of the way across the frame, and y halfway between the frame top and the
    // client top: a frame top of 100 with a client top of 128 gives 114.
    return QPoint(frame.left() + frame.width() / 3, (frame.top() + clientTop) / 2);
}

bool PlaceKnown(QWidget* window)
{
    const QString info = RunTool("xwininfo", {"-id", QString::number(window->winId())});
    const QRegularExpressionMatch x = QRegularExpression("Absolute upper-left X:\\s*(-?\\d+)").match(info);
    const QRegularExpressionMatch y = QRegularExpression("Absolute upper-left Y:\\s*(-?\\d+)").match(info);
    // False when either coordinate is missing from the xwininfo output.
    return x.hasMatch() && y.hasMatch() &&
           window->mapToGlobal(QPoint(0, 0)) == QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

bool PlaceWindowAt(QWidget* window, QPoint frameTopLeft)
{
    bool placed = false;
    // At most four moves, each waited on for up to 1.5 s; the later Qt check waits its own default
    // 5 s.
    for (int attempt = 0; attempt < 4 && !placed; ++attempt) {
        window->move(frameTopLeft);
        placed = WaitUntil([&] { return ServerFrame(window).topLeft() == frameTopLeft; }, 1500);
    }
    // Points on the window are found on the screen through the program's idea of it.
    return placed && WaitUntil([&] { return PlaceKnown(window); });
}

void WanderWithoutAButton(QPoint from)
{
    // The offsets are each taken from `from`, not added up; each move gets 100 ms of events, and a
    // final 300 ms follows.
    for (const QPoint by : {QPoint(200, 100), QPoint(-150, 80), QPoint(40, -60)}) {
        MoveMouse(from + by);
        ProcessEventsFor(100);
    }
    ProcessEventsFor(300);
}
