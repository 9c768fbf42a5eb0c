// The back-EMF compensation window with real widgets: typing and the
// up-down arrows, motor types, Calc with its chart, the saved picture, and
// Write against the simulated drive.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <QAbstractItemView>
#include <QStyle>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "app/Globals.h"
#include "app/MainWindow.h"
#include "link/LinkProtocol.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "pages/PageTestSupport.h"
#include "sim/DriveSim.h"
#include "support/TestSupport.h"
#include "tools/BEMFcompensationWindow.h"

using namespace LinkProtocol;

namespace {
const QColor Blue(0, 0, 255);
const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);
const QColor Silver(192, 192, 192);

// Fixture for the window tests: it sets the language and the connection flag, and it owns a
// temporary application folder, a recorder of message boxes and a recorder of program kills. Each
// test reads its settings files from that folder and sees every box its window raises, without a
// real dialog.
class BEMFwindow : public testing::Test {
protected:
    void SetUp() override
    {
        // English is needed because the box texts, labels and titles below are compared word for
        // word.
        LanguagePack = "English";
        // Tests that connect change this global flag, so it is cleared before and after each one
        // and no test starts with another test's connection.
        Connected = false;
    }
    void TearDown() override { Connected = false; }

    // A new window; `beforeCreate` runs between construction and creation.
    std::unique_ptr<TWindowBEMF> Open(const std::function<void(TWindowBEMF&)>& beforeCreate = {})
    {
        // `beforeCreate` runs before FormCreate because FormCreate fills the inputs, so settings
        // such as DecimalPointIsDot must be in place first to affect those texts.
        auto window = std::make_unique<TWindowBEMF>();
        if (beforeCreate)
            beforeCreate(*window);
        window->FormCreate();
        window->ShowForm();
        // This is an EXPECT, not an ASSERT, so a window that never appears marks the test failed
        // but still returns the window to the caller.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // Replaces the edit's whole text by typing `keys`, as a user does.
    static void Type(QLineEdit* edit, const QString& keys)
    {
        // Ctrl+A then Backspace empties the edit, so keyClicks starts from nothing and each key
        // goes through the edit's own filtering. That is why typing "1.2.3" can end as "1.23".
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, keys);
    }

    // Puts the text on the system clipboard, overwriting what was there, and replaces the
    // selection with Ctrl+V. The whole string arrives as one change instead of key by key.
    static void Paste(QLineEdit* edit, const QString& text)
    {
        QApplication::clipboard()->setText(text);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }

    // Texts are collected in register id order from 0 to BEMFregisterCount-1, so a list index
    // equals a BEMFreg::Id and results[BEMFreg::KVAL_ACC] picks that register.
    static QStringList Results(const TWindowBEMF& window)
    {
        QStringList texts;
        for (int i = 0; i < BEMFregisterCount; ++i)
            texts << window.ResultEdit(static_cast<BEMFreg::Id>(i))->text();
        return texts;
    }

    // Pixels of `colour` in the rectangle.
    static int CountColour(const QImage& image, const QRect& area, const QColor& colour)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) == colour)
                    ++count;
        return count;
    }

    TempAppDir appDir;
    MessageRecorder boxes;
    KillRecorder kills;
};

// The write exchanges of the simulated drive's transcript.
std::vector<std::vector<uint8_t>> WritesReceived(DriveSim& sim)
{
    // Keeps only CmdWriteObject exchanges, in transcript order, with the bytes the drive received.
    // Polling reads and other commands are dropped.
    std::vector<std::vector<uint8_t>> writes;
    for (const SimExchange& exchange : sim.Transcript())
        if (exchange.Command == CmdWriteObject)
            writes.push_back(exchange.Received());
    return writes;
}

// Builds the bytes a write to object 0x2200 carries: the command, the index low byte first (0x00,
// 0x22), the subindex, Ack, then the value. For example, Write2200(5, {0x83, 0x15}) gives
// {CmdWriteObject, 0x00, 0x22, 5, Ack, 0x83, 0x15}. The value therefore starts at offset 5, which
// the value checks use through begin() + 5.
std::vector<uint8_t> Write2200(uint8_t subIndex, std::vector<uint8_t> value)
{
    std::vector<uint8_t> bytes{CmdWriteObject, 0x00, 0x22, subIndex, Ack};
    bytes.insert(bytes.end(), value.begin(), value.end());
    return bytes;
}

// The writes of the initial inputs' registers, in table order.
const std::vector<std::vector<uint8_t>> InitialWrites{
    Write2200(1, {0x12}), Write2200(2, {0x50}), Write2200(3, {0x50}), Write2200(4, {0x3C}),
    Write2200(5, {0x83, 0x15}), Write2200(6, {0x21}), Write2200(7, {0x5F}), Write2200(8, {0x5F})};
}  // namespace

