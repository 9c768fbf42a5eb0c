// The About window: dragging by its body, the hover look of the two link
// labels, "[X]" and the web link through the desktop seam.
#include <QApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "app/AboutWindow.h"
#include "platform/Desktop.h"
#include "support/TestSupport.h"

namespace {
// Red is the expected resting text colour of the two link labels and Blue their colour under the
// mouse; the product label is also expected to be Blue after an enter event.
const QColor Red(0xFF, 0x00, 0x00);
const QColor Blue(0x00, 0x00, 0xFF);

// Reads the label's WindowText palette role, so this check only sees colours that are set through
// the palette.
QColor TextColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

class AboutWindowTest : public testing::Test {
protected:
    // Every position check in the drag tests counts from (200, 150), so SetUp waits until the
    // window reports that position. It does not rely on the move having taken effect at once.
    void SetUp() override
    {
        window = std::make_unique<TWindowAbout>();
        window->ShowForm();
        window->move(200, 150);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(WaitUntil([&] { return window->pos() == QPoint(200, 150); }));
    }
    // Clears the desktop hooks so that a hook holding a reference to one test's local list does
    // not outlive that test.
    void TearDown() override { SetDesktopHooks({}); }

    // Presses `button` at `at` in `widget`, moves the mouse by (30, 20) on
    // the screen and releases it there, wherever the window went meanwhile.
    void Drag(QWidget* widget, Qt::MouseButton button, QPoint at)
    {
        // The end point is fixed in screen coordinates before the press. The move and release map
        // it back through the widget's current position, so they land on the same screen point
        // even after the window has moved under the mouse.
        const QPoint end = widget->mapToGlobal(at) + QPoint(30, 20);
        QTest::mousePress(widget, button, {}, at);
        QTest::mouseMove(widget, widget->mapFromGlobal(end));
        QTest::mouseRelease(widget, button, {}, widget->mapFromGlobal(end));
        // Flushes the posted events, such as the window's move, before the caller reads pos().
        QCoreApplication::processEvents();
    }

    TempAppDir appDir;
    std::unique_ptr<TWindowAbout> window;
};
}  // namespace

TEST_F(AboutWindowTest, FormHasDesignGeometryTextsAndPicture)
{
    EXPECT_EQ(window->size(), QSize(433, 137));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->Panel->geometry(), QRect(0, 0, 433, 137));
    EXPECT_EQ(window->Image->geometry(), QRect(8, 6, 409, 81));
    window->show();
    ASSERT_FALSE(window->Image->pixmap().isNull()) << "the picture did not load";
    EXPECT_EQ(window->Image->pixmap().size(), QSize(1444, 296));
    EXPECT_EQ(window->Name->text(), "Tessaline Brivel V1.0");
    EXPECT_EQ(window->www->text(), QString::fromLatin1(MakerWebAddress));
    EXPECT_EQ(window->close->text(), "[X]");
    EXPECT_EQ(window->www->cursor().shape(), Qt::PointingHandCursor);
    // The whole address is shown and stays clear of "[X]".
    EXPECT_GE(window->www->width(), window->www->sizeHint().width());
    // QRect::right() is left() + width() - 1, so a strict less-than means the two labels do not
    // overlap by even one pixel.
    EXPECT_LT(window->www->geometry().right(), window->close->geometry().left());
}

TEST_F(AboutWindowTest, LeftButtonDragOnPanelOrPictureMovesTheWindow)
{
    // Only the mouse's travel counts: (30, 20) moves the window from (200, 150) to (230, 170).
    Drag(window->Panel, Qt::LeftButton, QPoint(330, 95));
    EXPECT_EQ(window->pos(), QPoint(230, 170));

    // This drag starts from the new position, so a second (30, 20) gives (260, 190). The picture's
    // offset inside the window does not enter into it.
    Drag(window->Image, Qt::LeftButton, QPoint(100, 40));
    EXPECT_EQ(window->pos(), QPoint(260, 190));

    // After the release the mouse no longer drags the window along.
    QTest::mouseMove(window->Panel, QPoint(300, 60));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->pos(), QPoint(260, 190));
}

