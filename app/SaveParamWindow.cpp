#include "app/SaveParamWindow.h"

#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"

TWindowSaveParam::TWindowSaveParam(QWidget* owner) : TForm("WindowSaveParam", "TWindowSaveParam", owner) {}

void TWindowSaveParam::FormCreate() { LoadLanguage(); }

void TWindowSaveParam::LoadLanguage()
{
    LoadWindowLanguage("settings/SaveParamConfig.cfg", {{"WindowSaveParam", [this](const QString& caption) { setWindowTitle(caption); }}}, MainWindow);
}
