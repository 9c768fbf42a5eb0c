/*
 * Holds the program's form variables and the lookups over the page slots. PageAtOrder maps
 * PageOrder 1 to PageCount onto slot order - 1, PageOfCode goes from a page code through
 * DescriptorOfPageCode to that lookup, and LockableWindows lists four tool windows, every page,
 * then the save window.
 */
#include "app/Windows.h"

#include "app/MainWindow.h"
#include "link/ConnectionWindow.h"
#include "pages/ParameterPage.h"
#include "pages/PageTable.h"
#include "app/SaveParamWindow.h"
#include "tools/DictionaryViewWindow.h"
#include "tools/EditSNWindow.h"
#include "tools/ODupdateWindow.h"

TMainWindow* MainWindow = nullptr;
TWindowDevList* WindowDevList = nullptr;
TWindowEditSN* WindowEditSN = nullptr;
TWindowODupdate* WindowODupdate = nullptr;
TWindowODpreview* WindowODpreview = nullptr;
TWindowDictionaryView* WindowDictionaryView = nullptr;
TWindowAbout* WindowAbout = nullptr;
TWindowSaveParam* WindowSaveParam = nullptr;
TWindowEditVal* WindowEditVal = nullptr;
TWindowBEMF* WindowBEMF = nullptr;
TLowCommD* LowCommD = nullptr;
ParameterPage* PageWindows[30] = {};

ParameterPage* PageAtOrder(int pageOrder)
{
    // Orders outside the range, such as 0 or PageCount + 1, give null instead of indexing.
    return pageOrder >= 1 && pageOrder <= PageCount ? PageWindows[pageOrder - 1] : nullptr;
}

ParameterPage* PageOfCode(int pageCode)
{
    const PageDescriptor* page = DescriptorOfPageCode(pageCode);
    return page ? PageAtOrder(page->PageOrder) : nullptr;
}

std::vector<QWidget*> LockableWindows()
{
    // Entries are null for windows not yet created.
    std::vector<QWidget*> windows{WindowDevList, WindowEditSN, WindowODupdate, WindowDictionaryView};
    for (int order = 1; order <= PageCount; ++order)
        windows.push_back(PageAtOrder(order));
    windows.push_back(WindowSaveParam);
    return windows;
}
