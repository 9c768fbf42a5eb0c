// The fraction calculator: reduction by real typing and a real click on
// Calc, the rejected entries, the green and red flashes, the captions, and
// the box's owner in the running program.
#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "app/CommDenominator.h"
#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/WinMain.h"
#include "app/Windows.h"
#include "link/Polling.h"
#include "support/TestSupport.h"

namespace {
// The fields' background colours during the flash: Lime after a successful reduction, Red after an
// incorrect entry.
const QColor Lime(0x00, 0xFF, 0x00);
const QColor Red(0xFF, 0x00, 0x00);

// Base is the role a QLineEdit paints its background with, so this reads the flash colour.
QColor FieldColour(const QLineEdit* edit) { return edit->palette().color(QPalette::Base); }

class Calculator : public testing::Test {
protected:
    // LanguagePack is set before FormCreate so that the captions come from the English file.
    // buttonFace is the window's Button colour, which the fields are expected to show at rest and
    // once each flash ends.
    void SetUp() override
    {
        LanguagePack = "English";
        window = std::make_unique<TLowCommD>();
        window->FormCreate();
        window->ShowForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        buttonFace = window->palette().color(QPalette::Button);
    }

    // Both fields are cleared first, so that typing does not append to the previous case's result;
    // then Calc gets a real mouse click.
    void Enter(const QString& numerator, const QString& denominator)
    {
        window->NumT->clear();
        window->DivT->clear();
        Type(window->NumT, numerator);
        Type(window->DivT, denominator);
        QTest::mouseClick(window->Calc, Qt::LeftButton);
    }

    // Types by key presses; characters without a key (full-width digits) are
    // put in as an input method would.
    static void Type(QLineEdit* edit, const QString& text)
    {
        for (QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClicks(edit, QString(c));
            else
                edit->insert(QString(c));
        }
    }

    // Polls until both fields are back to buttonFace, giving up after timeoutMs (5000 ms by
    // default).
    bool BackToButtonFace(int timeoutMs = 5000)
    {
        return WaitUntil([&] { return FieldColour(window->NumT) == buttonFace && FieldColour(window->DivT) == buttonFace; },
                         timeoutMs);
    }

    TempAppDir appDir;
    MessageRecorder boxes;
    KillRecorder kills;
    std::unique_ptr<TLowCommD> window;
    QColor buttonFace;
};

struct Reduction {
    const char* numerator;
    const char* denominator;
    const char* reducedNumerator;
    const char* reducedDenominator;
};
}  // namespace

TEST_F(Calculator, FormAndCaptionsFromTheLanguageFile)
{
    EXPECT_EQ(window->size(), QSize(253, 123));
    EXPECT_EQ(window->windowTitle(), "Fraction calculator");
    EXPECT_EQ(window->NumL->text(), "Numerator");
    EXPECT_EQ(window->DivL->text(), "Divisor");
    EXPECT_EQ(window->Calc->text(), "Calc");
    EXPECT_EQ(window->NumT->geometry(), QRect(120, 13, 121, 21));
    EXPECT_EQ(window->DivT->geometry(), QRect(120, 51, 121, 21));
    EXPECT_EQ(FieldColour(window->NumT), buttonFace);
    // A 500 ms interval that is idle at rest is the length of one flash.
    EXPECT_FALSE(window->Timer->isActive());
    EXPECT_EQ(window->Timer->interval(), 500);

    // Changing LanguagePack and calling LoadLanguage re-reads the captions on the same window.
    LanguagePack = "Deutsch";
    window->LoadLanguage();
    EXPECT_EQ(window->windowTitle(), "Bruchrechner");
    EXPECT_EQ(window->NumL->text(), "Zähler");
    EXPECT_EQ(window->DivL->text(), "Nenner");
    EXPECT_EQ(window->Calc->text(), "Berechnen");
}