// Checks the layout, the texts and the state before any Calc. Until a first calculation both Write
// and Save are disabled.
TEST_F(BEMFwindow, LayoutAndFirstMotorType)
{
    auto window = Open();
    EXPECT_EQ(window->size(), QSize(680, 587));
    EXPECT_EQ(window->windowTitle(), "BEMF compensation");
    EXPECT_EQ(window->Image->geometry(), QRect(0, 0, 680, 320));
    EXPECT_EQ(window->RC->geometry(), QRect(16, 219, 68, 21));
    EXPECT_EQ(window->SPD->geometry(), QRect(151, 219, 68, 21));
    EXPECT_EQ(window->InputUpDown(BEMFinput::VS)->geometry(), QRect(66, 36, 16, 19));
    EXPECT_EQ(window->InputUpDown(BEMFinput::SPD)->geometry(), QRect(201, 220, 16, 19));
    EXPECT_EQ(window->InputUpDown(BEMFinput::Ke)->geometry().left(), 98);
    EXPECT_EQ(window->WARNmsg->geometry(), QRect(151, 13, 103, 89));
    EXPECT_EQ(window->MT->geometry().topLeft(), QPoint(16, 195));
    EXPECT_EQ(window->ResultEdit(BEMFreg::ST_SLP)->geometry(), QRect(110, 35, 50, 21));
    EXPECT_EQ(window->ResultEdit(BEMFreg::KVAL_RUN)->geometry(), QRect(16, 173, 50, 21));
    EXPECT_EQ(window->findChild<QLabel*>("Label6")->text(), "VM_INT_SPEED");
    EXPECT_EQ(window->findChild<QLabel*>("v5")->text(), "A r.m.s.  @");
    EXPECT_TRUE(window->ResultEdit(BEMFreg::INT_SPEED)->isReadOnly());
    // Whether it still runs depends on when it last caught up with the
    // connection flag; that it follows the flag is WriteFollowsConnection's.
    EXPECT_EQ(window->Timer->interval(), 100);
    EXPECT_FALSE(window->Write->isEnabled());
    EXPECT_FALSE(window->Save->isEnabled());
    EXPECT_EQ(window->Save->text(), "Save picture...");
    EXPECT_EQ(window->VS->text(), "12,0");  // form texts stand until changed
    EXPECT_EQ(window->HC->text(), "0,500");

    // The shipped motor types; the first fills the three motor inputs.
    ASSERT_EQ(window->MotorTypeCount, 5);
    EXPECT_EQ(window->MT->count(), 5);
    EXPECT_EQ(window->MT->currentIndex(), 0);
    EXPECT_EQ(window->MT->itemText(0), "TSL-42S 1.6 A");
    // The first motor type rewrites the three motor inputs, with a dot because the window's
    // default DecimalPointIsDot gives dots.
    EXPECT_EQ(window->Ke->text(), "0.024");
    EXPECT_EQ(window->IND->text(), "3.2");
    EXPECT_EQ(window->RES->text(), "1.65");
    // An empty recorder shows that reading the shipped motor type file raised no box.
    EXPECT_TRUE(boxes.Boxes.empty());

    // A comma locale writes the same values with a comma.
    auto comma = Open([](TWindowBEMF& w) { w.DecimalPointIsDot = false; });
    // The hook clears DecimalPointIsDot before FormCreate, so the same motor values come out with
    // commas.
    EXPECT_EQ(comma->Ke->text(), "0,024");
    EXPECT_EQ(comma->RES->text(), "1,65");
}

TEST_F(BEMFwindow, TypedTextIsFilteredCutAndClamped)
{
    auto window = Open();
    // `edit` is matched against the InputRule name, `comma` picks the separator, `text` is the
    // edit's expected text and `value` is the expected stored input.
    struct Case {
        const char* edit;
        const char* keys;
        bool comma;
        const char* text;
        double value;
    };
    // Traced examples: "12,5" in dot mode becomes "12.5", because the typed separator is replaced
    // by the active one. "1.2.3" keeps only its first separator, giving "1.23". VS "99" is clamped
    // to "75". "12.345" is cut to "12.3". SPD drops the separator, so "12.5" gives "125", and
    // "20000" is clamped to "16000". "abc" stays as text with a value of 0.
    const Case cases[] = {
        {"VS", "12,5", false, "12.5", 12.5},
        {"VS", "12.5", true, "12,5", 12.5},
        {"HC", "1.2.3", false, "1.23", 1.23},
        {"HC", "1.2.3", true, "1,23", 1.23},
        {"VS", "12.", false, "12.", 12},
        {"VS", "12,", true, "12,", 12},
        {"VS", "99", false, "75", 75},
        {"VS", "12.345", false, "12.3", 12.3},
        {"VS", "1.0", false, "1.0", 1},
        {"IND", "0.05", false, "0.05", 0.05},
        {"VS", "abc", false, "abc", 0},
        {"SPD", "12.5", false, "125", 125},
        {"SPD", "20000", false, "16000", 16000},
        {"Ke", "0.0000123", false, "0.0000123", 0.0000123},
        {"IND", "2000", false, "1000", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.keys);
        // The separator setting is applied per case, before typing, so each case sees its own
        // locale.
        window->DecimalPointIsDot = !c.comma;
        // Finds the input index by its rule name. When no name matches it falls back to 0, so a
        // misspelt edit name shows up as failing expectations on the first input.
        const int i = [&] {
            for (int k = 0; k < BEMFinputCount; ++k)
                if (std::string(InputRule(static_cast<BEMFinput>(k)).name) == c.edit)
                    return k;
            return 0;
        }();
        QLineEdit* edit = window->InputEdit(static_cast<BEMFinput>(i));
        Type(edit, c.keys);
        EXPECT_EQ(edit->text(), c.text);
        EXPECT_DOUBLE_EQ(InputValue(window->BEMFinputs, static_cast<BEMFinput>(i)), c.value);
        // Whatever rewrite happened, the cursor must end after the last character.
        EXPECT_EQ(edit->cursorPosition(), edit->text().size());
    }
    // Dot mode is restored for the paste and separator checks below.
    window->DecimalPointIsDot = true;

    // A leading minus gives 0; a minus inside is dropped.
    Paste(window->VS, "-3");
    EXPECT_EQ(window->VS->text(), "0");
    EXPECT_EQ(window->BEMFinputs.VS, 0);
    Paste(window->VS, "5-2");
    EXPECT_EQ(window->VS->text(), "52");
    // Neither the leading minus nor the inner one raises a box.
    EXPECT_TRUE(boxes.Boxes.empty());

    // Clearing keeps the value.
    Type(window->AC, "2.5");
    Type(window->AC, "");
    EXPECT_EQ(window->AC->text(), "");
    EXPECT_EQ(window->BEMFinputs.AC, 2.5);

    // A lone separator does not convert.
    Type(window->RC, ",");
    // A lone "," cannot be converted, so exactly one warning box is raised.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Input data is incorrect!");
    EXPECT_EQ(boxes.Boxes[0].Caption, "Infornation");
    EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Warning);
    // In dot mode the typed comma shows as ".", and the stored value stays at 0.
    EXPECT_EQ(window->RC->text(), ".");
    EXPECT_EQ(window->BEMFinputs.RC, 0);
}

