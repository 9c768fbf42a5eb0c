/*
 * Builds every window in a fixed order, runs the message loop, and tears the windows down again.
 * Create stores each new window in its global form variable as soon as the constructor returns and
 * records it in s_created, so teardown deletes exactly what was made, newest first. Each creation
 * handler runs through RunCreationHandler, which shows an exception and goes on, while a
 * constructor's exception reaches WinMain's own catch. WinMain shows the main window and runs the
 * loop only when no end was requested during creation, then always destroys the windows.
 */
#include "app/WinMain.h"

#include <QApplication>
#include <QScreen>
#include <exception>
#include <functional>
#include <vector>

#include "app/AboutWindow.h"
#include "app/CommDenominator.h"
#include "app/MainWindow.h"
#include "app/SaveParamWindow.h"
#include "app/TerminationSignals.h"
#include "app/Windows.h"
#include "link/ConnectionWindow.h"
#include "pages/EditValWindow.h"
#include "pages/ParameterPage.h"
#include "platform/MessageBox.h"
#include "platform/ProcessExit.h"
#include "tools/BEMFcompensationWindow.h"
#include "tools/DictionaryViewWindow.h"
#include "tools/EditSNWindow.h"
#include "tools/ODpreviewWindow.h"
#include "tools/ODupdateWindow.h"

namespace {
// Every window constructed so far, in creation order; DestroyAllWindows deletes it back to front
// and empties it.
std::vector<QWidget*> s_created;

template <typename Window>
Window* Create(Window*& variable, std::function<Window*()> construct)
{
    // If construct throws, neither the variable nor s_created changes and the exception goes on to
    // the caller.
    variable = construct();
    s_created.push_back(variable);
    return variable;
}

ParameterPage* CreatePage(const char* formName)
{
    // The page's slot is PageWindows[PageOrder - 1], so a descriptor with PageOrder 3 fills
    // PageWindows[2]; a name matching no descriptor returns null.
    for (const PageDescriptor& descriptor : PageTable)
        if (descriptor.FormName == formName)
            return Create(PageWindows[descriptor.PageOrder - 1],
                          std::function<ParameterPage*()>([&descriptor] { return new ParameterPage(descriptor); }));
    return nullptr;
}

// The creation handler runs under the platform's exception display: an
// exception ends only that handler.
void RunCreationHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        // Exceptions not derived from std::exception carry no text, so an empty message is shown.
        ShowException(QString());
    }
}

template <typename Window>
void CreateForm(Window*& variable)
{
    Create(variable, std::function<Window*()>([] { return new Window(); }));
    // The handler runs only after the variable is set, so it and anything it calls can reach this
    // window through its form variable.
    RunCreationHandler([&] { variable->FormCreate(); });
}
}  // namespace

void CreateAllWindows()
{
    const std::vector<std::function<void()>> steps{
        [] { CreateForm(MainWindow); },
        [] { CreateForm(WindowDevList); },
        [] { CreateForm(WindowEditSN); },
        [] { CreateForm(WindowODupdate); },
        [] { CreateForm(WindowODpreview); },
        [] { CreateForm(WindowDictionaryView); },
        [] {
            // The thirty pages in creation order, which differs from their PageOrder; each page's
            // handler runs before the next page is constructed.
            for (const char* page : {"WindowBasicOperations", "InputOutputWindow", "WindowCfgDriver", "WindowError",
                                     "WindowPropertyDriver", "WindowTPDO2", "WindowTPDO1", "WindowOthers",
                                     "WindowCfgMotor", "WindowHomingMode", "WindowVelocityMode", "WindowPositionMode",
                                     "WindowPulseMode", "WindowAnalogVelocityMode", "WindowAutoReverse",
                                     "WindowClockSwingMode", "WindowRPDO1", "WindowRPDO2", "WindowRPDO3", "WindowRPDO4",
                                     "WindowRPDO5", "WindowRPDO6", "WindowRPDO7", "WindowRPDO8", "WindowTPDO8",
                                     "WindowTPDO7", "WindowTPDO6", "WindowTPDO5", "WindowTPDO4", "WindowTPDO3"}) {
                ParameterPage* created = CreatePage(page);
                RunCreationHandler([created] { created->FormCreate(); });
                if (ApplicationKilled())
                    return;
            }
        },
        [] { CreateForm(WindowAbout); },
        [] { CreateForm(WindowSaveParam); },
        [] { CreateForm(WindowEditVal); },
        [] { CreateForm(WindowBEMF); },
        [] { CreateForm(LowCommD); },
    };
    for (const auto& step : steps) {
        step();
        // Under a test's exit handler the process goes on: stop where a real
        // fatal exit would have ended it.
        if (ApplicationKilled())
            return;
    }
}

void DestroyAllWindows()
{
    // Worker threads are stopped before any window is deleted.
    if (MainWindow)
        MainWindow->StopWorkers();
    // Reverse creation order, so the main window, made first, is deleted last.
    for (auto window = s_created.rbegin(); window != s_created.rend(); ++window)
        delete *window;
    s_created.clear();
    MainWindow = nullptr;
    WindowDevList = nullptr;
    WindowEditSN = nullptr;
    WindowODupdate = nullptr;
    WindowODpreview = nullptr;
    WindowDictionaryView = nullptr;
    WindowAbout = nullptr;
    WindowSaveParam = nullptr;
    WindowEditVal = nullptr;
    WindowBEMF = nullptr;
    LowCommD = nullptr;
    for (ParameterPage*& page : PageWindows)
        page = nullptr;
    // Cleared so a later creation round does not start with an old end request.
    ClearApplicationEndRequest();
}

QStringList CreatedWindowNames()
{
    QStringList names;
    for (QWidget* window : s_created)
        names << window->objectName();
    return names;
}

int WinMain(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tessaline");
    // Closing windows never ends the loop by itself; it runs until something quits the
    // application.
    QApplication::setQuitOnLastWindowClosed(false);
    // Lives to the end of WinMain, so a signal during creation, the loop or teardown is handled;
    // its handlers are put back only after DestroyAllWindows.
    const TerminationSignals terminationSignals;
    try {
        CreateAllWindows();
        // A signal that arrived during creation has requested the end, so the window is never
        // shown.
        if (MainWindow && !ApplicationEndRequested()) {
            // Without a window manager a maximized state alone does not
            // resize the window: give it the screen's area as well.
            if (QScreen* screen = QGuiApplication::primaryScreen())
                MainWindow->setGeometry(screen->availableGeometry());
            MainWindow->show();
            QApplication::exec();
        }
    } catch (const std::exception& error) {
        ShowException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowException(QString());
    }
    // Reached after the loop or a caught exception alike, so every created window is deleted; the
    // result is always 0.
    DestroyAllWindows();
    return 0;
}