TEST_F(Calculator, ReducesToLowestTermsWithTheSignOnTheNumerator)
{
    // 12/18 has a gcd of 6, giving 2/3. 0/5 has a gcd of 5, giving 0/1. For 4/-2 the sign moves to
    // the numerator: -2/1. 2147483647/-2147483648 has a gcd of 1; moving the sign makes the
    // denominator 2147483648, which is beyond the int range. 007/014 is read as decimal 7/14,
    // giving 1/2; octal would have given 7/12.
    const Reduction cases[] = {
        {"12", "18", "2", "3"},
        {"0", "5", "0", "1"},
        {"2147483647", "1", "2147483647", "1"},
        {"4", "-2", "-2", "1"},
        {"-1", "1", "-1", "1"},
        {"-6", "-9", "2", "3"},
        {"+10", "4", "5", "2"},
        {"-2147483648", "2", "-1073741824", "1"},
        {"-2147483648", "-2147483648", "1", "1"},
        {"2147483647", "-2147483648", "-2147483647", "2147483648"},
        {"007", "014", "1", "2"},
    };
    for (const Reduction& c : cases) {
        SCOPED_TRACE(std::string(c.numerator) + " / " + c.denominator);
        Enter(c.numerator, c.denominator);
        EXPECT_EQ(window->NumT->text(), c.reducedNumerator);
        EXPECT_EQ(window->DivT->text(), c.reducedDenominator);
    }
    // None of the valid cases may raise a box.
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(Calculator, IncorrectEntriesShowTheBoxAndKeepTheTexts)
{
    // Each pair is rejected: a zero denominator, an empty field, a non-digit, a value outside the
    // 32-bit signed range, a decimal separator, a surrounding space, a hex prefix, a lone or
    // doubled sign, or full-width digits.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0"},          {"7", "0"},           {"", "5"},           {"5", ""},
        {"abc", "5"},        {"5", "1x"},          {"2147483648", "1"}, {"1", "-2147483649"},
        {"1.5", "2"},        {"1,5", "2"},         {" 4", "2"},         {"4", "2 "},
        {"0x10", "2"},       {"+", "2"},           {"-", "2"},          {"+-4", "2"},
        {"--4", "2"},        {"4", "１２"},
    };
    for (const auto& [numerator, denominator] : cases) {
        SCOPED_TRACE(std::string("'") + numerator + "' / '" + denominator + "'");
        boxes.Clear();
        Enter(QString::fromUtf8(numerator), QString::fromUtf8(denominator));
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Text, "Incorrect entry.");
        EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
        EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Error);
        // A rejected entry leaves both texts exactly as typed.
        EXPECT_EQ(window->NumT->text(), QString::fromUtf8(numerator));
        EXPECT_EQ(window->DivT->text(), QString::fromUtf8(denominator));
    }
}

TEST_F(Calculator, ParsingDoesNotDependOnTheLocale)
{
    // A default-constructed QLocale copies the current default, so the German setting is undone
    // after the click.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Enter("-12", "18");
    QLocale::setDefault(previous);
    EXPECT_EQ(window->NumT->text(), "-2");
    EXPECT_EQ(window->DivT->text(), "3");
}

TEST_F(Calculator, SuccessFlashesGreenForHalfASecond)
{
    QElapsedTimer clock;
    clock.start();
    Enter("12", "18");
    EXPECT_EQ(FieldColour(window->NumT), Lime);
    EXPECT_EQ(FieldColour(window->DivT), Lime);
    EXPECT_TRUE(window->Timer->isActive());

    ASSERT_TRUE(BackToButtonFace());
    // 450 ms rather than 500 ms leaves room for timer slack.
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_FALSE(window->Timer->isActive());
}

