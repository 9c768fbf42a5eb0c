// The captions of our language files as the user meets them: every window
// caption agrees with the menu item that opens it, and every text fits its
// control, in each language.
#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/WinMain.h"
#include "app/Windows.h"
#include "link/Polling.h"
#include "platform/Form.h"
#include "support/TestSupport.h"

namespace {
class LanguageCaptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetStartUpState();
        CreateAllWindows();
    }
    void TearDown() override { DestroyAllWindows(); }

    static QWidget* Window(const char* name)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name)
                return top;
        return nullptr;
    }

    TempAppDir dir;
    MessageRecorder boxes;
    KillRecorder kills;
};

// The menu item's caption without its trailing "...".
QString ItemCaption(const char* item)
{
    QString text = MainWindow->MenuItem(item)->text();
    if (text.endsWith("..."))
        text.chop(3);
    return text;
}

// How much wider a text is than its control could show, or 0; for a memo,
// how much taller.
int Overflow(QWidget* widget)
{
    // A memo lays its text out at its viewport's width once it shows; a
    // line that does not show whole brings a scroll bar.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        QTextDocument* document = memo->document();
        qreal height = document->documentMargin();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            height += document->documentLayout()->blockBoundingRect(block).height();
        const int overflow = std::max(0, static_cast<int>(std::ceil(height)) - memo->viewport()->height());
        return std::max(overflow, memo->verticalScrollBar()->maximum() > 0 ? 1 : 0);
    }
    // A check box or radio button draws its indicator, a gap and the text.
    const bool radio = qobject_cast<QRadioButton*>(widget) != nullptr;
    if (radio || qobject_cast<QCheckBox*>(widget)) {
        auto* button = static_cast<QAbstractButton*>(widget);
        QStyle* style = button->style();
        const int indicator =
            style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, button);
        const int gap = style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing,
                                           nullptr, button);
        return std::max(0, indicator + gap + button->fontMetrics().horizontalAdvance(button->text()) - button->width());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const int text = button->fontMetrics().horizontalAdvance(button->text());
        return std::max(0, text + 8 - button->width());  // some room for the frame
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull())
            return 0;
        QString widest;
        for (const QString& line : label->text().split('\n'))
            if (label->fontMetrics().horizontalAdvance(line) > label->fontMetrics().horizontalAdvance(widest))
                widest = line;
        return std::max(0, label->fontMetrics().horizontalAdvance(widest) - label->contentsRect().width());
    }
    return 0;
}
}  // namespace

TEST_F(LanguageCaptions, WindowCaptionsAgreeWithTheirMenuItems)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"ConnectList", "WindowDevList"},       {"CommDenominator", "LowCommD"},
        {"InitSave", "WindowSaveParam"},        {"BasicOperations", "WindowBasicOperations"},
        {"IOPorts", "InputOutputWindow"},       {"DriverConfig", "WindowCfgDriver"},
        {"Errors", "WindowError"},              {"PropertiesDriver", "WindowPropertyDriver"},
        {"MotorConfig", "WindowCfgMotor"},      {"HomingMode", "WindowHomingMode"},
        {"MultiVelocityMode", "WindowVelocityMode"}, {"MultiPositionMode", "WindowPositionMode"},
        {"PulseMode", "WindowPulseMode"},       {"ODUpDate", "WindowODupdate"}};
    for (const char* language : {"L0", "L1"}) {
        SCOPED_TRACE(language);
        MainWindow->MenuItem(language)->trigger();
        for (const auto& [item, window] : pairs) {
            ASSERT_NE(Window(window), nullptr) << window;
            EXPECT_EQ(Window(window)->windowTitle(), ItemCaption(item)) << item;
        }
    }
    EXPECT_TRUE(boxes.Boxes.empty());
}

// The Others item keeps its fixed caption in every language, while its page
// is translated like every other page.
TEST_F(LanguageCaptions, TheOthersPageIsTranslatedAndItsItemKeepsItsCaption)
{
    const std::pair<const char*, const char*> languages[] = {{"L0", "Others"}, {"L1", "Sonstiges"}};
    for (const auto& [language, caption] : languages) {
        SCOPED_TRACE(language);
        MainWindow->MenuItem(language)->trigger();
        ASSERT_NE(Window("WindowOthers"), nullptr);
        EXPECT_EQ(Window("WindowOthers")->windowTitle(), caption);
        EXPECT_EQ(MainWindow->MenuItem("Others")->text(), "Others...");
    }
    EXPECT_TRUE(boxes.Boxes.empty());
}