TEST_F(BEMFwindow, UpDownArrowsStepAndClamp)
{
    auto window = Open();
    // Clicks the Up or Down child button of the input's UpDownButton `times` times with the left
    // mouse button.
    auto click = [&](BEMFinput input, bool up, int times = 1) {
        UpDownButton* upDown = window->InputUpDown(input);
        for (int k = 0; k < times; ++k)
            QTest::mouseClick(up ? upDown->Up : upDown->Down, Qt::LeftButton);
    };
    // VS steps by 0.1: 12.0 becomes 12.1, and the text is rewritten in dot form.
    click(BEMFinput::VS, true);
    EXPECT_EQ(window->VS->text(), "12.1");
    EXPECT_DOUBLE_EQ(window->BEMFinputs.VS, 12.1);
    Type(window->VS, "75");
    // At the maximum of 75, the same limit that typing "99" hits, an up click changes nothing.
    click(BEMFinput::VS, true);
    EXPECT_EQ(window->VS->text(), "75");
    EXPECT_EQ(window->BEMFinputs.VS, 75);

    Type(window->HC, "0");
    // At 0 a down click stays at 0. Three up clicks then give 0.03, so HC steps by 0.01.
    click(BEMFinput::HC, false);
    EXPECT_EQ(window->HC->text(), "0");
    EXPECT_EQ(window->BEMFinputs.HC, 0);
    click(BEMFinput::HC, true, 3);
    EXPECT_EQ(window->HC->text(), "0.03");

    // Two down clicks on SPD end at "998".
    click(BEMFinput::SPD, false, 2);
    EXPECT_EQ(window->SPD->text(), "998");
    // Ke steps by 0.001, so 0.024 becomes 0.025.
    click(BEMFinput::Ke, true);
    EXPECT_EQ(window->Ke->text(), "0.025");
    // Switching the flag after creation affects the next rewrite: IND goes from 3.2 to "3,201".
    window->DecimalPointIsDot = false;
    click(BEMFinput::IND, true);
    EXPECT_EQ(window->IND->text(), "3,201");
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(BEMFwindow, MotorTypesFromTheFile)
{
    // Shows the parse rules this file relies on. Section names are trimmed ("  First  " becomes
    // "First"). Keys work with or without "=". Both "[End]" and "[END]" close a section.
    appDir.Write("settings/StepMotorInfo/StepMotorBEMF.con",
                 "[MotorType:  First  ]\nke = 0.05\nlm = 2\nrm = 1\n[End]\n"
                 "[MotorType: No inductance]\nke 0.07\nrm 3\n[END]\n");
    auto window = Open();
    ASSERT_EQ(window->MT->count(), 2);
    EXPECT_EQ(window->MT->itemText(0), "First");
    EXPECT_EQ(window->Ke->text(), "0.05");
    EXPECT_EQ(window->BEMFinputs.IND, 2);

    // Picked with the keyboard, as a user does.
    window->MT->setFocus();
    // The Down key moves the selection, which runs the change handler that refills the motor
    // inputs.
    QTest::keyClick(window->MT, Qt::Key_Down);
    EXPECT_EQ(window->MT->currentIndex(), 1);
    EXPECT_EQ(window->Ke->text(), "0.07");
    // The second type has no lm line, so the IND edit is emptied while IND keeps 2 from the first
    // type.
    EXPECT_EQ(window->IND->text(), "");  // no lm line: empty, value kept
    EXPECT_EQ(window->BEMFinputs.IND, 2);
    EXPECT_EQ(window->RES->text(), "3");
    EXPECT_EQ(window->BEMFinputs.RES, 3);

    // MTDropDown must widen the list view to at least the widest name plus twice the scrollbar
    // extent. EXPECT_GE allows it to be wider.
    window->MTDropDown();
    EXPECT_GE(window->MT->view()->minimumWidth(),
              window->MT->fontMetrics().horizontalAdvance("No inductance") +
                  2 * window->MT->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

TEST_F(BEMFwindow, MissingOrEmptyMotorTypeFile)
{
    appDir.Remove("settings/StepMotorInfo/StepMotorBEMF.con");
    auto window = Open();
    // A missing motor file gives one warning box naming the full path.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QString::fromStdString(appDir.Path()) +
                                       "settings/StepMotorInfo/StepMotorBEMF.con not found. Please? reinstall application.");
    EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
    EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Warning);
    // No kill was recorded, so the window keeps running without motor types.
    EXPECT_EQ(kills.Count, 0);
    EXPECT_EQ(window->MT->count(), 0);
    // With no type to apply, the inputs keep the texts the form started with, even where their
    // separators differ.
    EXPECT_EQ(window->Ke->text(), "0,02400");
    EXPECT_EQ(window->IND->text(), "3,200");
    EXPECT_EQ(window->RES->text(), "1.650");
    // With nothing selected, the change handler reads no type and leaves the inputs alone.
    window->MTChange();  // nothing selected: nothing read
    EXPECT_EQ(window->Ke->text(), "0,02400");

    boxes.Clear();
    // A file holding only a comment and a section with no end line yields no motor type and no
    // box, and leaves nothing selected (-1).
    appDir.Write("settings/StepMotorInfo/StepMotorBEMF.con", "; no types\n[MotorType: cut short\nke 1\n");
    auto empty = Open();
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_EQ(empty->MT->count(), 0);
    EXPECT_EQ(empty->MT->currentIndex(), -1);
    EXPECT_EQ(empty->Ke->text(), "0,02400");
}

TEST_F(BEMFwindow, CalcShowsTheRegistersTheChartAndTheWarning)
{
    auto window = Open();
    // A Calc on the initial inputs gives register texts in upper-case hex. They are the same
    // values InitialWrites sends: "1583" goes out as the bytes 0x83, 0x15.
    QTest::mouseClick(window->Calc, Qt::LeftButton);
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_EQ(Results(*window), QStringList({"12", "50", "50", "3C", "1583", "21", "5F", "5F"}));
    // All results are blue when no register was clamped.
    for (int i = 0; i < BEMFregisterCount; ++i)
        EXPECT_EQ(window->ResultEdit(static_cast<BEMFreg::Id>(i))->palette().color(QPalette::Text), Blue);
    EXPECT_TRUE(window->Calculated);
    // The first Calc sets Calculated and enables Save. Write still depends on the connection as
    // well.
    EXPECT_TRUE(window->Save->isEnabled());
    EXPECT_EQ(window->WARNmsg->toPlainText(), "WARNING!\nMaximum current @ 1000 Step/s is 0.844 A r.m.s.");
    EXPECT_EQ(window->VS->text(), "12,0");  // nothing raised, no text rewritten

    // The chart has the size of the Image label, and the label shows exactly the chart once both
    // are compared as RGB32.
    ASSERT_TRUE(window->ChartImage);
    const QImage chart = *window->ChartImage;
    ASSERT_EQ(chart.size(), QSize(680, 320));
    EXPECT_EQ(window->Image->pixmap().toImage().convertToFormat(QImage::Format_RGB32), chart);

    // The same grid checks run for the acceleration plot and the deceleration plot.
    for (const PlotArea& plot : {AccPlot, DecPlot}) {
        SCOPED_TRACE(plot.baseline);
        // Dotted silver x axis and 100 % line; nothing at the plot's left edge.
        EXPECT_GT(CountColour(chart, QRect(100, plot.baseline, 50, 1), Silver), 10);
        EXPECT_GT(CountColour(chart, QRect(100, plot.baseline - plot.height, 50, 1), Silver), 10);
        // The column just left of the plot has no silver, while the column 61 pixels inside the
        // plot crosses a vertical grid line.
        EXPECT_EQ(CountColour(chart, QRect(plot.left - 1, plot.baseline - 100, 1, 90), Silver), 0);
        EXPECT_GT(CountColour(chart, QRect(plot.left + 61, plot.baseline - 100, 1, 90), Silver), 20);
        // The first grid line above the axis lies 11 pixels up.
        EXPECT_GT(CountColour(chart, QRect(100, plot.baseline - 11, 50, 1), Silver), 10);
    }
    // Up to about 691 step/s (x 55 + 425) the curves climb in their colours;
    // from there they run red along the top.
    EXPECT_GT(CountColour(chart, QRect(56, 31, 420, 111), Blue), 100);
    // In the acceleration plot, rows 27 to 32 to the right of x 500 hold the red part.
    EXPECT_GT(CountColour(chart, QRect(500, 27, 170, 6), Red), 100);
    // Rows 34 to 141, left of x 476, have no red, so the curve turns red only past that point.
    EXPECT_EQ(CountColour(chart, QRect(56, 34, 420, 108), Red), 0);
    // The deceleration plot repeats the acceleration checks 160 pixels lower, in green.
    EXPECT_GT(CountColour(chart, QRect(56, 191, 420, 111), Green), 100);
    EXPECT_GT(CountColour(chart, QRect(500, 187, 170, 6), Red), 100);
    EXPECT_EQ(CountColour(chart, QRect(56, 194, 420, 108), Red), 0);
    // Fixes one computed point of the acceleration curve and one speed tick, so a change in
    // scaling shows up here.
    EXPECT_EQ(window->AccCurve[100].py, 112);
    EXPECT_EQ(window->SpeedTicks[9], 900);

    // Curves below full voltage: blue and green only, no warning.
    Type(window->AC, "0.5");
    Type(window->DC, "0.5");
    Type(window->SPD, "300");
    QTest::mouseClick(window->Calc, Qt::LeftButton);
    EXPECT_EQ(window->WARNmsg->toPlainText(), "");
    EXPECT_EQ(CountColour(*window->ChartImage, window->ChartImage->rect(), Red), 0);
    EXPECT_GT(CountColour(*window->ChartImage, QRect(56, 31, 614, 111), Blue), 100);
    EXPECT_GT(CountColour(*window->ChartImage, QRect(56, 191, 614, 111), Green), 100);
}

TEST_F(BEMFwindow, CalcRaisesMinimumsAndNamesClampedRegisters)
{
    auto window = Open();
    // VS 5, SPD 100, RES 20 and Ke 0 push several results outside their register ranges.
    Type(window->VS, "5");
    Type(window->SPD, "100");
    Type(window->RES, "20");
    Type(window->Ke, "0");
    bool savedBeforeBox = true;
    // The hook runs while the box is raised and records whether Save was enabled at that moment.
    boxes.OnBox = [&](const MessageBoxRequest&) { savedBeforeBox = window->Save->isEnabled(); };
    QTest::mouseClick(window->Calc, Qt::LeftButton);

    // VS is raised to its minimum of 12, and the edit text is rewritten.
    EXPECT_EQ(window->VS->text(), "12");
    EXPECT_EQ(window->BEMFinputs.VS, 12);
    EXPECT_EQ(window->SPD->text(), "100");  // at its minimum: kept
    // Ke 0 is raised to 0.00001.
    EXPECT_EQ(window->Ke->text(), "0.00001");
    EXPECT_EQ(window->BEMFinputs.Ke, 0.00001);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    // The clamped registers are named in table order, joined by "\r\n", followed by "out of
    // limit!".
    EXPECT_EQ(boxes.Boxes[0].Text, "KVAL_ACC\r\nKVAL_DEC\r\nKVAL_RUN\r\nINT_SPEED\r\nout of limit!");
    EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
    EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Error);
    // Save was still disabled when the box showed, so the box comes before Calc finishes.
    EXPECT_FALSE(savedBeforeBox);
    const QStringList results = Results(*window);
    // Clamped values show their register maximum: KVAL_ACC shows "FF" and INT_SPEED shows "3FFF".
    EXPECT_EQ(results[BEMFreg::KVAL_ACC], "FF");
    EXPECT_EQ(results[BEMFreg::INT_SPEED], "3FFF");
    // A clamped register is red, and a register that was not clamped stays blue.
    EXPECT_EQ(window->ResultEdit(BEMFreg::INT_SPEED)->palette().color(QPalette::Text), Red);
    EXPECT_EQ(window->ResultEdit(BEMFreg::KVAL_HOLD)->palette().color(QPalette::Text), Blue);
    // The calculation goes on after the box.
    EXPECT_TRUE(window->Save->isEnabled());
    EXPECT_TRUE(window->Calculated);
    ASSERT_TRUE(window->ChartImage);

    // A second Calc with the same inputs rewrites no input.
    boxes.Clear();
    // The hook is cleared so the lambda capturing savedBeforeBox no longer runs.
    boxes.OnBox = nullptr;
    const std::vector<double> speeds = {window->AccCurve[0].speed, window->AccCurve[100].speed};
    QTest::mouseClick(window->Calc, Qt::LeftButton);
    // The inputs were already raised, so the second Calc gives the same results and curve.
    // Clamping is not remembered, though, so the box appears again.
    EXPECT_EQ(Results(*window), results);
    EXPECT_EQ(window->AccCurve[100].speed, speeds[1]);
    EXPECT_EQ(boxes.Boxes.size(), 1u);
}

