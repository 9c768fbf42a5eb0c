// The program as it starts, connected as a user connects it: a double click
// on the device list's first row once the first scan has listed the drive.
// Then at rest with no page showing. Prints "connected" once it is, for the
// idle benchmark, which measures its CPU from outside.
#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "app/MainWindow.h"
#include "app/Windows.h"
#include "app/WinMain.h"
#include "link/ConnectionWindow.h"
#include "link/LinkState.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    CreateAllWindows();
    if (!MainWindow || !WindowDevList)
        return 1;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        MainWindow->setGeometry(screen->availableGeometry());
    MainWindow->show();
    // Looks every 50 ms until connected, then never again.
    QTimer connecting;
    QObject::connect(&connecting, &QTimer::timeout, [&connecting] {
        if (!Connected && DeviceCount >= 1)
            WindowDevList->DeviceGridDblClick();
        if (Connected) {
            connecting.stop();
            std::printf("connected\n");
            std::fflush(stdout);
        }
    });
    connecting.start(50);
    const int result = QApplication::exec();
    DestroyAllWindows();
    return result;
}
