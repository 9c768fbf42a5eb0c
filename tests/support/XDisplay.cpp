#include "support/XDisplay.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

void XDo(const QStringList& arguments)
{
    ASSERT_EQ(QProcess::execute("xdotool", arguments), 0) << arguments.join(' ').toStdString();
}

void MoveMouse(QPoint at)
{
    XDo({"mousemove", QString::number(at.x()), QString::number(at.y())});
}

void ClickAt(QPoint at, int clicks)
{
    MoveMouse(at);
    XDo({"click", "--repeat", QString::number(clicks), "--delay", "60", "1"});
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

QPoint TitleBarGrip(QWidget* window)
{
    const QRect frame = ServerFrame(window);
    const QString info = RunTool("xwininfo", {"-id", QString::number(window->winId())});
    const QRegularExpressionMatch top = QRegularExpression("Absolute upper-left Y:\\s*(-?\\d+)").match(info);
    const int clientTop = top.hasMatch() ? top.captured(1).toInt() : frame.top();
    return QPoint(frame.left() + frame.width() / 3, (frame.top() + clientTop) / 2);
}

bool PlaceKnown(QWidget* window)
{
    const QString info = RunTool("xwininfo", {"-id", QString::number(window->winId())});
    const QRegularExpressionMatch x = QRegularExpression("Absolute upper-left X:\\s*(-?\\d+)").match(info);
    const QRegularExpressionMatch y = QRegularExpression("Absolute upper-left Y:\\s*(-?\\d+)").match(info);
    return x.hasMatch() && y.hasMatch() &&
           window->mapToGlobal(QPoint(0, 0)) == QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

bool PlaceWindowAt(QWidget* window, QPoint frameTopLeft)
{
    bool placed = false;
    for (int attempt = 0; attempt < 4 && !placed; ++attempt) {
        window->move(frameTopLeft);
        placed = WaitUntil([&] { return ServerFrame(window).topLeft() == frameTopLeft; }, 1500);
    }
    // Points on the window are found on the screen through the program's idea of it.
    return placed && WaitUntil([&] { return PlaceKnown(window); });
}

void WanderWithoutAButton(QPoint from)
{
    for (const QPoint by : {QPoint(200, 100), QPoint(-150, 80), QPoint(40, -60)}) {
        MoveMouse(from + by);
        ProcessEventsFor(100);
    }
    ProcessEventsFor(300);
}
