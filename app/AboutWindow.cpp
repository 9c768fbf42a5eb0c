#include "app/AboutWindow.h"

TWindowAbout::TWindowAbout(QWidget* owner) : TForm("WindowAbout", "TWindowAbout", owner) {}
