// What the core needs of the later subsystems' windows: their language
// files and captions in both languages, the serial number field and Save
// button, and the dictionary browser's add requests.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "app/Globals.h"
#include "app/WinMain.h"
#include "app/Windows.h"
#include "link/Polling.h"
#include "pages/PageRows.h"
#include "pages/ParameterPage.h"
#include "pages/AddRequest.h"
#include "support/TestSupport.h"
#include "tools/BEMFcompensationWindow.h"
#include "tools/DictionaryViewWindow.h"
#include "tools/EditSNWindow.h"
#include "tools/ODpreviewWindow.h"
#include "tools/ODupdateWindow.h"

namespace {
class ToolWindows : public testing::Test {
protected:
    // Every test starts in English because CaptionsInBothLanguages leaves the global LanguagePack
    // at "Deutsch".
    void SetUp() override { LanguagePack = "English"; }
    void TearDown() override
    {
        // Marks raised in AddRequest outlive the test that raised them, so every mark is lowered
        // here.
        for (bool& mark : AddRequest)
            mark = false;
    }

    template <typename Window>
    std::unique_ptr<Window> Create()
    {
        // FormCreate is where a window reads its language file, so a window from Create already
        // has its captions.
        auto window = std::make_unique<Window>();
        window->FormCreate();
        return window;
    }

    TempAppDir appDir;
    MessageRecorder boxes;
    KillRecorder kills;
};

// One window whose language file is removed: the file's path and a factory that does not call
// FormCreate.
struct LanguageCase {
    const char* file;
    std::function<std::unique_ptr<TForm>()> create;
};
}  // namespace

TEST_F(ToolWindows, EachLanguageFileThatCannotBeReadEndsTheProgram)
{
    const LanguageCase cases[] = {
        {"settings/ODcontentsConfig.cfg", [] { return std::make_unique<TWindowDictionaryView>(); }},
        {"settings/SNViewConfig.cfg", [] { return std::make_unique<TWindowEditSN>(); }},
        {"settings/ODupdateConfig.cfg", [] { return std::make_unique<TWindowODupdate>(); }},
        {"settings/BEMFcompensationConfig.cfg", [] { return std::make_unique<TWindowBEMF>(); }},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.file);
        // The text is saved before the file is removed and written back at the end of each pass,
        // so the other windows' cases still find their own files.
        const std::string text = appDir.Read(c.file);
        ASSERT_FALSE(text.empty());
        appDir.Remove(c.file);
        boxes.Clear();
        kills.Count = 0;
        std::unique_ptr<TForm> window = c.create();
        window->FormCreate();
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        // The expected message is appDir's full path for the file plus " not found. Application
        // will be closed.", in a box captioned "Error".
        EXPECT_EQ(boxes.Boxes[0].Text, QString::fromStdString(appDir.File(c.file)) + " not found. Application will be closed.");
        EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
        EXPECT_EQ(kills.Count, 1);
        appDir.Write(c.file, text);
    }
}

TEST_F(ToolWindows, CaptionsInBothLanguages)
{
    auto view = Create<TWindowDictionaryView>();
    auto sn = Create<TWindowEditSN>();
    auto update = Create<TWindowODupdate>();
    auto bemf = Create<TWindowBEMF>();
    auto preview = Create<TWindowODpreview>();

    EXPECT_EQ(view->windowTitle(), "Object dictionary");
    EXPECT_EQ(sn->windowTitle(), "Serial number");
    EXPECT_EQ(sn->CurrentSN->title(), "Current serial number");
    EXPECT_EQ(sn->SaveButton->text(), "Write to drive");
    EXPECT_EQ(update->windowTitle(), "Object dictionary download");
    EXPECT_EQ(update->LoadODButton->text(), "Download");
    EXPECT_EQ(update->LoadCaption, "Download");
    EXPECT_EQ(update->StopCaption, "Stop");
    EXPECT_EQ(bemf->windowTitle(), "BEMF compensation");
    EXPECT_EQ(bemf->CalcResult->title(), "Register values");
    EXPECT_EQ(bemf->Calc->text(), "Calculate");  // the later Calc line wins over CalcResult's
    EXPECT_EQ(preview->windowTitle(), "EDS-file preview");
    EXPECT_EQ(preview->ODpreviewGrid->horizontalHeaderItem(7)->text(), "Flags");

    // LoadLanguage re-reads captions in the existing windows; the preview window is not reloaded.
    LanguagePack = "Deutsch";
    for (TForm* window : std::initializer_list<TForm*>{view.get(), sn.get(), update.get(), bemf.get()})
        window->LoadLanguage();
    EXPECT_EQ(view->windowTitle(), "Objektverzeichnis");
    EXPECT_EQ(sn->windowTitle(), "Seriennummer");
    EXPECT_EQ(sn->NewNumber->text(), "Nummer:");
    EXPECT_EQ(update->Titel->title(), "Objektverzeichnis des Antriebs");
    EXPECT_EQ(update->StopCaption, "Abbrechen");
    EXPECT_EQ(bemf->windowTitle(), "BEMF compensation");  // not translated
    EXPECT_EQ(bemf->__IND->text(), "Induktivität");
    EXPECT_EQ(bemf->Calc->text(), "Berechnen");
    EXPECT_EQ(kills.Count, 0);
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(ToolWindows, SerialNumberFieldIsReadOnlyAndSaveStartsDisabled)
{
    auto sn = Create<TWindowEditSN>();
    EXPECT_EQ(sn->size(), QSize(453, 210));
    // The field is read-only, which is why keys typed below leave it empty.
    EXPECT_TRUE(sn->CurrentSNEdit->isReadOnly());
    EXPECT_TRUE(sn->CurrentSNEdit->text().isEmpty());
    EXPECT_FALSE(sn->SaveButton->isEnabled());

    sn->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sn.get()));
    sn->CurrentSNEdit->setFocus();
    QTest::keyClicks(sn->CurrentSNEdit, "typed");
    EXPECT_TRUE(sn->CurrentSNEdit->text().isEmpty());
    // setText still works on a read-only field; it is the route by which the core fills in the
    // drive's number.
    sn->CurrentSNEdit->setText("0010020DC1A00641");
    EXPECT_EQ(sn->CurrentSNEdit->text(), "0010020DC1A00641");
}

