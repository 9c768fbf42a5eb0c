// The parameter page template as the program runs it: the thirty pages of
// the descriptor table, loading from object lists and the EDS file, adding,
// deleting, radix and refresh period, and the reaction to connections.
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "app/MainWindow.h"
#include "pages/AddRequest.h"
#include "pages/EditValWindow.h"
#include "pages/PageFixtures.h"
#include "pages/EditValWindow.h"
#include "pages/PageTestSupport.h"
#include "tools/BEMFcompensationWindow.h"
#include "tools/DictionaryViewWindow.h"

namespace {

std::string Fixture(const char* name) { return PageFixture(name); }

// The load-error text by the naming pattern: a blank before every capital
// that follows a small letter, then " error: ...".
std::string PatternErrorText(std::string_view name)
{
    std::string spaced;
    for (size_t i = 0; i < name.size(); ++i) {
        if (i > 0 && std::isupper(static_cast<unsigned char>(name[i])) &&
            std::islower(static_cast<unsigned char>(name[i - 1])))
            spaced += ' ';
        spaced += name[i];
    }
    return spaced + " error: can not found cfg-file. Try again.";
}

class Pages : public testing::Test {
protected:
    TempAppDir dir;
    MessageRecorder boxes;
    KillRecorder kills;
    std::unique_ptr<ProgramFixture> program;

    void Start() { program = std::make_unique<ProgramFixture>(); }
    void TearDown() override { program.reset(); }

    // The driver configuration page over the fixture list and EDS file.
    ParameterPage* LoadFixturePage()
    {
        dir.Write("dictionary/1A2B00C4/CfgDriver.ol", Fixture("Page.ol"));
        dir.Write("dictionary/1A2B00C4.eds", Fixture("Page.eds"));
        Start();
        ParameterPage* page = Page("WindowCfgDriver");
        MarkConnected();
        EXPECT_TRUE(WaitUntil([page] { return page->State() == PageState::Loaded; }, 5000));
        return page;
    }
};

} // namespace

TEST_F(Pages, EveryRowOfTheTableMakesItsPage)
{
    Start();
    for (const PageDescriptor& row : PageTable) {
        SCOPED_TRACE(std::string(row.FormName));
        ParameterPage* page = PageAtOrder(row.PageOrder);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->objectName().toStdString(), row.FormName);
        EXPECT_EQ(page->ClassName().toStdString(), row.ClassName);
        EXPECT_EQ(PollTargets[row.PageOrder - 1].load(), &page->Target());
        EXPECT_EQ(page->Target().PageCode, row.PageCode);
        if (row.PageCode != 0) {
            EXPECT_EQ(PageOfCode(row.PageCode), page);
        }
        EXPECT_EQ(page->Timer()->interval(), row.TimerIntervalMs);
        EXPECT_EQ(page->size(), QSize(row.ClientWidth, row.ClientHeight));
        if (row.PageOrder != 2) { // the inputs/outputs page departs from the naming pattern
            EXPECT_EQ(row.LanguageFile,
                      "settings/" + std::string(row.UnitName.substr(0, row.UnitName.size() - 6)) + "Config.cfg");
        }
        if (row.PageOrder != 2 && row.PageOrder != 16) {
            EXPECT_EQ(row.LoadErrorText, PatternErrorText(row.ObjectListName));
        }
        EXPECT_EQ(row.Variant == PageVariant::InlineEdit, row.PageOrder >= 28);
        EXPECT_EQ(row.MenuItem.empty(), row.PageOrder >= 28);
        if (!row.MenuItem.empty()) {
            EXPECT_NE(MainWindow->MenuItem(QString::fromUtf8(row.MenuItem.data(), row.MenuItem.size())), nullptr);
        }

        // Caption from its language file; the popup menu's items in order.
        EXPECT_FALSE(page->windowTitle().isEmpty());
        EXPECT_NE(page->windowTitle().toStdString(), row.FormName);
        QStringList names;
        for (QAction* action : page->PopupMenu()->actions())
            names << action->objectName();
        QStringList expected{"AddPopupButton", "DeletePopupButton", "N1", "HEX", "DEC", "N2", "TimeOut"};
        if (!row.HasN2Separator)
            expected.removeAll("N2");
        EXPECT_EQ(names, expected);
        EXPECT_EQ(Item(page, "AddPopupButton")->text(), "Add object...");
        EXPECT_EQ(Item(page, "TimeOut")->text(), "Refresh period");
        EXPECT_TRUE(Item(page, "DEC")->isChecked());
        EXPECT_FALSE(Item(page, "HEX")->isChecked());
        EXPECT_EQ(Item(page, "ms100")->text(), "100ms");

        // A new page: nine headers, one empty row, a disabled grid.
        EXPECT_EQ(page->Model()->headerData(0, Qt::Horizontal).toString(), QString(QChar(0x2116)));
        EXPECT_EQ(page->Model()->headerData(ColMax, Qt::Horizontal).toString(), "Max");
        EXPECT_EQ(page->Rows().RowCount(), 2);
        EXPECT_FALSE(page->Grid()->isEnabled());
        EXPECT_EQ(page->Grid()->columnWidth(ColName), 174);
        EXPECT_TRUE(page->Grid()->font().bold());
    }
    EXPECT_EQ(Page("InputOutputWindow")->windowTitle(), "Inputs and outputs");
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(Pages, CaptionsFollowTheLanguage)
{
    Start();
    LanguagePack = "Deutsch";
    ParameterPage* page = Page("WindowError");
    page->LoadLanguage();
    EXPECT_EQ(page->windowTitle(), "Fehler");
    EXPECT_EQ(Item(page, "DeletePopupButton")->text(), "Objekt entfernen");
    EXPECT_EQ(Item(page, "TimeOut")->text(), "Aktualisierungsintervall");
}