TEST_F(BEMFwindow, SavePictureNamesAndFormat)
{
    auto window = Open();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString chosen;
    // The dialog is replaced by a lambda returning `chosen`, so no real file dialog opens. An
    // empty string stands for Cancel.
    window->SavePictureDialog = [&] { return chosen; };
    QTest::mouseClick(window->Calc, Qt::LeftButton);
    ASSERT_TRUE(window->Save->isEnabled());

    struct Case {
        const char* chosen;
        const char* written;
    };
    // ".bmp" is added unless the name already ends in it in any letter case. "picture.png" becomes
    // "picture.png.bmp", and a dot in a folder name does not count as an extension.
    const Case cases[] = {{"curves", "curves.bmp"}, {"Upper.BMP", "Upper.BMP"}, {"picture.png", "picture.png.bmp"},
                          {"dotted.dir/plain", "dotted.dir/plain.bmp"}};
    QDir(folder.path()).mkdir("dotted.dir");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        chosen = folder.filePath(c.chosen);
        window->SaveClick();
        const QString written = folder.filePath(c.written);
        ASSERT_TRUE(QFile::exists(written));
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Checks the standard BMP header: the "BM" signature, the width at byte 18, the height at
        // byte 22 and 24 bits per pixel at byte 28. Pixel data follows the 54 header bytes.
        ASSERT_GT(bytes.size(), 54);
        EXPECT_EQ(bytes.left(2), "BM");
        auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
        EXPECT_EQ(u32(18), 680u);
        EXPECT_EQ(u32(22), 320u);
        EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 24);
        const QImage loaded(written, "BMP");
        // Reading the file back gives the chart exactly, so nothing is lost in saving.
        EXPECT_EQ(loaded.convertToFormat(QImage::Format_RGB32), *window->ChartImage);
    }
    EXPECT_TRUE(boxes.Boxes.empty());

    // Through the chart's own popup menu; an existing file is replaced.
    chosen = folder.filePath("curves");
    // Cutting the old file to 10 bytes means only a new write can bring it back above 54 bytes.
    QFile::resize(folder.filePath("curves.bmp"), 10);
    // Emitting the signal directly opens the chart's popup menu. The click then lands on the
    // centre of the Save action's entry.
    window->Image->customContextMenuRequested(QPoint(20, 20));
    ASSERT_TRUE(WaitUntil([&] { return window->PopupMenu->isVisible(); }));
    QTest::mouseClick(window->PopupMenu, Qt::LeftButton, {}, window->PopupMenu->actionGeometry(window->Save).center());
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(folder.filePath("curves.bmp")).size() > 54; }));

    // Cancelled: nothing; unwritable: the full name in the message.
    chosen.clear();
    window->SaveClick();
    EXPECT_TRUE(boxes.Boxes.empty());
    // The folder does not exist, so saving fails, and the error names the file with ".bmp" already
    // added.
    chosen = folder.filePath("missing/picture");
    window->SaveClick();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Can not save file " + folder.filePath("missing/picture.bmp"));
    EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
    EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Error);
}

