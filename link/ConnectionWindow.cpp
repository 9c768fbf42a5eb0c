/*
 * The device list window: a grid with one row per drive found by the device monitor, and the
 * double click that opens a link session to a listed drive or, while connected, offers to close
 * it. FormCreate loads the language texts, then starts a DeviceMonitorThread whose callback queues
 * each scan result onto this window's thread, where ApplyScanResult rewrites DeviceList,
 * DeviceCount and the grid and drops the connection once its drive is gone. Callers address the
 * grid in the form's numbering, where row 0 is the header row, so GridCell, SetGridCell and
 * GridRow shift rows by one against the QTableWidget. The file also registers the handler that
 * shows a worker's fatal error and ends the application.
 */
#include "link/ConnectionWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/Globals.h"
#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "link/WorkerFatal.h"
#include "platform/MessageBox.h"
#include "platform/ProcessExit.h"
#include "tools/EditSNWindow.h"

DeviceMonitorTiming TWindowDevList::MonitorTiming;

namespace {

const char* const LanguageFileName = "settings/DevListConfig.cfg";

// A worker's fatal error reaches the user on the GUI thread; the worker has
// already stopped its own work and does not wait for the box.
void ShowWorkerFatal(const WorkerFatalError& error)
{
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object nothing could show the box, so the application is ended at
    // once.
    if (application == nullptr) {
        KillApplication();
        return;
    }
    // Queued onto the application object, so the lambda runs later on that object's thread rather
    // than on the worker; the error is captured by copy because the reference passed in need not
    // outlive this call.
    QMetaObject::invokeMethod(
        application,
        [error] {
            if (error.HideMainWindow && MainWindow)
                MainWindow->hide();
            ShowMessageBox(MainWindow, QString::fromStdString(error.Text), "Error", MessageIcon::Error);
            KillApplication();
        },
        Qt::QueuedConnection);
}

// Registers the handler while this file's statics are initialised, through an otherwise unused
// flag, so no call site is needed.
const bool s_workerFatalShown = [] {
    SetWorkerFatalHandler(ShowWorkerFatal);
    return true;
}();

// Empty when the serial number editor window does not exist.
QString CurrentSerialNumberText() { return WindowEditSN ? WindowEditSN->CurrentSNEdit->text() : QString(); }

}  // namespace

TWindowDevList::TWindowDevList(QWidget* owner) : TForm("WindowDevList", "TWindowDevList", owner)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    SetClientSize(453, 210);
    setFixedSize(453, 210);

    // One data row and three columns to start: the row number, the device name and the serial
    // number.
    DeviceGrid = new QTableWidget(1, 3, this);
    DeviceGrid->setObjectName("DeviceGrid");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DeviceGrid);

    QFont font = DesignFont(11, true);
    DeviceGrid->setFont(font);
    DeviceGrid->horizontalHeader()->setFont(font);
    QPalette palette = DeviceGrid->palette();
    palette.setColor(QPalette::Text, Qt::red);
    palette.setColor(QPalette::ButtonText, Qt::red);
    DeviceGrid->setPalette(palette);
    DeviceGrid->horizontalHeader()->setPalette(palette);

    DeviceGrid->verticalHeader()->hide();
    DeviceGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DeviceGrid->horizontalHeader()->setSectionsClickable(false);
    DeviceGrid->horizontalHeader()->setDefaultSectionSize(202);
    // The number column is narrow: 42 + 202 + 202 = 446 pixels, within the fixed width of 453.
    DeviceGrid->setColumnWidth(0, 42);
    DeviceGrid->setColumnWidth(1, 202);
    DeviceGrid->setColumnWidth(2, 202);
    DeviceGrid->setShowGrid(true);
    DeviceGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DeviceGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    DeviceGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Header items and first-row cells are created empty here, so LoadLanguage and GridCell always
    // find an item to set or read.
    for (int column = 0; column < 3; ++column) {
        DeviceGrid->setHorizontalHeaderItem(column, new QTableWidgetItem(QString()));
        SetGridCell(column, 1, QString());
    }
    DeviceGrid->setCurrentCell(0, 0);
    // Both viewports are filtered so a double click on the cells or on the header reaches
    // eventFilter.
    DeviceGrid->viewport()->installEventFilter(this);
    DeviceGrid->horizontalHeader()->viewport()->installEventFilter(this);
}

// The monitor is stopped and joined while the window is still whole, since its callback captures
// this.
TWindowDevList::~TWindowDevList() { m_monitor.reset(); }

void TWindowDevList::FormCreate()
{
    LoadLanguage();
    // When loading the language ended the application, no monitor is started.
    if (ApplicationKilled())
        return;
    // Runs on the monitor thread; it only queues ApplyScanResult with the moved result and
    // returns, so the monitor never waits for the GUI thread.
    m_monitor = std::make_unique<DeviceMonitorThread>(
        AppPath("devices//UnitID.cfg"),
        [this](ScanResult result) {
            QMetaObject::invokeMethod(
                this, [this, result = std::move(result)] { ApplyScanResult(result); }, Qt::QueuedConnection);
        },
        MonitorTiming);
    m_monitor->Start();
}

void TWindowDevList::LoadLanguage()
{
    TextLines lines;
    // A missing or unreadable file leaves the headers as the constructor made them.
    if (!LoadLanguageLines(LanguageFileName, lines, nullptr))
        return;
    const TextLines block = SelectLanguageBlock(lines, LanguagePack);
    // The numero sign goes in with the section's entries.
    if (!block.empty())
        DeviceGrid->horizontalHeaderItem(0)->setText(QString(QChar(0x2116)));
    // Key 0 is the window title; keys 1 and 2 map straight onto header columns 1 and 2.
    ApplyLanguageKeys(block, {"WindowDevList", "Tab.Device", "Tab.SN"}, KeyMatch::Anywhere,
                      [this](size_t key, const std::string& value) {
                          const QString text = QString::fromStdString(value);
                          if (key == 0)
                              setWindowTitle(text);
                          else
                              DeviceGrid->horizontalHeaderItem(static_cast<int>(key))->setText(text);
                      });
}

