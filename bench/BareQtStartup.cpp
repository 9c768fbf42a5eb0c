// The start-up benchmark's reference: a bare Qt program with as many
// windows as Tessaline creates (41), each with a menu and a grid, the
// first shown, then the message loop.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTableWidget>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::vector<std::unique_ptr<QMainWindow>> windows;
    for (int k = 0; k < 41; ++k) {
        auto window = std::make_unique<QMainWindow>();
        window->setWindowTitle(QString("Window %1").arg(k));
        QMenu* menu = window->menuBar()->addMenu("Menu");
        for (int item = 0; item < 6; ++item)
            menu->addAction(QString("Item %1").arg(item));
        auto* grid = new QTableWidget(2, 9, window.get());
        window->setCentralWidget(grid);
        window->resize(743, 252);
        windows.push_back(std::move(window));
    }
    if (QScreen* screen = QGuiApplication::primaryScreen())
        windows.front()->setGeometry(screen->availableGeometry());
    windows.front()->show();
    return QApplication::exec();
}
