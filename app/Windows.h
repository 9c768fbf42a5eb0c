// The 41 windows of the program. Each form variable is set as soon as its
// window's creation begins and stays set for the rest of the run; before
// that it is null, and code that may run earlier tests it first.
#pragma once

#include <vector>

class TForm;
class QWidget;
class TMainWindow;
class TWindowDevList;
class TWindowEditSN;
class TWindowODupdate;
class TWindowODpreview;
class TWindowDictionaryView;
class TWindowAbout;
class TWindowSaveParam;
class TWindowEditVal;
class TWindowBEMF;
class TLowCommD;
class ParameterPage;

extern TMainWindow* MainWindow;
extern TWindowDevList* WindowDevList;
extern TWindowEditSN* WindowEditSN;
extern TWindowODupdate* WindowODupdate;
extern TWindowODpreview* WindowODpreview;
extern TWindowDictionaryView* WindowDictionaryView;
extern TWindowAbout* WindowAbout;
extern TWindowSaveParam* WindowSaveParam;
extern TWindowEditVal* WindowEditVal;
extern TWindowBEMF* WindowBEMF;
extern TLowCommD* LowCommD;

// The thirty parameter pages, by PageOrder (1 to 30); null before creation.
extern ParameterPage* PageWindows[30];
ParameterPage* PageAtOrder(int pageOrder);
ParameterPage* PageOfCode(int pageCode);  // null outside 1..27

// The tool windows and pages that a dictionary download disables, in order.
std::vector<QWidget*> LockableWindows();
