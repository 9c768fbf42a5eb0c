// Aids of the page and editor tests: the whole program in-process, a
// connection as the device list makes it, and access to a page's parts.
#pragma once

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/WinMain.h"
#include "app/Windows.h"
#include "link/ConnectionWindow.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "pages/PageModel.h"
#include "pages/ParameterPage.h"
#include "support/TestSupport.h"

// Makes the connection flag and the drive's identity as a connect does,
// without a link (enough for pages that are not showing).
inline void MarkConnected(uint32_t vendorId = 0x1A2B, uint32_t productId = 0x00C4)
{
    ConnectedDevice = DeviceEntry{};
    ConnectedDevice.PortName[0] = u'v';
    ConnectedDevice.VendorId = vendorId;
    ConnectedDevice.ProductId = productId;
    ++ConnectionCount;
    Connected = true;
    ResumePolling();
}

inline void MarkDisconnected()
{
    SuspendPolling();
    Connected = false;
}

// Opens the link to the simulated drive as the device list does; closes it
// again when the test ends, passed or not.
class DriveConnection {
public:
    DriveConnection()
    {
        m_open = Link.OpenPort(u"vsim0");
        if (!m_open)
            return;
        Link.InitPort();
        // Generous, so a simulated drive that a busy machine starves for a
        // while still answers in time; tests of time-outs shorten it.
        Link.SetReceiveTimeout(2000);
        if (!Link.OpenSession()) {
            // As the device list does: a port left open would keep every
            // later connect out.
            Link.ClosePort();
            m_open = false;
            return;
        }
        MarkConnected();
        ConnectedDevice.PortName[0] = 0;
        const std::u16string port = u"vsim0";
        port.copy(ConnectedDevice.PortName, port.size());
        // As the device list names it, so the device monitor keeps the connection.
        std::snprintf(ConnectedDevice.DeviceName, sizeof ConnectedDevice.DeviceName, "%s", "BD4-24 Servo Drive");
        m_connected = true;
    }
    ~DriveConnection() { Close(); }
    bool Connected() const { return m_connected; }
    // Closing a connection that is closed already leaves a newer one alone.
    void Close()
    {
        if (!m_open && !m_connected)
            return;
        SuspendPolling();
        ::Connected = false;
        if (m_open) {
            Link.CloseSession();
            Link.ClosePort();
        }
        m_open = m_connected = false;
    }

private:
    bool m_open = false;
    bool m_connected = false;
};

// Opens the connection as soon as the drive's port is free: the device
// list's first scan may still be probing it. Null when it never opens.
inline std::unique_ptr<DriveConnection> ConnectToDrive(int timeoutMs = 10000)
{
    std::unique_ptr<DriveConnection> connection;
    WaitUntil(
        [&connection] {
            connection.reset();  // a failed attempt is gone before the next opens the port
            connection = std::make_unique<DriveConnection>();
            return connection->Connected();
        },
        timeoutMs);
    return connection->Connected() ? std::move(connection) : nullptr;
}

// The message boxes that `owner` showed, in order.
inline std::vector<MessageBoxRequest> BoxesOf(const MessageRecorder& boxes, const QWidget* owner)
{
    std::vector<MessageBoxRequest> own;
    for (const MessageBoxRequest& box : boxes.Boxes)
        if (box.Owner == owner)
            own.push_back(box);
    return own;
}

using ProgramFixture = RunningProgram;

class TWindowEditVal;

// The program with the simulated drive connected and the driver
// configuration page loaded and polled every 100 ms (short passes keep the
// waits short); the page is not shown yet.
class DriverPageTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(drive.Started());
        program = std::make_unique<ProgramFixture>();
        editor = WindowEditVal;
        page = PageOfCode(4);
        page->ms100Click();
        connection = ConnectToDrive();
        ASSERT_NE(connection, nullptr);
        ASSERT_TRUE(WaitUntil([this] { return page->State() == PageState::Loaded; }))
            << static_cast<int>(page->State()) << " " << Connected;
    }
    void TearDown() override
    {
        connection.reset();
        program.reset();
    }

    TempAppDir dir;
    KillRecorder kills;
    SimulatedDrive drive;
    std::unique_ptr<ProgramFixture> program;
    std::unique_ptr<DriveConnection> connection;
    TWindowEditVal* editor = nullptr;
    ParameterPage* page = nullptr;
};

inline ParameterPage* Page(const char* formName)
{
    for (const PageDescriptor& descriptor : PageTable)
        if (descriptor.FormName == formName)
            return PageAtOrder(descriptor.PageOrder);
    return nullptr;
}

inline QAction* Item(ParameterPage* page, const char* name)
{
    return page->findChild<QAction*>(name);
}

inline std::string Cell(ParameterPage* page, int column, int row)
{
    return page->Rows().Cell(column, row);
}

// The row of an object on the page, -1 when it has none.
inline int RowOf(ParameterPage* page, const std::string& index, const std::string& sub = "00")
{
    for (int row = 1; row < page->Rows().RowCount(); ++row)
        if (Cell(page, ColIndex, row) == index && Cell(page, ColSub, row) == sub)
            return row;
    return -1;
}

inline QPoint RowCentre(ParameterPage* page, int row)
{
    page->Grid()->scrollTo(page->Model()->index(row - 1, ColName));
    return page->Grid()->visualRect(page->Model()->index(row - 1, ColName)).center();
}

// A real click on a grid row (the view's viewport receives it).
inline void ClickRow(ParameterPage* page, int row)
{
    QTest::mouseClick(page->Grid()->viewport(), Qt::LeftButton, {}, RowCentre(page, row));
}

// As a window manager does, the click activates the page first.
inline void DoubleClickRow(ParameterPage* page, int row)
{
    page->activateWindow();
    // The page itself: the window system counts it active while a window it
    // owns has the focus, the editor too, even hidden; the page's own
    // activation would then come after the editor has opened, and take its
    // focus.
    EXPECT_TRUE(WaitUntil([page] { return QApplication::activeWindow() == page; }));
    QTest::mouseDClick(page->Grid()->viewport(), Qt::LeftButton, {}, RowCentre(page, row));
}
