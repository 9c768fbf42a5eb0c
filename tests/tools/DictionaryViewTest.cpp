// The dictionary browser: its list follows the connection, a click describes
// an object, a double click serves the pages' add requests; and, end to end,
// an object picked for two pages shows there with its value from the drive.
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/Windows.h"
#include "link/LinkState.h"
#include "pages/AddRequest.h"
#include "pages/PageTestSupport.h"
#include "sim/DriveSim.h"
#include "support/TestSupport.h"
#include "tools/DictionaryViewWindow.h"

namespace {

std::string Fixture(const char* name)
{
    std::ifstream file(std::string(TESSALINE_SOURCE_DIR) + "/tests/tools/fixtures/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void Connect(uint32_t productId = 0x00C4)
{
    ConnectedDevice = DeviceEntry{};
    ConnectedDevice.VendorId = 0x1A2B;
    ConnectedDevice.ProductId = productId;
    ++ConnectionCount;
    Connected = true;
}

void Disconnect() { Connected = false; }

QStringList MemoLines(TWindowDictionaryView* view)
{
    const QString text = view->DiscriptionMemo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split('\n');
}

// "1018/02" for every listed row, in grid order.
QStringList Listed(TWindowDictionaryView* view)
{
    QStringList rows;
    for (int row = 1; row < view->RowCount(); ++row) {
        EXPECT_EQ(view->Cell(0, row), std::to_string(row));
        rows << QString::fromStdString(view->Cell(1, row) + "/" + view->Cell(2, row));
    }
    return rows;
}

QPoint RowCentre(TWindowDictionaryView* view, int row)
{
    const QModelIndex cell = view->ContentsGrid->model()->index(row - 1, 1);
    view->ContentsGrid->scrollTo(cell);
    return view->ContentsGrid->visualRect(cell).center();
}

void ClickRow(TWindowDictionaryView* view, int row)
{
    QTest::mouseClick(view->ContentsGrid->viewport(), Qt::LeftButton, {}, RowCentre(view, row));
}

// As a user double-clicks: a click, then the double click on the same spot.
void DoubleClickRow(TWindowDictionaryView* view, int row)
{
    const QPoint at = RowCentre(view, row);
    QTest::mouseClick(view->ContentsGrid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->ContentsGrid->viewport(), Qt::LeftButton, {}, at);
}

int RowOf(TWindowDictionaryView* view, const std::string& index, const std::string& sub)
{
    for (int row = 1; row < view->RowCount(); ++row)
        if (view->Cell(1, row) == index && view->Cell(2, row) == sub)
            return row;
    return -1;
}

// One browser on its own, its timer running, over a private data folder.
class DictionaryView : public testing::Test {
protected:
    void SetUp() override
    {
        LanguagePack = "English";
        Connected = false;
        view = std::make_unique<TWindowDictionaryView>();
        view->FormCreate();
        view->ShowForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override
    {
        Connected = false;
        view.reset();
        for (bool& mark : AddRequest)
            mark = false;
    }

    void ConnectAndWaitForTheList(uint32_t productId = 0x00C4)
    {
        Connect(productId);
        ASSERT_TRUE(WaitUntil([this] { return view->ContentsGrid->isEnabled(); }));
    }

    TempAppDir dir;
    MessageRecorder boxes;
    KillRecorder kills;
    std::unique_ptr<TWindowDictionaryView> view;
};

}  // namespace

TEST_F(DictionaryView, StartsEmptyAndDisabledWithItsHeaders)
{
    EXPECT_EQ(view->size(), QSize(551, 343));
    EXPECT_EQ(view->windowTitle(), "Object dictionary");
    EXPECT_FALSE(view->ContentsGrid->isEnabled());
    EXPECT_FALSE(view->DiscriptionMemo->isEnabled());
    EXPECT_TRUE(view->DiscriptionMemo->isReadOnly());
    EXPECT_EQ(view->DiscriptionMemo->toPlainText(), "Object Descriptor");
    EXPECT_EQ(view->RowCount(), 2);
    EXPECT_EQ(view->Cell(1, 1), "");
    QAbstractItemModel* model = view->ContentsGrid->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QString(QChar(0x2116)));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Index");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Sub");
    EXPECT_EQ(view->ContentsGrid->columnWidth(1), 85);
    // Whether it still runs depends on when it last caught up with the
    // connection flag; the tests below show that it follows the flag.
    EXPECT_EQ(view->ODTimer->interval(), 100);
}

TEST_F(DictionaryView, ListsEachObjectOnceAndDescribesAllItsSections)
{
    dir.Write("dictionary/1A2B00C4.eds", Fixture("Browser.eds"));
    ConnectAndWaitForTheList();
    EXPECT_EQ(view->ContentsFileName, "1A2B00C4.eds");
    // [1018] and [1018sub0] make one row; [1018SUB2] is 02; [1000Value] and
    // the file's other sections are no objects; the later [1018sub1] adds none.
    EXPECT_EQ(Listed(view.get()), QStringList({"1018/00", "1018/01", "1018/02", "1018/03", "1018/04", "6041/00",
                                              "2000/00", "3000/00"}));
    // Taking the focus describes nothing yet.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->ContentsGrid->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(view->DiscriptionMemo->toPlainText(), "Object Descriptor");

    ClickRow(view.get(), 1);
    EXPECT_EQ(MemoLines(view.get()),
              QStringList({"ParameterName=Identity object", "ObjectType=0x9 (RECORD)", "SubNumber=5", "",
                           "ParameterName=Number of entries", "ObjectType=0x7 (VAR)", "DataType=0x0005 (UNSIGNED8)",
                           "AccessType=ro", "DefaultValue=4", ""}));

    ClickRow(view.get(), 2);  // both sections of 1018sub1, in file order
    EXPECT_EQ(MemoLines(view.get()),
              QStringList({"ParameterName=Vendor-ID", "ObjectType=0x7 (VAR)", "DataType=0x0007 (UNSIGNED32)",
                           "AccessType=ro", "", "Denotation=Second section", ""}));

    ClickRow(view.get(), 3);
    EXPECT_EQ(MemoLines(view.get()), QStringList({"ParameterName=Product code", "ObjectType=7 (VAR)",
                                                  "DataType=7 (UNSIGNED32)", "AccessType=ro", ""}));

    // Moving on with the keys describes the next row as a click does.
    QTest::keyClick(view->ContentsGrid, Qt::Key_Down);
    EXPECT_EQ(MemoLines(view.get()).value(0), "ParameterName=Revision number");

    // A header on the file's last line: listed, described by nothing.
    ClickRow(view.get(), 8);
    EXPECT_TRUE(view->DiscriptionMemo->toPlainText().isEmpty());
    EXPECT_TRUE(boxes.Boxes.empty());

    // The file is read again on each click.
    dir.Write("dictionary/1A2B00C4.eds", "[2000]\nParameterName=Renamed\n");
    ClickRow(view.get(), 7);
    EXPECT_EQ(MemoLines(view.get()), QStringList({"ParameterName=Renamed"}));
}

TEST_F(DictionaryView, MissingFileIsReportedOncePerConnectionAndTheGridIsEnabledEmpty)
{
    view->hide();  // the timer acts whether the browser shows or not
    dir.Remove("dictionary/1A2B00C4.eds");
    ConnectAndWaitForTheList();
    ProcessEventsFor(400);  // further ticks see no new connection
    ASSERT_EQ(boxes.Texts(), QStringList({"Can not found EDS-file. Try again."}));
    EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
    EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Error);
    EXPECT_EQ(view->ContentsFileName, "1A2B00C4.eds");
    EXPECT_EQ(view->RowCount(), 2);
    EXPECT_EQ(view->Cell(1, 1), "");

