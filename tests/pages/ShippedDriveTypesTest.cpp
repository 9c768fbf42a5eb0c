// Every drive type the program lists, played by the simulated drive with its
// own EDS file: connecting it loads all thirty pages without a message, and
// every object the pages list is read from the drive without an error.
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/Windows.h"
#include "link/ConnectionWindow.h"
#include "link/LinkState.h"
#include "link/UnitIdFile.h"
#include "link/Polling.h"
#include "pages/PageRows.h"
#include "pages/PageTable.h"
#include "pages/ParameterPage.h"
#include "sim/SimulatedPort.h"
#include "support/TestSupport.h"
#include "util/TextLines.h"

namespace {
// One drive type as listed in UnitID.cfg, with the name shown in the device list and the two ids
// that pick its EDS file and dictionary folder.
struct ListedType {
    std::string name;
    uint16_t vendorId;
    uint16_t productId;

    std::string Id() const  // <VID4><PID4>
    {
        char id[16];
        // Each id fills four upper-case hex digits, so vendor 0x1A2B and product 0x00C4 give
        // "1A2B00C4": eight characters plus the terminator, well inside the buffer.
        std::snprintf(id, sizeof id, "%04X%04X", vendorId, productId);
        return id;
    }
};

// Lets gtest print a failing parameter as its name with its id.
void PrintTo(const ListedType& type, std::ostream* out) { *out << type.name << " (" << type.Id() << ")"; }

// The drive types of the shipped devices/UnitID.cfg.
std::vector<ListedType> ListedTypes()
{
    TextLines lines;
    LoadTextLines(std::string(TESSALINE_SOURCE_DIR) + "/data/devices/UnitID.cfg", lines);
    UnitType types[MaxUnitTypes];
    std::vector<ListedType> listed;
    // ParseUnitTypes fills the array and returns how many entries it parsed; only those are
    // copied, with each id cut to 16 bits.
    for (int k = 0, count = ParseUnitTypes(lines, types); k < count; ++k)
        listed.push_back({types[k].DeviceName, static_cast<uint16_t>(types[k].VendorId),
                          static_cast<uint16_t>(types[k].ProductId)});
    return listed;
}

class ShippedDriveType : public testing::TestWithParam<ListedType> {};

// Names each instantiated test by its eight-digit id.
std::string TypeName(const testing::TestParamInfo<ListedType>& info) { return info.param.Id(); }
}  // namespace

TEST_P(ShippedDriveType, ConnectingLoadsAndReadsEveryPage)
{
    const ListedType type = GetParam();
    const std::string id = type.Id();
    TempAppDir appDir;
    MessageRecorder boxes;
    KillRecorder kills;
    SimulatedPort drive("vsim0", type.vendorId, type.productId);
    std::string message;
    // The simulated drive answers from the EDS file that the id names in the test's dictionary
    // folder; on failure `message` says why.
    ASSERT_TRUE(drive.Start(appDir.File("dictionary/") + id + ".eds", &message)) << message;
    RunningProgram program;
    // Starting the program must not have killed anything.
    ASSERT_EQ(kills.Count, 0);

    WindowDevList->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WindowDevList));
    // The device list fills asynchronously: wait for the first entry before reading it.
    ASSERT_TRUE(WaitUntil([] { return WindowDevList->GridCell(1, 1) != ""; }));
    EXPECT_EQ(WindowDevList->GridCell(1, 1), QString::fromStdString(type.name));
    QTableWidget* grid = WindowDevList->DeviceGrid;
    // Double-clicking the listed type's name connects to the drive.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    ASSERT_TRUE(Connected);
    // Generous, so a simulated drive that a busy machine starves for a while
    // still answers every read in time.
    Link.SetReceiveTimeout(2000);

    for (const PageDescriptor& descriptor : PageTable) {
        ParameterPage* page = PageAtOrder(descriptor.PageOrder);
        SCOPED_TRACE(std::string(descriptor.FormName));
        // A page leaves Idle once loading ends, either Loaded or failed; ten seconds allows for a
        // slow start.
        ASSERT_TRUE(WaitUntil([page] { return page->State() != PageState::Idle; }, 10000));
        EXPECT_EQ(page->State(), PageState::Loaded);
        TextLines list;
        ASSERT_TRUE(LoadTextLines(appDir.File("dictionary/") + id + "/" + std::string(descriptor.ObjectListName) + ".ol",
                                  list));
        // One row per object list line, plus one more; data rows start at 1.
        EXPECT_EQ(page->Rows().RowCount(), static_cast<int>(list.size()) + 1);
        for (int row = 1; row < page->Rows().RowCount(); ++row)
            EXPECT_NE(page->Rows().Cell(ColName, row), "") << "row " << row << " has no description";
    }
    // Loading must raise no message box; the recorded texts explain any that did.
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("\n").toStdString();

    // Polling reads every row of every showing page from the drive.
    RefreshPeriod = 100;
    // Only showing pages are polled, so every page is shown before any is checked.
    for (const PageDescriptor& descriptor : PageTable)
        PageAtOrder(descriptor.PageOrder)->show();
    for (const PageDescriptor& descriptor : PageTable) {
        ParameterPage* page = PageAtOrder(descriptor.PageOrder);
        SCOPED_TRACE(std::string(descriptor.FormName));
        const int last = page->Rows().RowCount() - 1;
        // The last row gets its value last, so once it is filled the whole page has been read
        // once.
        ASSERT_TRUE(WaitUntil([page, last] { return page->Rows().Cell(ColValue, last) != ""; }, 15000));
        for (int row = 1; row <= last; ++row)
            EXPECT_NE(page->Rows().Cell(ColValue, row), "#ERROR")
                << page->Rows().Cell(ColIndex, row) << " sub " << page->Rows().Cell(ColSub, row);
    }
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("\n").toStdString();
    // Disconnect so the program stops polling the drive before the test ends.
    MainWindow->DisconnectClick();
}

// The list is read when the suite is instantiated, giving one test per listed drive type.
INSTANTIATE_TEST_SUITE_P(ListedTypes, ShippedDriveType, testing::ValuesIn(ListedTypes()), TypeName);
