#include "link/ConnectionWindow.h"

#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"

TWindowDevList::TWindowDevList(QWidget* owner) : TForm("WindowDevList", "TWindowDevList", owner) {}

void TWindowDevList::FormCreate() { LoadLanguage(); }

void TWindowDevList::LoadLanguage()
{
    LoadWindowLanguage("settings/DevListConfig.cfg", {{"WindowDevList", [this](const QString& caption) { setWindowTitle(caption); }}}, nullptr);
}