    // A click on the empty grid tries the file again; a double click adds nothing.
    view->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    AddRequest[0] = true;
    DoubleClickRow(view.get(), 1);
    EXPECT_GE(boxes.Boxes.size(), 2u);
    EXPECT_TRUE(view->DiscriptionMemo->toPlainText().isEmpty());
    EXPECT_TRUE(AddRequest[0]);  // still waiting for an object
    EXPECT_TRUE(view->isVisible());

    boxes.Clear();
    Disconnect();
    ASSERT_TRUE(WaitUntil([this] { return !view->ContentsGrid->isEnabled(); }));
    ConnectAndWaitForTheList();
    ProcessEventsFor(300);
    EXPECT_EQ(boxes.Texts(), QStringList({"Can not found EDS-file. Try again."}));
    EXPECT_EQ(kills.Count, 0);
}

TEST_F(DictionaryView, DisconnectClearsAndTheNextConnectionListsTheNewDrivesFile)
{
    dir.Write("dictionary/1A2B00C4.eds", Fixture("Browser.eds"));
    dir.Write("dictionary/1A2B0110.eds", "[FileInfo]\n[5000sub3]\nParameterName=Stepper\n[DeviceInfo]\n");
    ConnectAndWaitForTheList();
    ClickRow(view.get(), 6);
    EXPECT_FALSE(view->DiscriptionMemo->toPlainText().isEmpty());

    Disconnect();
    ASSERT_TRUE(WaitUntil([this] { return !view->ContentsGrid->isEnabled(); }));
    EXPECT_TRUE(view->DiscriptionMemo->toPlainText().isEmpty());
    EXPECT_EQ(view->RowCount(), 2);
    EXPECT_EQ(view->Cell(1, 1), "");

    ConnectAndWaitForTheList(0x0110);
    EXPECT_EQ(Listed(view.get()), QStringList({"5000/03"}));

    // A disconnect and a connect between two ticks still lists anew.
    view->ODTimer->stop();
    Disconnect();
    Connect(0x00C4);
    view->ODTimerTimer();
    EXPECT_EQ(view->RowCount(), 9);

    // A file without object sections lists nothing.
    dir.Write("dictionary/1A2B00C4.eds", "[FileInfo]\nFileName=x.eds\n[Comments]\nLines=0\n");
    Disconnect();
    view->ODTimerTimer();
    Connect(0x00C4);
    view->ODTimerTimer();
    EXPECT_TRUE(view->ContentsGrid->isEnabled());
    EXPECT_EQ(view->RowCount(), 2);
    EXPECT_EQ(view->Cell(1, 1), "");
    EXPECT_TRUE(boxes.Boxes.empty());
}