TEST_F(BEMFwindow, WriteFollowsConnectionAfterTheFirstCalc)
{
    auto window = Open();
    MarkConnected();
    // 250 ms lets the 100 ms timer run more than once, but Write stays disabled because there has
    // been no Calc yet.
    ProcessEventsFor(250);
    EXPECT_FALSE(window->Write->isEnabled());  // no Calc yet
    QTest::mouseClick(window->Calc, Qt::LeftButton);
    // Once Calc has run, Write follows the connection flag within a few timer periods in both
    // directions.
    EXPECT_TRUE(WaitUntil([&] { return window->Write->isEnabled(); }, 2000));
    MarkDisconnected();
    EXPECT_TRUE(WaitUntil([&] { return !window->Write->isEnabled(); }, 2000));
    MarkConnected();
    EXPECT_TRUE(WaitUntil([&] { return window->Write->isEnabled(); }, 2000));
    // The connection is left marked as disconnected for the fixture's TearDown.
    MarkDisconnected();
}

// A window after Calc, with the simulated drive connected.
class BEMFwrite : public BEMFwindow {
protected:
    // Each Write test starts with a running simulated drive, a live link and a calculated window
    // whose Write is enabled. A failed ASSERT here ends SetUp and the test body is skipped.
    void SetUp() override
    {
        BEMFwindow::SetUp();
        ASSERT_TRUE(drive.Started());
        link = std::make_unique<DriveConnection>();
        ASSERT_TRUE(link->Connected());
        window = Open();
        QTest::mouseClick(window->Calc, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return window->Write->isEnabled(); }));
    }
    void TearDown() override
    {
        // The link is dropped before the base TearDown clears the flag. The window and the drive
        // are destroyed afterwards, in reverse order of declaration.
        link.reset();
        BEMFwindow::TearDown();
    }

    SimulatedDrive drive;
    std::unique_ptr<DriveConnection> link;
    std::unique_ptr<TWindowBEMF> window;
};

