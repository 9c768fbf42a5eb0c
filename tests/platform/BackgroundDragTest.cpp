// Moving a window by a drag on its background, under a window manager
// (openbox on a virtual X display, see tests/support/run-under-wm.sh), with
// real mouse events through the X server.
#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

#include "platform/BackgroundDrag.h"
#include "platform/Form.h"
#include "support/TestSupport.h"
#include "support/XDisplay.h"

namespace {

// A window with a caption bar, moved by a drag anywhere on it.
class DraggedForm : public TForm {
public:
    DraggedForm() : TForm("DraggedForm", "TDraggedForm")
    {
        setFixedSize(300, 200);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        m_drag.Press(event->button(), event->globalPosition().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* event) override { m_drag.Track(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { m_drag.Track(event); }

private:
    BackgroundDrag m_drag{this};
};

class BackgroundDragTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through run-under-wm.sh";
        form = std::make_unique<DraggedForm>();
        form->ShowForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_TRUE(PlaceWindowAt(form.get(), QPoint(400, 300)));
        form->windowHandle()->installEventFilter(&received);
        grip = form->mapToGlobal(QPoint(150, 100));
    }

    QPoint FormAt() { return ServerFrame(form.get()).topLeft(); }

    std::unique_ptr<DraggedForm> form;
    LeftClickCounter received;
    QPoint grip;
};

}  // namespace

// A press and release with no pause between (a touchpad's tap) moves
// nothing, also when the pointer moves on afterwards with no button held:
// the window does not follow it.
TEST_F(BackgroundDragTest, ATapMovesNothing)
{
    MoveMouse(grip);
    XDo({"click", "1"});
    ASSERT_TRUE(WaitUntil([&] { return received.releases == 1; })) << "the tap never reached the window";
    WanderWithoutAButton(grip);
    EXPECT_EQ(FormAt(), QPoint(400, 300));
}

// Within the drag distance a press is still a click: the window stays.
TEST_F(BackgroundDragTest, AMoveShorterThanTheDragDistanceMovesNothing)
{
    const int within = QGuiApplication::styleHints()->startDragDistance() - 1;
    ASSERT_GT(within, 1);
    MoveMouse(grip);
    XDo({"mousedown", "1"});
    ProcessEventsFor(200);
    MoveMouse(grip + QPoint(within / 2, within - within / 2));
    ProcessEventsFor(200);
    XDo({"mouseup", "1"});
    ASSERT_TRUE(WaitUntil([&] { return received.releases == 1; })) << "the press never reached the window";
    WanderWithoutAButton(grip);
    EXPECT_EQ(FormAt(), QPoint(400, 300));
}

// A drag moves the window as far as the pointer went from the press, and
// it stays where the button came up. So also when the program sees the
// whole drag only after the release, as a busy program does: it then moves
// the window to where the button came up, and no further.
TEST_F(BackgroundDragTest, ADragMovesTheWindowAsFarAsThePointerWent)
{
    struct Case {
        const char* name;
        bool seenAsItHappens;
    };
    for (const Case c : {Case{"step by step", true}, Case{"seen after the release", false}}) {
        SCOPED_TRACE(c.name);
        const QPoint from = FormAt();
        const QPoint by(-120, 90);
        if (c.seenAsItHappens) {
            MoveMouse(grip);
            XDo({"mousedown", "1"});
            ProcessEventsFor(200);
            for (int step = 1; step <= 4; ++step) {
                MoveMouse(grip + by * step / 4);
                ProcessEventsFor(100);
            }
            XDo({"mouseup", "1"});
        } else {
            // One xdotool run: the program handles none of it until it ends.
            const auto to = [&](QPoint at) { return QStringList{QString::number(at.x()), QString::number(at.y())}; };
            XDo(QStringList{"mousemove"} + to(grip) + QStringList{"mousedown", "1", "mousemove"} +
                to(grip + by / 2) + QStringList{"mousemove"} + to(grip + by) + QStringList{"mouseup", "1"});
        }
        EXPECT_TRUE(WaitUntil([&] { return FormAt() == from + by; }))
            << "from " << from.x() << "," << from.y() << " to " << FormAt().x() << "," << FormAt().y();
        grip += by;
        WanderWithoutAButton(grip);
        EXPECT_EQ(FormAt(), from + by);
        ASSERT_TRUE(WaitUntil([&] { return PlaceKnown(form.get()); }));
        grip = form->mapToGlobal(QPoint(150, 100));
    }
}