// The pages' requests in the running program.
class DictionaryPicks : public testing::Test {
protected:
    void SetUp() override
    {
        dir.Write("dictionary/1A2B00C4.eds", Fixture("Browser.eds"));
        program = std::make_unique<RunningProgram>();
        browser = WindowDictionaryView;
        ASSERT_NE(browser, nullptr);
        MarkConnected();
        ASSERT_TRUE(WaitUntil([this] { return browser->ContentsGrid->isEnabled() && browser->RowCount() > 2; }));
    }
    void TearDown() override
    {
        MarkDisconnected();
        program.reset();
    }

    // The pages whose row count changed, in the order they changed.
    void RecordChanges(std::vector<ParameterPage*> pages)
    {
        // Their lists loaded first: a load that comes late is no added row.
        for (ParameterPage* page : pages)
            ASSERT_TRUE(WaitUntil([page] { return page->State() == PageState::Loaded; }, 10000))
                << page->objectName().toStdString();
        for (ParameterPage* page : pages)
            QObject::connect(page->Model(), &QAbstractItemModel::modelReset, page,
                             [this, page] { changed.push_back(page); });
    }

    TempAppDir dir;
    MessageRecorder boxes;
    KillRecorder kills;
    std::unique_ptr<RunningProgram> program;
    TWindowDictionaryView* browser = nullptr;
    std::vector<ParameterPage*> changed;
};