TEST_F(Pages, ALoadFillsRowsFromTheListAndTheEdsFile)
{
    ParameterPage* page = LoadFixturePage();
    const PageRows& rows = page->Rows();
    ASSERT_EQ(rows.RowCount(), 5);
    EXPECT_TRUE(page->Grid()->isEnabled());
    const GridRow speed = rows.Row(1);
    EXPECT_EQ(speed, (GridRow{"1", "6041", "00", "Speed", "RO", "UNSIGNED16", "", "", ""}));
    const GridRow vendor = rows.Row(2);
    EXPECT_EQ(vendor[ColIndex], "1018");
    EXPECT_EQ(vendor[ColSub], "1");
    EXPECT_EQ(vendor[ColName], "Vendor-ID");
    EXPECT_EQ(vendor[ColType], "UNSIGNED32");
    // A blank line: a numbered row that names nothing and is never polled.
    EXPECT_EQ(rows.Row(3), (GridRow{"3"}));
    uint64_t generation = 0;
    EXPECT_TRUE(rows.Snapshot(generation)[2].Number.empty());
    const GridRow peak = rows.Row(4);
    EXPECT_EQ(peak[ColName], "Peak current highlimit");
    EXPECT_EQ(peak[ColMin], "0x64");
    EXPECT_EQ(peak[ColMax], "24000");
    EXPECT_EQ(page->ObjectListPath(), dir.File("dictionary/1A2B00C4/CfgDriver.ol"));
    for (const MessageBoxRequest& box : boxes.Boxes)
        EXPECT_NE(box.Owner, page) << box.Text.toStdString();
}

TEST_F(Pages, AReloadLeavesNothingOfTheRowsBefore)
{
    dir.Write("dictionary/1A2B00C4/CfgDriver.ol", "2001 [00]\r\n2000 [00]\r\n2000 [00]\r\n");
    dir.Write("dictionary/1A2B00C4.eds", Fixture("Page.eds"));
    Start();
    ParameterPage* page = Page("WindowCfgDriver");
    MarkConnected();
    ASSERT_TRUE(WaitUntil([page] { return page->State() == PageState::Loaded; }));
    ASSERT_EQ(Cell(page, ColMax, 2), "24000");
    page->Rows().SetValueIfCurrent(2, page->Rows().Generation(), "77", 10);

    // The next drive's list is shorter and its objects have no limits.
    dir.Write("dictionary/1A2B00C4/CfgDriver.ol", "2001 [00]\r\n6041 [00]\r\n");
    MarkDisconnected();
    MarkConnected(); // both between two ticks: seen by the connection count
    ASSERT_TRUE(WaitUntil([page] { return page->Rows().RowCount() == 3 && Cell(page, ColIndex, 2) == "6041"; }));
    EXPECT_EQ(page->Rows().Row(2), (GridRow{"2", "6041", "00", "Speed", "RO", "UNSIGNED16", "", "", ""}));
    EXPECT_EQ(Cell(page, ColType, 1), "");
}

