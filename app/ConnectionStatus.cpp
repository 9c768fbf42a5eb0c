// The main window's display of the connection: status bar text, status
// picture and its blinking, the serial number in the serial number editor,
// the connection information box, and the disconnect command.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "app/MainWindow.h"
#include "app/Windows.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "platform/MessageBox.h"
#include "tools/EditSNWindow.h"

namespace {
unsigned s_lastConnectionCount = 0;

QString HexId(uint32_t id) { return QString("%1").arg(id, 4, 16, QChar('0')).toUpper(); }
}  // namespace

void TMainWindow::ProgrammTimerTimer()
{
    const bool connected = Connected;
    const unsigned connectionCount = ConnectionCount;
    // A disconnect and a new connect between two ticks still count as a new
    // connection: the display and polling follow the new drive.
    const bool newConnection = connected && connectionCount != s_lastConnectionCount;
    if (connected == LastConnected && !newConnection) {
        ProgrammTimer->stop();  // caught up: the next change starts it
        return;
    }
    LastConnected = connected;

    if (connected) {
        s_lastConnectionCount = connectionCount;
        StatusFlashing = true;
        if (!FlashTimer->isActive())
            FlashTimer->start();
        SetStatusImage(17);
        QString serialNumber = QString::fromStdString(ConnectedSerialNumber);
        if (WindowEditSN) {
            WindowEditSN->SaveButton->setEnabled(true);
            WindowEditSN->CurrentSNEdit->setText(serialNumber);
            serialNumber = WindowEditSN->CurrentSNEdit->text();
        }
        StatusPanel->setText("Comm status: " + QString::fromLocal8Bit(ConnectedDevice.DeviceName) + " online, S/N: " +
                             serialNumber);
        ResumePolling();
    } else {
        StatusFlashing = false;
        FlashTimer->stop();
        SetStatusImage(18);
        if (WindowEditSN) {
            WindowEditSN->SaveButton->setEnabled(false);
            WindowEditSN->CurrentSNEdit->setText("");
        }
        StatusPanel->setText("Comm status: offline");
    }
}

void TMainWindow::FlashTimerTimer()
{
    if (!StatusFlashing)
        return;
    FlashPhase = !FlashPhase;
    SetStatusImage(FlashPhase ? 16 : 17);
}

void TMainWindow::StatusButtonClick()
{
    if (!Connected) {
        ShowMessageBox(this, "Device not connected.", "Connect information", MessageIcon::Information);
        return;
    }
    const QString text = QString::fromLocal8Bit(ConnectedDevice.DeviceName) + "\r\n" + "VendorID: 0x" +
                         HexId(ConnectedDevice.VendorId) + "\r\n" + "ProductID: 0x" + HexId(ConnectedDevice.ProductId) +
                         "\r\n" + "Virtual COM Port: " + QString::fromStdString(ConnectedDevice.PortNameText());
    ShowMessageBox(this, text, "Connection information", MessageIcon::Information);
}

void TMainWindow::DisconnectClick()
{
    if (!Connected)
        return;
    SuspendPolling();
    Link.CloseSession();
    Link.ClosePort();
    Connected = false;
}

void TMainWindow::DisconnectToolClick() { DisconnectClick(); }