TEST_F(BEMFwrite, WriteFailuresBeforeAnyExchange)
{
    // Waiting for the exchanges already under way lets exchangesBefore stay fixed for the final
    // check.
    ASSERT_TRUE(drive.Sim().WaitForFinished(drive.Sim().Transcript().size(), 5000));
    const size_t exchangesBefore = drive.Sim().Transcript().size();
    const std::string file = "settings/BEMFcompensationDevice.cfg";
    const std::string shipped = appDir.Read(file);

    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString message;
    };
    // Three ways the device file fails before any exchange: no file, no section for the connected
    // device (a lower-case spelling is not found), and a section with no [End] line.
    const Case cases[] = {
        {"no file", [&] { appDir.Remove(file); },
         QString::fromStdString(appDir.File(file)) + " not found. Writing can not be continued."},
        {"lower-case IDs", [&] { appDir.Write(file, "[VID/PID=1a2b/00c4]\nKVAL_HOLD 2200.01\n[End]\n"); },
         "Configuration for the connected device can not be found. Writing is not possible."},
        {"no end line", [&] { appDir.Write(file, "[VID/PID=1A2B/00C4]\nKVAL_HOLD 2200.01\n"); },
         "Configuration for the connected device has no [End] line. Writing is not possible."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        boxes.Clear();
        QTest::mouseClick(window->Write, Qt::LeftButton);
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Text, c.message);
        EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
        EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Error);
        // The shipped file is put back after each case, so the cases do not depend on each other.
        appDir.Write(file, shipped);
    }

    // Unplugged after the timer's last look: the file is read, nothing else.
    boxes.Clear();
    // The flag is cleared directly, before the timer can disable Write. WriteClick then reads the
    // file but raises no box and sends nothing within 100 ms.
    Connected = false;
    window->WriteClick();
    EXPECT_TRUE(boxes.Boxes.empty());
    ProcessEventsFor(100);
    EXPECT_EQ(drive.Sim().Transcript().size(), exchangesBefore);
}