TEST_F(Pages, AMissingOrUnreadableListOrEdsFileFailsThePageUntilItIsActivated)
{
    struct Case {
        const char* Missing;
        bool Directory;  // unreadable: a directory in the file's place
        QString Message;
    } cases[] = {
        {"dictionary/1A2B00C4/CfgDriver.ol", false, "Cfg Driver error: can not found cfg-file. Try again."},
        {"dictionary/1A2B00C4/CfgDriver.ol", true, "Cfg Driver error: can not found cfg-file. Try again."},
        {"dictionary/1A2B00C4.eds", false, "Can not found EDS-file. Try again."},
        {"dictionary/1A2B00C4.eds", true, "Can not found EDS-file. Try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Missing) + (c.Directory ? " (directory)" : ""));
        const std::string kept = dir.Read(c.Missing);
        dir.Remove(c.Missing);
        if (c.Directory)
            dir.MakeDirectory(c.Missing);
        Start();
        ParameterPage* page = Page("WindowCfgDriver");
        page->AddObjectRow("6041", "00", {"ParameterName=Speed"});
        boxes.Clear();
        MarkConnected();
        ASSERT_TRUE(WaitUntil([page] { return page->State() == PageState::Failed; }));
        const std::vector<MessageBoxRequest> own = BoxesOf(boxes, page);
        ASSERT_EQ(own.size(), 2u);
        EXPECT_EQ(own[0].Text, c.Message);
        EXPECT_EQ(own[0].Caption, "Error");
        EXPECT_EQ(own[0].Icon, MessageIcon::Error);
        EXPECT_EQ(own[1].Text, "Updating window disabled.");
        EXPECT_EQ(own[1].Caption, "Warning");
        EXPECT_EQ(own[1].Icon, MessageIcon::Error);
        EXPECT_FALSE(page->Grid()->isEnabled());
        EXPECT_FALSE(page->Timer()->isActive());
        EXPECT_EQ(page->Rows().RowCount(), 2);
        EXPECT_EQ(Cell(page, ColNumber, 1), "");

        // The file comes back; activating the page wakes its timer, which
        // finds the connection unchanged; the next connection loads the page.
        dir.Remove(c.Missing);
        dir.Write(c.Missing, kept);
        page->ShowForm();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page));
        EXPECT_EQ(page->State(), PageState::Failed);
        MarkDisconnected();
        ASSERT_TRUE(WaitUntil([page] { return page->State() == PageState::Idle; }));
        MarkConnected();
        EXPECT_TRUE(WaitUntil([page] { return page->State() == PageState::Loaded; }));
        EXPECT_TRUE(page->Grid()->isEnabled());
        EXPECT_EQ(BoxesOf(boxes, page).size(), 2u);
        program.reset();
    }
}

// A page whose load failed stays still: later connections neither load it
// nor show its boxes again, on a page of either variant; activating a
// dialog-edit page loads it for the connection it finds.
TEST_F(Pages, AFailedPageIsNotReloadedByLaterConnections)
{
    struct Case {
        const char* Page;
        const char* List;
        bool Activated; // a dialog-edit page is shown from the menu; an inline-edit page never is
    } cases[] = {
        {"WindowCfgDriver", "dictionary/1A2B00C4/CfgDriver.ol", true},
        {"WindowAutoReverse", "dictionary/1A2B00C4/AutoReverse.ol", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Page);
        const std::string kept = dir.Read(c.List);
        dir.Remove(c.List);
        Start();
        ParameterPage* page = Page(c.Page);
        ParameterPage* witness = Page("WindowPropertyDriver");
        boxes.Clear();
        MarkConnected();
        ASSERT_TRUE(WaitUntil([page] { return page->State() == PageState::Failed; }));
        ASSERT_EQ(BoxesOf(boxes, page).size(), 2u);
        dir.Write(c.List, kept);

        for (int reconnect = 0; reconnect < 2; ++reconnect) {
            // A row added to a loaded page goes with its reload: the sign
            // that the pages have seen the new connection.
            ASSERT_TRUE(WaitUntil([witness] { return witness->State() == PageState::Loaded; }));
            witness->AddObjectRow("7777", "00", {"ParameterName=Witness"});
            MarkDisconnected();
            if (reconnect == 1) { // seen apart this time, not only by the connection count
                ASSERT_TRUE(WaitUntil([witness] { return witness->State() == PageState::Idle; }));
            }
            MarkConnected();
            ASSERT_TRUE(WaitUntil([witness] {
                return witness->State() == PageState::Loaded && RowOf(witness, "7777") < 0;
            }));
            EXPECT_EQ(page->State(), PageState::Failed);
            EXPECT_FALSE(page->Timer()->isActive());
            EXPECT_EQ(Cell(page, ColNumber, 1), "");
            EXPECT_EQ(BoxesOf(boxes, page).size(), 2u);
        }
        if (c.Activated) {
            page->ShowForm();
            page->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(page));
            EXPECT_TRUE(WaitUntil([page] { return page->State() == PageState::Loaded; }));
            EXPECT_EQ(BoxesOf(boxes, page).size(), 2u);
        }
        program.reset();
    }
}