// The texts of the language files (those that differ between the two
// languages), each checked as its window's loader laid it out; fixed texts
// keep the design's geometry. The windows whose language files are being
// reworked elsewhere (serial number editor, dictionary browser) are left to
// their own tests.
TEST_F(LanguageCaptions, EveryTextFitsItsControlInEachLanguage)
{
    const QStringList leftOut{"WindowEditSN", "WindowDictionaryView"};
    auto text = [](QWidget* control) {
        if (auto* label = qobject_cast<QLabel*>(control))
            return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            return button->text();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
            return memo->toPlainText();
        return QString();
    };
    auto snapshot = [&] {
        std::map<QWidget*, QString> texts;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top == MainWindow || top->objectName().isEmpty() || leftOut.contains(top->objectName()))
                continue;
            for (QWidget* control : top->findChildren<QWidget*>())
                if (control->isVisibleTo(top) && !text(control).isEmpty())
                    texts[control] = text(control);
        }
        return texts;
    };
    MainWindow->MenuItem("L0")->trigger();
    const std::map<QWidget*, QString> english = snapshot();
    MainWindow->MenuItem("L1")->trigger();
    const std::map<QWidget*, QString> german = snapshot();
    std::vector<QWidget*> translated;
    for (const auto& [control, shown] : german)
        if (english.count(control) && english.at(control) != shown)
            translated.push_back(control);
    ASSERT_FALSE(translated.empty());
    // A memo's text is laid out only in a window that shows.
    for (QWidget* control : translated) {
        if (qobject_cast<QPlainTextEdit*>(control) && !control->window()->isVisible()) {
            control->window()->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(control->window()));
        }
    }

    for (const char* language : {"L1", "L0"}) {
        SCOPED_TRACE(language);
        MainWindow->MenuItem(language)->trigger();
        QCoreApplication::processEvents();
        for (QWidget* control : translated) {
            control->ensurePolished();
            EXPECT_EQ(Overflow(control), 0) << control->window()->objectName().toStdString() << "."
                                            << control->objectName().toStdString() << ": \""
                                            << text(control).toStdString() << "\" in " << control->width() << " x "
                                            << control->height() << " px";
        }
    }
}

// The compensation window's labels stand freely over their inputs, so a
// label is as wide as its text and only its neighbours show whether it
// fits. Each translated label ends inside the room the design leaves it,
// with a tenth to spare, since the face that stands in for the design's
// differs between systems: the supply and current labels end where the
// column of the warning box and the speed input begins, the motor labels at
// their box's frame.
TEST_F(LanguageCaptions, CompensationWindowLabelsFitTheirRoomInEachLanguage)
{
    QWidget* window = Window("WindowBEMF");
    ASSERT_NE(window, nullptr);
    auto child = [window](const char* name) {
        QWidget* found = window->findChild<QWidget*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    const int column = std::min(child("WARNmsg")->x(), child("SPD")->x());
    const int motorRoom = GroupBoxInside(qobject_cast<QGroupBox*>(child("MotorParameters"))).right() + 1;
    const std::pair<const char*, int> rooms[] = {
        {"__VS", column},    {"__HC", column},     {"__AC", column},     {"__DC", column}, {"__RC", column},
        {"__Ke", motorRoom}, {"__IND", motorRoom}, {"__RES", motorRoom}, {"__MT", motorRoom}};
    for (const char* language : {"L0", "L1"}) {
        SCOPED_TRACE(language);
        MainWindow->MenuItem(language)->trigger();
        for (const auto& [name, room] : rooms) {
            auto* label = qobject_cast<QLabel*>(child(name));
            ASSERT_NE(label, nullptr);
            const int width = label->fontMetrics().horizontalAdvance(label->text());
            EXPECT_LE(label->x() + width * 1.1, room)
                << name << ": \"" << label->text().toStdString() << "\" is " << width << " px from x "
                << label->x() << ", room up to " << room;
        }
    }
    EXPECT_TRUE(boxes.Boxes.empty());
}