TEST_F(BEMFwrite, MissingRegistersAreSkippedAndFailuresReported)
{
    // The file has no KVAL_ACC or FN_SLP_DEC line, and INT_SPEED's address is written differently.
    appDir.Write("settings/BEMFcompensationDevice.cfg",
                 "[VID/PID=1A2B/00C4]\nKVAL_HOLD 2200.01\nKVAL_DEC 2200.03\nKVAL_RUN 2200.04\n"
                 "INT_SPEED  22005.05\nST_SLP 2200.06\nFN_SLP_ACC 2200.07\n[end]\n");
    // The simulated drive rejects writes to subindex 6, so ST_SLP fails.
    drive.Sim().SetWrongSize(0x2200, 6, 2);
    drive.Sim().ClearTranscript();
    bool pollingWhileFailBox = true;
    // Records whether polling was enabled while a fail box was shown.
    boxes.OnBox = [&](const MessageBoxRequest& box) {
        if (box.Text.endsWith("write fail"))
            pollingWhileFailBox = PollingEnabled;
    };
    QTest::mouseClick(window->Write, Qt::LeftButton);

    // INT_SPEED's line has two blanks: index 0x220 is no object of the drive.
    EXPECT_EQ(boxes.Texts(), QStringList({"INT_SPEED write fail", "ST_SLP write fail",
                                          "KVAL_ACC\r\nFN_SLP_DEC\r\nnot in the device configuration, not written."}));
    // Fail boxes come in table order, each with its own box, followed by one warning that lists
    // every register missing from the file.
    EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
    EXPECT_EQ(boxes.Boxes[2].Caption, "Warning");
    EXPECT_EQ(boxes.Boxes[2].Icon, MessageIcon::Warning);
    // Polling stays suspended while fail boxes show and is enabled again once Write ends.
    EXPECT_FALSE(pollingWhileFailBox);
    EXPECT_TRUE(PollingEnabled);
    ASSERT_TRUE(WaitUntil([&] { return WritesReceived(drive.Sim()).size() >= 4; }));
    for (const std::vector<uint8_t>& write : WritesReceived(drive.Sim()))
        EXPECT_FALSE(write.size() >= 3 && write[1] == 0 && write[2] == 0) << "a write to object 0x0000";
    // Registers listed in the file get their values; FN_SLP_DEC's subindex 8 is never written.
    EXPECT_EQ(drive.Sim().Value(0x2200, 1), std::vector<uint8_t>{0x12});
    EXPECT_EQ(drive.Sim().Value(0x2200, 7), std::vector<uint8_t>{0x5F});
    EXPECT_NE(drive.Sim().Value(0x2200, 8), std::vector<uint8_t>{0x5F});
}