TEST_F(Pages, RowsAreAddedDeletedAndRenumbered)
{
    ParameterPage* page = LoadFixturePage();
    page->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    PageRows& rows = page->Rows();
    ASSERT_EQ(rows.RowCount(), 5);
    QAbstractItemModelTester tester(page->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    // A real click selects row 2; Delete moves the rows below up, renumbered.
    ClickRow(page, 2);
    EXPECT_EQ(page->CurrentRow(), 2);
    Item(page, "DeletePopupButton")->trigger();
    ASSERT_EQ(rows.RowCount(), 4);
    EXPECT_EQ(rows.Row(2), (GridRow{"2"}));
    EXPECT_EQ(Cell(page, ColIndex, 3), "2000");
    EXPECT_EQ(Cell(page, ColNumber, 3), "3");

    // An added row starts empty: no limits of the row that was there before.
    const TextLines speed{"ParameterName=Speed", "AccessType=ro", "DataType=0x0006 (UNSIGNED16)"};
    page->AddObjectRow("6041", "00", speed);
    page->AddObjectRow("6041", "00", speed); // the same object twice: two rows
    ASSERT_EQ(rows.RowCount(), 6);
    EXPECT_EQ(rows.Row(5), (GridRow{"5", "6041", "00", "Speed", "RO", "UNSIGNED16", "", "", ""}));

    // Deleting every row leaves an empty page; the next add fills row 1 again.
    for (int left = 5; left > 0; --left) {
        ClickRow(page, 1);
        Item(page, "DeletePopupButton")->trigger();
    }
    EXPECT_EQ(rows.RowCount(), 2);
    EXPECT_EQ(rows.Row(1), GridRow{});
    Item(page, "DeletePopupButton")->trigger(); // on an empty page: nothing changes
    EXPECT_EQ(rows.RowCount(), 2);
    page->AddObjectRow("2000", "00", {"HighLimit=5"});
    EXPECT_EQ(rows.RowCount(), 2);
    EXPECT_EQ(rows.Row(1), (GridRow{"1", "2000", "00", "", "", "", "", "", "5"}));
    EXPECT_EQ(page->Model()->rowCount(), 1);
    EXPECT_EQ(page->Model()->data(page->Model()->index(0, ColMax)).toString(), "5");
}

TEST_F(Pages, AddRaisesTheOwnRequestAndShowsTheBrowser)
{
    Start();
    std::fill(std::begin(AddRequest), std::end(AddRequest), false);
    Page("WindowError")->AddPopupButtonClick();
    for (int order = 1; order <= PageCount; ++order)
        EXPECT_EQ(AddRequest[order - 1], order == 4) << order;
    EXPECT_TRUE(WindowDictionaryView->isVisible());
    std::fill(std::begin(AddRequest), std::end(AddRequest), false);
}

TEST_F(Pages, RadixAndRefreshPeriodItems)
{
    ParameterPage* page = LoadFixturePage();
    PageRows& rows = page->Rows();
    rows.SetValueIfCurrent(1, rows.Generation(), "255", 10);
    Item(page, "HEX")->trigger();
    EXPECT_EQ(page->Target().Radix, 16);
    EXPECT_TRUE(Item(page, "HEX")->isChecked());
    EXPECT_FALSE(Item(page, "DEC")->isChecked());
    EXPECT_EQ(Cell(page, ColValue, 1), "255"); // converted only by the next read
    EXPECT_EQ(rows.ValueRadix(1), 10);
    Item(page, "DEC")->trigger();
    EXPECT_EQ(page->Target().Radix, 10);

    // One period for all pages: the others check their item at their next tick.
    Item(Page("WindowOthers"), "ms500")->trigger();
    EXPECT_EQ(RefreshPeriod, 500);
    for (const PageDescriptor& row : PageTable) {
        ParameterPage* other = PageAtOrder(row.PageOrder);
        EXPECT_TRUE(WaitUntil([other] { return Item(other, "ms500")->isChecked(); }, 3000)) << row.FormName;
        EXPECT_FALSE(Item(other, "ms1000")->isChecked());
    }
    Item(page, "ms100")->trigger();
    EXPECT_EQ(RefreshPeriod, 100);
    EXPECT_TRUE(WaitUntil([] { return Item(Page("WindowBasicOperations"), "ms100")->isChecked(); }, 3000));
}

// The timers that watch the connection and the refresh period rest once
// they have caught up, and every change wakes them, so an idle program has
// no wake-ups and each window still follows within its period.
TEST_F(Pages, WatchingTimersRestUntilAChangeWakesThem)
{
    dir.Write("dictionary/1A2B00C4/CfgDriver.ol", Fixture("Page.ol"));
    dir.Write("dictionary/1A2B00C4.eds", Fixture("Page.eds"));
    Start();
    ASSERT_NE(WindowDictionaryView, nullptr);
    ASSERT_NE(WindowEditVal, nullptr);
    ASSERT_NE(WindowBEMF, nullptr);
    QTimer* programmTimer = MainWindow->findChild<QTimer*>("ProgrammTimer");
    QTimer* flashTimer = MainWindow->findChild<QTimer*>("FlashTimer");
    ASSERT_NE(programmTimer, nullptr);
    ASSERT_NE(flashTimer, nullptr);
    const auto allResting = [&] {
        for (const PageDescriptor& row : PageTable)
            if (PageAtOrder(row.PageOrder)->Timer()->isActive())
                return false;
        return !programmTimer->isActive() && !WindowDictionaryView->ODTimer->isActive() &&
               !WindowEditVal->findChild<QTimer*>("PauseTimer")->isActive() && !WindowBEMF->Timer->isActive();
    };
    ASSERT_TRUE(WaitUntil(allResting, 5000));
    EXPECT_FALSE(flashTimer->isActive()) << "no blinking offline";

    MarkConnected();
    ParameterPage* page = Page("WindowCfgDriver");
    EXPECT_TRUE(WaitUntil([page] { return page->State() == PageState::Loaded; }, 5000));
    EXPECT_TRUE(WaitUntil([] { return WindowDictionaryView->RowCount() > 2; }, 5000));
    EXPECT_TRUE(WaitUntil([] { return MainWindow->StatusText().contains("online"); }, 5000));
    // The lamp blinks while connected; the watching timers rest again.
    EXPECT_TRUE(flashTimer->isActive());
    const int image = MainWindow->StatusImageIndex();
    EXPECT_TRUE(WaitUntil([image] { return MainWindow->StatusImageIndex() != image; }, 5000));
    ASSERT_TRUE(WaitUntil(allResting, 5000));

    // A period chosen on one page wakes the others to check it.
    Item(page, "ms500")->trigger();
    EXPECT_TRUE(WaitUntil([] { return Item(Page("WindowBasicOperations"), "ms500")->isChecked(); }, 3000));
    ASSERT_TRUE(WaitUntil(allResting, 5000));

    MarkDisconnected();
    EXPECT_TRUE(WaitUntil([page] { return page->State() == PageState::Idle; }, 5000));
    EXPECT_TRUE(WaitUntil([] { return MainWindow->StatusText() == "Comm status: offline"; }, 5000));
    EXPECT_EQ(MainWindow->StatusImageIndex(), 18);
    EXPECT_FALSE(flashTimer->isActive());
    EXPECT_TRUE(WaitUntil([] { return WindowDictionaryView->RowCount() == 2; }, 5000));
    EXPECT_TRUE(WaitUntil(allResting, 5000));
}

// A change runs every watching timer's handler at once, resting or running:
// with periods of an hour, the windows still follow each change.
TEST_F(Pages, AChangeRunsEveryWatchingTimerAtOnce)
{
    dir.Write("dictionary/1A2B00C4/CfgDriver.ol", Fixture("Page.ol"));
    dir.Write("dictionary/1A2B00C4.eds", Fixture("Page.eds"));
    Start();
    const int hour = 3600 * 1000;
    std::vector<QTimer*> watching = {MainWindow->findChild<QTimer*>("ProgrammTimer"), WindowDictionaryView->ODTimer};
    for (const PageDescriptor& row : PageTable)
        watching.push_back(PageAtOrder(row.PageOrder)->Timer());
    for (size_t k = 0; k < watching.size(); ++k) {
        ASSERT_NE(watching[k], nullptr);
        watching[k]->setInterval(hour);
        if (k % 2 == 0)
            watching[k]->start(); // running ones as well as resting ones
        else
            watching[k]->stop();
    }
    ParameterPage* page = Page("WindowCfgDriver");
    ParameterPage* basic = Page("WindowBasicOperations");

    MarkConnected();
    EXPECT_TRUE(WaitUntil([page, basic] {
        return page->State() == PageState::Loaded && basic->State() == PageState::Loaded;
    }));
    EXPECT_TRUE(WaitUntil([] { return MainWindow->StatusText().contains("online"); }));
    EXPECT_TRUE(WaitUntil([] { return WindowDictionaryView->RowCount() > 2; }));

    Item(page, "ms500")->trigger();
    EXPECT_TRUE(WaitUntil([basic] { return Item(basic, "ms500")->isChecked(); }));

    MarkDisconnected();
    EXPECT_TRUE(WaitUntil([page] { return page->State() == PageState::Idle; }));
    EXPECT_TRUE(WaitUntil([] { return MainWindow->StatusText() == "Comm status: offline"; }));
    EXPECT_TRUE(WaitUntil([] { return WindowDictionaryView->RowCount() == 2; }));
    for (QTimer* timer : watching)
        EXPECT_EQ(timer->interval(), hour);
}

TEST_F(Pages, ADisconnectEmptiesAndDisablesEveryPage)
{
    ParameterPage* page = LoadFixturePage();
    ParameterPage* basic = Page("WindowBasicOperations");
    ASSERT_TRUE(WaitUntil([basic] { return basic->State() == PageState::Loaded; }));
    EXPECT_GT(basic->Rows().RowCount(), 2);
    page->AddObjectRow("6041", "00", {});
    MarkDisconnected();
    for (ParameterPage* each : {page, basic}) {
        EXPECT_TRUE(WaitUntil([each] { return each->State() == PageState::Idle; }, 3000));
        EXPECT_EQ(each->Rows().RowCount(), 2);
        EXPECT_EQ(Cell(each, ColNumber, 1), "");
        EXPECT_FALSE(each->Grid()->isEnabled());
        EXPECT_TRUE(each->ObjectListPath().empty());
    }
    // The next connection reloads the list alone; the added row is gone.
    MarkConnected();
    ASSERT_TRUE(WaitUntil([page] { return page->State() == PageState::Loaded; }));
    EXPECT_EQ(page->Rows().RowCount(), 5);
}

TEST_F(Pages, TheGridFillsThePageAtAnySize)
{
    ParameterPage* page = LoadFixturePage();
    page->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    EXPECT_EQ(page->Grid()->geometry(), page->rect());
    page->resize(1100, 640);
    EXPECT_TRUE(WaitUntil([page] { return page->Grid()->geometry() == page->rect(); }));
    EXPECT_EQ(page->Grid()->width(), 1100);
    EXPECT_EQ(page->Grid()->height(), 640);
}

TEST_F(Pages, ADoubleClickOnTheHeaderOrBelowTheRowsEditsTheCurrentRow)
{
    ParameterPage* page = LoadFixturePage();
    // No link: with polling held once every page has loaded, values stay
    // unread rather than "#ERROR".
    ASSERT_TRUE(WaitUntil([] {
        for (int order = 1; order <= PageCount; ++order)
            if (PageAtOrder(order)->State() == PageState::Idle)
                return false;
        return true;
    }));
    SuspendPolling();
    page->resize(743, 400);                 // room below the last row
    page->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    ClickRow(page, 4); // 2000, Peak current
    ASSERT_EQ(page->CurrentRow(), 4);

    QHeaderView* header = page->Grid()->horizontalHeader();
    const QPoint onHeader(header->sectionViewportPosition(ColName) + 10, header->height() / 2);
    const QPoint belowRows(RowCentre(page, 4) + QPoint(0, 100));
    ASSERT_FALSE(page->Grid()->indexAt(belowRows).isValid());
    for (auto [target, at] : {std::pair<QWidget*, QPoint>{header->viewport(), onHeader},
                              std::pair<QWidget*, QPoint>{page->Grid()->viewport(), belowRows}}) {
        SCOPED_TRACE(target == header->viewport() ? "header" : "below the rows");
        QTest::mouseDClick(target, Qt::LeftButton, {}, at);
        ASSERT_TRUE(WaitUntil([] { return WindowEditVal->isVisible(); }));
        EXPECT_EQ(WindowEditVal->ObjectEditInfo.Index, 0x2000u);
        EXPECT_EQ(page->CurrentRow(), 4);
        WindowEditVal->CancelClick();
    }
}