TEST_F(DictionaryPicks, OneDoubleClickServesEveryRaisedRequestOnceInPageOrder)
{
    ParameterPage* tpdo1 = Page("WindowTPDO1");
    ParameterPage* driver = Page("WindowCfgDriver");
    ASSERT_TRUE(WaitUntil([&] { return tpdo1->State() == PageState::Loaded && driver->State() == PageState::Loaded; }));
    const int tpdoRows = tpdo1->Rows().RowCount(), driverRows = driver->Rows().RowCount();
    RecordChanges({tpdo1, driver});

    // Asked in the other order: served in page order all the same.
    Item(tpdo1, "AddPopupButton")->trigger();
    Item(driver, "AddPopupButton")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    // The memo shows another object than the one double-clicked: each click
    // of the double click is followed by the description of 6041, as though
    // the memo had not caught up. The pages get the double-clicked object.
    ClickRow(browser, RowOf(browser, "6041", "00"));
    const QString statusword = browser->DiscriptionMemo->toPlainText();
    ASSERT_TRUE(statusword.contains("Statusword"));
    const QMetaObject::Connection memoLagging = QObject::connect(
        browser->ContentsGrid, &QAbstractItemView::clicked, browser,
        [&] { browser->DiscriptionMemo->setPlainText(statusword); });
    const int row = RowOf(browser, "2000", "00");
    DoubleClickRow(browser, row);
    QObject::disconnect(memoLagging);

    ASSERT_EQ(changed, (std::vector<ParameterPage*>{driver, tpdo1}));
    for (auto [page, before] : {std::pair{driver, driverRows}, std::pair{tpdo1, tpdoRows}}) {
        SCOPED_TRACE(page->objectName().toStdString());
        ASSERT_EQ(page->Rows().RowCount(), before + 1);
        EXPECT_EQ(page->Rows().Row(before),
                  (GridRow{std::to_string(before), "2000", "00", "Speed limit", "RW", "UNSIGNED16", "", "100", "3000"}));
    }
    for (bool mark : AddRequest)
        EXPECT_FALSE(mark);
    EXPECT_FALSE(browser->isVisible());
    EXPECT_TRUE(browser->DiscriptionMemo->toPlainText().contains("Speed limit"));  // what was added

    // Shown again from the main menu, a double click adds nothing.
    MainWindow->MenuItem("ObjectDictionary")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    DoubleClickRow(browser, row);
    EXPECT_EQ(changed.size(), 2u);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_TRUE(boxes.Boxes.empty());
}

// The EDS file gone between the listing and the double click: the message,
// no page gets a row, and the request waits for a pick that can be read.
TEST_F(DictionaryPicks, AnUnreadableFileAtTheDoubleClickAddsNothingAndKeepsTheRequest)
{
    ParameterPage* driver = Page("WindowCfgDriver");
    ASSERT_TRUE(WaitUntil([&] { return driver->State() == PageState::Loaded; }));
    const int before = driver->Rows().RowCount();
    RecordChanges({driver});
    Item(driver, "AddPopupButton")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    const int row = RowOf(browser, "2000", "00");
    dir.Remove("dictionary/1A2B00C4.eds");
    DoubleClickRow(browser, row);

    // The browser's own boxes (pages still loading their lists miss the file too).
    std::vector<MessageBoxRequest> own;
    for (const MessageBoxRequest& box : boxes.Boxes)
        if (box.Owner == MainWindow)
            own.push_back(box);
    ASSERT_FALSE(own.empty());
    for (const MessageBoxRequest& box : own) {
        EXPECT_EQ(box.Text, "Can not found EDS-file. Try again.");
        EXPECT_EQ(box.Caption, "Error");
        EXPECT_EQ(box.Icon, MessageIcon::Error);
    }
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(driver->Rows().RowCount(), before);
    EXPECT_TRUE(AddRequest[2]);  // the driver configuration page, third in page order
    EXPECT_TRUE(browser->isVisible());
    EXPECT_TRUE(browser->DiscriptionMemo->toPlainText().isEmpty());
    EXPECT_EQ(kills.Count, 0);

    // The file back: the next double click serves the request.
    dir.Write("dictionary/1A2B00C4.eds", Fixture("Browser.eds"));
    boxes.Clear();
    DoubleClickRow(browser, row);
    for (const MessageBoxRequest& box : boxes.Boxes)
        EXPECT_NE(box.Owner, MainWindow) << box.Text.toStdString();
    ASSERT_EQ(changed, std::vector<ParameterPage*>{driver});
    ASSERT_EQ(driver->Rows().RowCount(), before + 1);
    EXPECT_EQ(driver->Rows().Row(before)[3], "Speed limit");
    EXPECT_FALSE(AddRequest[2]);
    EXPECT_FALSE(browser->isVisible());
}

