#include "tools/ODupdateWindow.h"

#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"

TWindowODupdate::TWindowODupdate(QWidget* owner) : TForm("WindowODupdate", "TWindowODupdate", owner) {}

void TWindowODupdate::FormCreate() { LoadLanguage(); }

void TWindowODupdate::LoadLanguage()
{
    LoadWindowLanguage("settings/ODupdateConfig.cfg", {{"WindowODupdate", [this](const QString& caption) { setWindowTitle(caption); }}}, MainWindow);
}
