#include "tools/ODpreviewWindow.h"

TWindowODpreview::TWindowODpreview(QWidget* owner) : TForm("WindowODpreview", "TWindowODpreview", owner) {}
