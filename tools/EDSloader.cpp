#include "tools/EDSloader.h"

#include <QPushButton>

#include "app/MainWindow.h"
#include "app/Windows.h"
#include "link/DictionaryDownload.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "tools/ODupdateWindow.h"

Watched<bool> StartRequest{false};
std::atomic<bool> AbortRequest{false};
std::atomic<bool> LoaderBusy{false};

EDSloader::EDSloader(TWindowODupdate* window) : m_window(window)
{
    m_thread.Start([this] { Execute(); });
}

EDSloader::~EDSloader()
{
    AbortRequest = true;
    m_thread.Stop();
    StartRequest = false;
    AbortRequest = false;
}

void EDSloader::Execute()
{
    // Woken when the window asks for a download (and by every other change of
    // the shared state): nothing runs while nobody asks.
    const int listener = AddStateListener([this] { m_thread.Wake(); });
    while (!m_thread.Stopping()) {
        if (!StartRequest) {
            m_thread.WaitForWake();
            continue;
        }
        // A stop click that came after the last download cleared its request
        // and before it lowered LoaderBusy is not meant for this one.
        StartRequest = false;
        AbortRequest = false;
        LoaderBusy = true;
        RunDownload();
    }
    RemoveStateListener(listener);
}

void EDSloader::RunDownload()
{
    TWindowODupdate* window = m_window;
    SuspendPolling();
    // From here on only this thread's exchanges reach the drive, and nobody
    // else's ResumePolling starts polling before the download ends.
    Link.Hold();
    SuspendPolling();
    window->PostChange([window] {
        if (MainWindow)
            MainWindow->LockWindowsExcept(window);
        window->LoadODButton->setText(window->StopCaption);
        window->PreViewButton->setEnabled(false);
        window->PathButton->setEnabled(false);  // the dictionary stays as it is
    });

    if (LoadedDictionary != nullptr)
        DownloadDictionary(
            Link, *LoadedDictionary, [window](const std::string& line) { window->PostLog(line); },
            // A disconnect during the download waits for it: stop at the next entry.
            [this] { return AbortRequest || Link.ClosePending() || m_thread.Stopping(); });

    AbortRequest = false;
    window->PostChange([window] {
        window->LoadODButton->setText(window->LoadCaption);
        window->PreViewButton->setEnabled(true);
        window->PathButton->setEnabled(true);
    });
    LoaderBusy = false;
    Link.Release();
    ResumePolling();
    window->PostChange([] {
        if (MainWindow)
            MainWindow->UnlockWindows();
    });
}