TEST_F(ToolWindows, DoubleClickLowersEveryRaisedMarkAndClosingDropsThemAll)
{
    auto view = Create<TWindowDictionaryView>();
    EXPECT_EQ(view->size(), QSize(551, 343));
    EXPECT_EQ(view->DiscriptionMemo->toPlainText(), "Object Descriptor");

    // Called directly with an empty grid; with no mark raised it changes nothing.
    view->ContentsGridDblClick();  // no mark raised: nothing happens
    for (bool mark : AddRequest)
        EXPECT_FALSE(mark);

    // Three marks raised at once; a single double click must lower every one of them.
    AddRequest[0] = AddRequest[16] = AddRequest[29] = true;
    view->ContentsGridDblClick();
    for (bool mark : AddRequest)
        EXPECT_FALSE(mark);

    // The browser is shown and exposed first, so the close below acts on a visible window.
    view->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    AddRequest[3] = AddRequest[27] = true;
    // Closing the browser lowers the marks raised while it was open, here marks 3 and 27.
    view->close();
    EXPECT_FALSE(view->isVisible());
    for (bool mark : AddRequest)
        EXPECT_FALSE(mark);
}

// In the running program: two pages ask for an object, one double click on
// the browser's row gives each of them that object as one new row.
TEST(DictionaryBrowserInProgram, ADoubleClickGivesTheObjectToEveryPageThatAsked)
{
    // This test has no fixture, so it makes its own directory and recorders; they are declared
    // before RunningProgram, so the program starts with them in place and ends before they go.
    TempAppDir appDir;
    MessageRecorder boxes;
    KillRecorder kills;
    RunningProgram program;
    ASSERT_EQ(kills.Count, 0);
    // Pages 3 and 17 are the two that ask; page 5 asks nothing, and its row count is kept to show
    // it is left alone.
    ParameterPage* third = PageAtOrder(3);
    ParameterPage* seventeenth = PageAtOrder(17);
    ASSERT_TRUE(third && seventeenth && WindowDictionaryView);
    const int rowsBefore = PageAtOrder(5)->Rows().RowCount();

    // Each click raises that page's request; the wait below shows that the clicks also open the
    // browser.
    third->AddPopupButtonClick();
    seventeenth->AddPopupButtonClick();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WindowDictionaryView));

    // The listing a connection would make.
    QTableWidget* grid = WindowDictionaryView->ContentsGrid;
    // The grid is filled by hand in three columns, which are checked on the pages as index and
    // sub-index; row 1 holds object 6041, sub-index 00.
    grid->setRowCount(2);
    const char* rows[2][3] = {{"1", "1000", "00"}, {"2", "6041", "00"}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            grid->setItem(row, column, new QTableWidgetItem(rows[row][column]));
    // The grid is enabled, because Qt sends no mouse events to a disabled widget.
    grid->setEnabled(true);
    // The page's name column takes "Statusword" from the ParameterName line of this description.
    WindowDictionaryView->DiscriptionMemo->setPlainText(
        "ParameterName=Statusword\nObjectType=0x7 (VAR)\nDataType=0x0006 (UNSIGNED16)\nAccessType=ro");

    // The middle of row 1's index cell, where the "6041" item sits.
    const QRect cell = grid->visualRect(grid->model()->index(1, 1));
    // A single click first makes row 1 the current row, then the double click picks it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());

    for (ParameterPage* page : {third, seventeenth}) {
        SCOPED_TRACE(page->objectName().toStdString());
        PageRows& pageRows = page->Rows();
        // The new object lands at row 1 of each asking page.
        ASSERT_EQ(pageRows.RowCount(), 2);
        EXPECT_EQ(pageRows.Cell(ColIndex, 1), "6041");
        EXPECT_EQ(pageRows.Cell(ColSub, 1), "00");
        EXPECT_EQ(pageRows.Cell(ColName, 1), "Statusword");
    }
    // Once the object is handed out, every page's request is lowered.
    for (bool mark : AddRequest)
        EXPECT_FALSE(mark);
    // Page 5 raised no mark, so its row count is unchanged.
    EXPECT_EQ(PageAtOrder(5)->Rows().RowCount(), rowsBefore);
    EXPECT_TRUE(WindowDictionaryView->isVisible());  // stays open for further picks

    // A second double click with no mark raised changes no page.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // All marks are down, so the second double click adds no row and page 3 keeps its 2 rows.
    EXPECT_EQ(third->Rows().RowCount(), 2);
}
