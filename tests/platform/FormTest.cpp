// The form stand-in's group boxes: drawn with the frame line through the
// caption, so that every window's children, placed by the design's
// coordinates, lie inside the frame in each language.
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <gtest/gtest.h>
#include <string>

#include "app/MainWindow.h"
#include "app/WinMain.h"
#include "app/Windows.h"
#include "platform/Form.h"
#include "support/TestSupport.h"

namespace {
QString Describe(const QWidget* widget)
{
    return widget->window()->objectName() + "." + widget->objectName();
}

std::string Text(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// Where the box's style puts the caption.
QRect CaptionRect(const QGroupBox* box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
}
// The inside of a box's frame as drawn: from each edge inward past the
// frame line's pixels (at most three), along a column near the right edge
// (clear of any caption) and along the middle row.
QRect DrawnInside(QGroupBox* box)
{
    const QImage image = box->grab().toImage();
    const QColor background = box->palette().color(QPalette::Window);
    auto pastLine = [&](QPoint at, QPoint step) {
        while (image.valid(at) && image.pixelColor(at) == background)
            at += step;
        for (int run = 0; run < 3 && image.valid(at) && image.pixelColor(at) != background; ++run)
            at += step;
        return at;
    };
    const int column = box->width() - 5;
    const int row = box->height() / 2;
    const int top = pastLine({column, 0}, {0, 1}).y();
    const int bottom = pastLine({column, box->height() - 1}, {0, -1}).y();
    const int left = pastLine({0, row}, {1, 0}).x();
    const int right = pastLine({box->width() - 1, row}, {-1, 0}).x();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
}  // namespace

// The line is drawn where the box says its inside begins: two pixels wide,
// half a caption's height down, and nothing of it above.
TEST(FormGroupBox, DrawsItsFrameThroughTheMiddleOfTheCaption)
{
    QWidget form;
    form.setFont(TForm::DesignFont(11));
    QGroupBox* box = NewGroupBox(&form, "Box", QRect(0, 0, 120, 80));
    box->setTitle("Caption");
    const QRect inside = GroupBoxInside(box);
    const int lineTop = inside.top() - 2;
    EXPECT_EQ(lineTop, box->fontMetrics().height() / 2 - 1);
    EXPECT_EQ(inside, QRect(2, lineTop + 2, 116, 80 - lineTop - 4));
    const QRect caption = CaptionRect(box);
    EXPECT_EQ(caption.left(), 8);
    EXPECT_LE(caption.top(), lineTop);
    EXPECT_GE(caption.bottom(), lineTop);

    const QImage image = box->grab().toImage();
    const QColor background = box->palette().color(QPalette::Window);
    auto at = [&](int x, int y) { return image.pixelColor(x, y); };
    for (int x : {0, 1, 118, 119})
        EXPECT_NE(at(x, 40), background) << "left or right line at x " << x;
    EXPECT_EQ(at(2, 40), background);
    EXPECT_EQ(at(117, 40), background);
    EXPECT_NE(at(4, lineTop), background) << "top line left of the caption";
    EXPECT_NE(at(110, lineTop), background) << "top line right of the caption";
    EXPECT_EQ(at(110, lineTop - 1), background);
    EXPECT_NE(at(0, 78), background);
    EXPECT_EQ(at(60, 50), background) << "the inside is not filled";
}

class FormGroupBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetStartUpState();
        CreateAllWindows();
    }
    void TearDown() override { DestroyAllWindows(); }

    TempAppDir dir;
    MessageRecorder boxes;
    KillRecorder kills;
};

// Every group box of every window is drawn with the inside it declares,
// and each of its children lies wholly inside the frame lines and clear of
// the caption, in each language.
TEST_F(FormGroupBoxes, EveryChildLiesInsideItsFrameInEachLanguage)
{
    for (const char* language : {"L0", "L1"}) {
        SCOPED_TRACE(language);
        MainWindow->MenuItem(language)->trigger();
        int groups = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (QGroupBox* box : top->findChildren<QGroupBox*>()) {
                ++groups;
                const QRect inside = DrawnInside(box);
                EXPECT_EQ(Text(inside), Text(GroupBoxInside(box))) << Describe(box).toStdString();
                const QRect caption = CaptionRect(box);
                EXPECT_TRUE(caption.isEmpty() || caption.right() < box->width() - 8)
                    << Describe(box).toStdString() << " caption " << Text(caption);
                for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    if (!child->isVisibleTo(box))
                        continue;
                    QRect shown = child->geometry();
                    if (auto* label = qobject_cast<QLabel*>(child))
                        shown.setWidth(label->fontMetrics().horizontalAdvance(label->text()));
                    EXPECT_TRUE(inside.contains(shown))
                        << Describe(child).toStdString() << " at " << Text(shown) << " outside " << Text(inside);
                    EXPECT_FALSE(shown.intersects(caption))
                        << Describe(child).toStdString() << " at " << Text(shown) << " on the caption " << Text(caption);
                }
            }
        }
        EXPECT_GE(groups, 6);  // the compensation window's, the serial number editor's, the download window's
    }
    EXPECT_TRUE(boxes.Boxes.empty());
}