TEST_F(DictionaryPicks, ClosingTheBrowserDropsEveryRequest)
{
    ParameterPage* errors = Page("WindowError");
    ParameterPage* pulse = Page("WindowPulseMode");
    RecordChanges({errors, pulse});
    Item(errors, "AddPopupButton")->trigger();
    Item(pulse, "AddPopupButton")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    browser->close();
    EXPECT_FALSE(browser->isVisible());
    for (bool mark : AddRequest)
        EXPECT_FALSE(mark);

    MainWindow->MenuItem("ObjectDictionary")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    DoubleClickRow(browser, 1);
    EXPECT_TRUE(changed.empty());
    EXPECT_TRUE(browser->isVisible());
}

// The whole road with the simulated drive: two pages showing ask for an
// object, one double click adds it to both, and the polling thread fills
// each new row with the drive's value, following it when it changes.
TEST(DictionaryPickWithDrive, TheObjectPickedForTwoPagesShowsItsLiveValueOnBoth)
{
    TempAppDir dir;
    MessageRecorder boxes;
    KillRecorder kills;
    SimulatedDrive drive;
    ASSERT_TRUE(drive.Started());
    RunningProgram program;
    std::unique_ptr<DriveConnection> connection = ConnectToDrive();
    ASSERT_NE(connection, nullptr);
    ParameterPage* driver = Page("WindowCfgDriver");
    ParameterPage* tpdo1 = Page("WindowTPDO1");
    driver->ms100Click();
    for (ParameterPage* page : {driver, tpdo1}) {
        ASSERT_TRUE(WaitUntil([page] { return page->State() == PageState::Loaded; }));
        page->ShowForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    }
    TWindowDictionaryView* browser = WindowDictionaryView;
    ASSERT_TRUE(WaitUntil([browser] { return browser->RowCount() > 100; }));
    const int driverRows = driver->Rows().RowCount(), tpdoRows = tpdo1->Rows().RowCount();

    Item(driver, "AddPopupButton")->trigger();
    Item(tpdo1, "AddPopupButton")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    const int row = RowOf(browser, "1018", "01");
    ASSERT_GT(row, 0);
    DoubleClickRow(browser, row);
    EXPECT_FALSE(browser->isVisible());

    auto lastRow = [](ParameterPage* page) { return page->Rows().RowCount() - 1; };
    EXPECT_EQ(driver->Rows().RowCount(), driverRows + 1);
    EXPECT_EQ(tpdo1->Rows().RowCount(), tpdoRows + 1);
    for (ParameterPage* page : {driver, tpdo1}) {
        SCOPED_TRACE(page->objectName().toStdString());
        EXPECT_EQ(Cell(page, ColIndex, lastRow(page)), "1018");
        EXPECT_EQ(Cell(page, ColName, lastRow(page)), "Vendor-ID");
        EXPECT_EQ(Cell(page, ColType, lastRow(page)), "UNSIGNED32");
        EXPECT_TRUE(WaitUntil([&] { return Cell(page, ColValue, lastRow(page)) == "6699"; }))
            << Cell(page, ColValue, lastRow(page));
    }
    drive.Sim().SetValue(0x1018, 1, {0x39, 0x30, 0x00, 0x00});
    for (ParameterPage* page : {driver, tpdo1})
        EXPECT_TRUE(WaitUntil([&] { return Cell(page, ColValue, lastRow(page)) == "12345"; }))
            << page->objectName().toStdString();
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
    connection.reset();
}