TEST_F(Calculator, QuickClicksDoNotRestartTheFlash)
{
    // The timer as the second click leaves it, before any event runs.
    bool runningAfterClick = false;
    int leftAfterClick = -1;
    // Qt calls slots in the order they were connected, so this lambda runs after any clicked
    // handler that FormCreate connected earlier.
    QObject::connect(window->Calc, &QPushButton::clicked, window.get(), [&] {
        runningAfterClick = window->Timer->isActive();
        leftAfterClick = window->Timer->remainingTime();
    });
    // A second click while the first flash runs, some of its time gone. A
    // test that wakes only after the flash has ended clicks again.
    bool clickedDuringTheFlash = false;
    for (int attempt = 0; attempt < 20 && !clickedDuringTheFlash; ++attempt) {
        ASSERT_TRUE(BackToButtonFace());
        Enter("12", "18");
        // Waits until at least 50 ms of the 500 ms flash has passed. If the flash has already
        // ended, the loop retries, up to 20 attempts.
        ASSERT_TRUE(WaitUntil([&] { return !window->Timer->isActive() || window->Timer->remainingTime() < 450; }));
        if (!window->Timer->isActive())
            continue;
        // No event runs between here and the click's handler, so the flash
        // is still on when the click comes.
        const int left = window->Timer->remainingTime();
        runningAfterClick = false;
        QTest::mouseClick(window->Calc, Qt::LeftButton);
        ASSERT_TRUE(runningAfterClick);
        // Still the first run's time: a restart would have put it back to 500 ms.
        EXPECT_LE(leftAfterClick, left);
        clickedDuringTheFlash = true;
    }
    ASSERT_TRUE(clickedDuringTheFlash);
    EXPECT_TRUE(BackToButtonFace());
}

TEST_F(Calculator, RedFlashStartsWhenTheBoxIsClosed)
{
    QColor colourWhileOpen;
    bool timerWhileOpen = true;
    // OnBox runs while the box is up. Seeing buttonFace and a stopped timer there shows that the
    // red flash starts only after the box is dismissed.
    boxes.OnBox = [&](const MessageBoxRequest&) {
        colourWhileOpen = FieldColour(window->NumT);
        timerWhileOpen = window->Timer->isActive();
    };
    Enter("0", "0");
    EXPECT_EQ(colourWhileOpen, buttonFace);
    EXPECT_FALSE(timerWhileOpen);
    EXPECT_EQ(FieldColour(window->NumT), Red);
    EXPECT_EQ(FieldColour(window->DivT), Red);
    EXPECT_TRUE(BackToButtonFace());
}

TEST_F(Calculator, GcdByRemainders)
{
    // All results are unsigned. Gcd(0, 0) is 0, and 4294967295 = 3 × 1431655765, so its gcd with 3
    // is 3.
    EXPECT_EQ(TLowCommD::Gcd(12, 18), 6u);
    EXPECT_EQ(TLowCommD::Gcd(7, 0), 7u);
    EXPECT_EQ(TLowCommD::Gcd(0, 5), 5u);
    EXPECT_EQ(TLowCommD::Gcd(0, 0), 0u);
    EXPECT_EQ(TLowCommD::Gcd(4294967295u, 3), 3u);
}

// In the running program the menu shows the calculator and its box belongs
// to the main window.
TEST(CalculatorInProgram, MenuShowsItAndTheMainWindowOwnsItsBox)
{
    TempAppDir appDir;
    MessageRecorder boxes;
    KillRecorder kills;
    RunningProgram program;
    ASSERT_NE(LowCommD, nullptr);
    ASSERT_NE(MainWindow, nullptr);
    EXPECT_EQ(kills.Count, 0);
    EXPECT_EQ(LowCommD->windowTitle(), "Fraction calculator");

    MainWindow->MenuItem("CommDenominator")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(LowCommD));
    // setText suffices here because only the box's owner is under test.
    LowCommD->NumT->setText("0");
    LowCommD->DivT->setText("0");
    boxes.Clear();
    QTest::mouseClick(LowCommD->Calc, Qt::LeftButton);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Owner, static_cast<QWidget*>(MainWindow));

    // Closing only hides the calculator; it keeps its texts.
    LowCommD->close();
    EXPECT_FALSE(LowCommD->isVisible());
    EXPECT_EQ(LowCommD->NumT->text(), "0");
}