void TWindowDevList::FormShow() { CenterOver(MainWindow); }

bool TWindowDevList::eventFilter(QObject* watched, QEvent* event)
{
    // Any double click on a watched viewport counts; a disabled grid means no listed drives. The
    // event is still passed on.
    if (event->type() == QEvent::MouseButtonDblClick && DeviceGrid->isEnabled())
        DeviceGridDblClick();
    return TForm::eventFilter(watched, event);
}

// One more than the table's rows, for the header row.
int TWindowDevList::GridRowCount() const { return DeviceGrid->rowCount() + 1; }

QString TWindowDevList::GridCell(int column, int row) const
{
    if (row == 0) {
        const QTableWidgetItem* header = DeviceGrid->horizontalHeaderItem(column);
        return header ? header->text() : QString();
    }
    // Form row 1 is table row 0; a missing item reads as an empty string.
    const QTableWidgetItem* item = DeviceGrid->item(row - 1, column);
    return item ? item->text() : QString();
}

// No current row reads as 1; table row 2 reads as 3.
int TWindowDevList::GridRow() const { return DeviceGrid->currentRow() < 0 ? 1 : DeviceGrid->currentRow() + 1; }

void TWindowDevList::SetGridCell(int column, int row, const QString& text)
{
    QTableWidgetItem* item = DeviceGrid->item(row - 1, column);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        // Enabled and selectable but not editable.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        DeviceGrid->setItem(row - 1, column, item);
    }
    item->setText(text);
}

void TWindowDevList::ApplyScanResult(const ScanResult& result)
{
    // Results beyond MaxListedDevices are dropped.
    DeviceCount = std::min(static_cast<int>(result.size()), MaxListedDevices);
    for (int k = 0; k < DeviceCount; ++k)
        DeviceList[k] = result[k].Device;

    if (DeviceCount > 0) {
        DeviceGrid->setRowCount(DeviceCount);
        for (int k = 0; k < DeviceCount; ++k) {
            const ScanEntry& entry = result[k];
            // The connected drive's port is busy, so its probe could not read
            // the number: show the one known from the connection.
            const bool busyConnectedPort = entry.NotOpened && Connected &&
                std::char_traits<char16_t>::compare(entry.Device.PortName, ConnectedDevice.PortName, 10) == 0;
            SetGridCell(0, k + 1, QString::number(k + 1));
            SetGridCell(1, k + 1, QString::fromLocal8Bit(entry.Device.DeviceName));
            SetGridCell(2, k + 1,
                        busyConnectedPort ? CurrentSerialNumberText() : QString::fromLocal8Bit(entry.SerialNumber));
        }
        DeviceGrid->setEnabled(true);
    } else {
        // With no drives one blank, disabled row remains, so double clicks are ignored.
        DeviceGrid->setRowCount(1);
        for (int column = 0; column < 3; ++column)
            SetGridCell(column, 1, QString());
        DeviceGrid->setEnabled(false);
    }
    // Resizing can leave no current cell; the first one is selected again.
    if (DeviceGrid->currentRow() < 0)
        DeviceGrid->setCurrentCell(0, 0);

    // The connected drive has gone: drop the connection without a word. The
    // drive cannot answer, so no close-session command is sent. A drive
    // replugged at the same port is listed as before, but the session's port
    // no longer leads to it: that drive has gone too.
    if (Connected) {
        bool listed = false;
        for (int k = 0; k < DeviceCount && !listed; ++k)
            listed = DeviceList[k] == ConnectedDevice;
        // Unlike the double-click disconnect, CloseSession is not called: polling is suspended,
        // the port closed and Connected cleared.
        if (!listed || Link.PortReplaced()) {
            ::SuspendPolling();
            Link.ClosePort();
            Connected = false;
        }
    }
    // Counted after every applied result, readable through AppliedScanCount.
    ++m_appliedScans;
}

void TWindowDevList::DeviceGridDblClick()
{
    const int row = GridRow();
    // With no drives GridRow still gives 1, which exceeds a DeviceCount of 0, so DeviceList is
    // never read past its filled entries.
    if (row > DeviceCount) {
        ShowMessageBox(MainWindow, "Interface error. Try again.", "Error", MessageIcon::Error);
        return;
    }
    // While connected, a double click on any row asks to disconnect rather than connect.
    if (Connected) {
        const QString question = "Disconnect from " + QString::fromLocal8Bit(ConnectedDevice.DeviceName) +
                                 ", S/N: " + CurrentSerialNumberText();
        if (ShowMessageBox(MainWindow, question, "Question", MessageIcon::Question, MessageButtons::YesNo) !=
            MessageResult::Yes)
            return;
        ::SuspendPolling();
        Link.CloseSession();
        Link.ClosePort();
        Connected = false;
        return;
    }
    // A copy, so a later scan rewriting DeviceList cannot change the device being connected.
    const DeviceEntry entry = DeviceList[row - 1];
    if (!Link.OpenPort(entry.PortName))
        return;
    Link.InitPort();
    // A failed session closes the port just opened, so it is not left held.
    if (!Link.OpenSession()) {
        Link.ClosePort();
        return;
    }
    ConnectedDevice = entry;
    // The serial number as the grid shows it; empty when the probe could not read it.
    ConnectedSerialNumber = GridCell(2, row).toStdString();
    SelectedDeviceRow = row;
    ++ConnectionCount;
    Connected = true;
    hide();
}