TEST_F(AboutWindowTest, OtherButtonsAndTheLabelsDoNotMoveTheWindow)
{
    // No right or middle button drag may move the window, on either the panel or the picture.
    Drag(window->Panel, Qt::RightButton, QPoint(330, 95));
    Drag(window->Panel, Qt::MiddleButton, QPoint(330, 95));
    Drag(window->Image, Qt::RightButton, QPoint(100, 40));
    EXPECT_EQ(window->pos(), QPoint(200, 150));

    // A left press and a move inside each label must leave the window at its start position.
    for (QLabel* label : {window->Name, window->www, window->close}) {
        SCOPED_TRACE(label->objectName().toStdString());
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(label, QPoint(35, 25));
        // Released off the label, on the panel: no click either.
        QTest::mouseRelease(label, Qt::LeftButton, {}, label->mapFrom(window.get(), QPoint(425, 130)));
        QCoreApplication::processEvents();
        EXPECT_EQ(window->pos(), QPoint(200, 150));
    }
}

TEST_F(AboutWindowTest, LinkLabelsTurnBlueItalicUnderTheMouseAndRedPlainAgain)
{
    // The offscreen platform reports no cursor crossings, so the labels get
    // the enter and leave events a window system sends.
    for (QLabel* label : {window->www, window->close}) {
        SCOPED_TRACE(label->objectName().toStdString());
        // Hovering changes only the colour and italic; bold stays on throughout, and underline
        // stays on only for the web label.
        const bool underlined = label == window->www;
        EXPECT_EQ(TextColour(label), Red);
        EXPECT_FALSE(label->font().italic());

        const QPointF inside = label->rect().center();
        // QEnterEvent takes the local, window-relative and global positions; the label's centre is
        // mapped into each.
        QEnterEvent enter(inside, label->mapTo(window.get(), inside), label->mapToGlobal(inside));
        QApplication::sendEvent(label, &enter);
        EXPECT_EQ(TextColour(label), Blue);
        EXPECT_TRUE(label->font().italic());
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->font().underline(), underlined);

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(label, &leave);
        EXPECT_EQ(TextColour(label), Red);
        EXPECT_FALSE(label->font().italic());
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->font().underline(), underlined);
    }
    // The product label has no hover look.
    QEnterEvent enter(QPointF(5, 5), QPointF(13, 89), window->Name->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(window->Name, &enter);
    EXPECT_EQ(TextColour(window->Name), Blue);
    EXPECT_FALSE(window->Name->font().italic());
}

TEST_F(AboutWindowTest, CloseLabelHidesAndTheSameWindowShowsAgain)
{
    // Comparing against this pointer later shows that ShowForm brings back the very same object
    // after it has been hidden.
    TWindowAbout* before = window.get();
    QTest::mouseClick(window->close, Qt::LeftButton, {}, QPoint(5, 5));
    // Polls, since the window need not be hidden yet when mouseClick returns.
    ASSERT_TRUE(WaitUntil([&] { return !window->isVisible(); }));
    EXPECT_FALSE(window->IsShowing());

    window->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window.get(), before);
    EXPECT_EQ(window->close->text(), "[X]");
}

TEST_F(AboutWindowTest, WebLabelOpensTheMakerAddressThroughTheShell)
{
    QStringList opened;
    // Only the first of the three hooks is set, and it records each address instead of opening it.
    SetDesktopHooks({[&](const QString& address) { opened << address; }, {}, {}});

    // Neither a click on the product label nor a right click on the link may open anything.
    QTest::mouseClick(window->Name, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(window->www, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(opened.isEmpty());

    QTest::mouseClick(window->www, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(opened, QStringList{QString::fromLatin1(MakerWebAddress)});
    // Opening the address leaves the About window showing.
    EXPECT_TRUE(window->isVisible());
}