// In the running program, with a page polled against the simulated drive:
// Calc, then Write puts the eight values into the drive's 0x2200 record,
// and no polling read comes between them. The page is read every 100 ms
// and the drive answers slowly, so the writes span several periods: a
// polling thread left running would read in between.
TEST(BEMFinProgram, WriteSendsTheEightRegistersWhilePollingIsSuspended)
{
    TempAppDir appDir;
    MessageRecorder boxes;
    KillRecorder kills;
    SimulatedDrive drive;
    ASSERT_TRUE(drive.Started());
    RunningProgram program;
    DriveConnection link;
    ASSERT_TRUE(link.Connected());
    ASSERT_TRUE(WindowBEMF && MainWindow);

    // Shows the first parameter page and selects 100 ms polling, so reads keep coming while the
    // window writes.
    ParameterPage* page = PageAtOrder(1);
    page->ShowForm();
    Item(page, "ms100")->trigger();
    ASSERT_EQ(RefreshPeriod, 100);
    drive.Sim().ClearTranscript();
    // Waits until the transcript shows polling is under way before opening the window.
    ASSERT_TRUE(WaitUntil([&] { return drive.Sim().Transcript().size() > 3; }, 10000)) << "no polling";

    // The window is opened through the main menu action named "BEMF".
    QAction* menuItem = MainWindow->findChild<QAction*>("BEMF");
    ASSERT_TRUE(menuItem);
    menuItem->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WindowBEMF));
    QTest::mouseClick(WindowBEMF->Calc, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return WindowBEMF->Write->isEnabled(); }));

    drive.Sim().ClearTranscript();
    drive.Sim().SetAnswerDelay(15);  // three answers a write: some 360 ms for the eight
    bool pollingAtTheBox = false;
    size_t exchangesAtBox = 0;
    // Records the polling flag and the transcript length at the moment the success box is raised.
    boxes.OnBox = [&](const MessageBoxRequest&) {
        pollingAtTheBox = PollingEnabled;
        exchangesAtBox = drive.Sim().Transcript().size();
    };
    // The click returns only after Write has finished and raised its box, so the answer delay can
    // be reset straight after it.
    QTest::mouseClick(WindowBEMF->Write, Qt::LeftButton);
    drive.Sim().SetAnswerDelay(0);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "     Success!     ");
    EXPECT_EQ(boxes.Boxes[0].Caption, "Information");
    EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Information);
    // The success box belongs to the main window.
    EXPECT_EQ(boxes.Boxes[0].Owner, MainWindow);
    EXPECT_TRUE(pollingAtTheBox);  // the success box comes after the hand-back

    // The exchanges up to the box: the eight writes in table order, one
    // right after the other, whatever polling read before them or, handed
    // back before the box, after them.
    const std::vector<SimExchange> transcript = drive.Sim().Transcript();
    ASSERT_LE(exchangesAtBox, transcript.size());
    std::vector<std::vector<uint8_t>> writes;
    // `first` starts at exchangesAtBox to mean no write found. With no writes the gap check does
    // not run, and the write comparison fails instead.
    size_t first = exchangesAtBox;
    size_t last = 0;
    for (size_t k = 0; k < exchangesAtBox; ++k) {
        if (transcript[k].Command == CmdWriteObject) {
            first = std::min(first, k);
            last = k;
            writes.push_back(transcript[k].Received());
        }
    }
    EXPECT_EQ(writes, InitialWrites);
    // Every exchange from the first write to the last must itself be a write.
    for (size_t k = first; k <= last && k < exchangesAtBox; ++k)
        EXPECT_EQ(transcript[k].Command, CmdWriteObject) << "a polling read between the writes, exchange " << k;
    // Each subindex from 1 to 8 holds the value bytes that follow the five leading bytes of its
    // InitialWrites entry.
    for (uint8_t sub = 1; sub <= 8; ++sub)
        EXPECT_EQ(drive.Sim().Value(0x2200, sub), std::vector<uint8_t>(InitialWrites[sub - 1].begin() + 5,
                                                                       InitialWrites[sub - 1].end()));
    // Polling goes on afterwards.
    ASSERT_TRUE(WaitUntil([&] { return drive.Sim().Transcript().size() > exchangesAtBox + 2; }, 10000));
    EXPECT_EQ(kills.Count, 0);
}

// The shipped device register file's section of the stepper drive (product
// 0x0110): its eight registers go to that drive.
TEST_F(BEMFwindow, TheStepperDriveGetsItsEightRegisters)
{
    SimulatedDrive stepper("vsim0", "TSL0000000000002", 0x0110);
    ASSERT_TRUE(stepper.Started());
    DriveConnection link;
    ASSERT_TRUE(link.Connected());
    // The product id is set by hand before Open, so Write uses the file section for this drive.
    ConnectedDevice.ProductId = 0x0110;
    auto window = Open();
    QTest::mouseClick(window->Calc, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return window->Write->isEnabled(); }));
    stepper.Sim().ClearTranscript();

    QTest::mouseClick(window->Write, Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), QStringList{"     Success!     "});
    EXPECT_EQ(WritesReceived(stepper.Sim()), InitialWrites);
    for (uint8_t sub = 1; sub <= 8; ++sub)
        EXPECT_EQ(stepper.Sim().Value(0x2200, sub), std::vector<uint8_t>(InitialWrites[sub - 1].begin() + 5,
                                                                         InitialWrites[sub - 1].end()));
}

TEST_F(BEMFwrite, ASilentDriveGivesEightFailuresInTableOrderAndNoSuccess)
{
    // The receive timeout is lowered to 200 ms so eight unanswered writes finish quickly. It is
    // restored right after the click so later tests keep the usual timeout.
    const int timeout = Link.ReceiveTimeout();
    Link.SetReceiveTimeout(200);
    // From now on the drive answers nothing, so every write times out.
    drive.Sim().SetSilentAfter(0);
    QTest::mouseClick(window->Write, Qt::LeftButton);
    Link.SetReceiveTimeout(timeout);
    QStringList expected;
    // One fail box per register in BEMFregisterNames order, with no success box after them, and
    // polling enabled again.
    for (const char* name : BEMFregisterNames)
        expected << QString(name) + " write fail";
    EXPECT_EQ(boxes.Texts(), expected);
    EXPECT_TRUE(PollingEnabled);
}
