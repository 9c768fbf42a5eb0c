#include "pages/EditValWindow.h"

#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"

TWindowEditVal::TWindowEditVal(QWidget* owner) : TForm("WindowEditVal", "TWindowEditVal", owner) {}

void TWindowEditVal::FormCreate() { LoadLanguage(); }

void TWindowEditVal::LoadLanguage()
{
    LoadWindowLanguage("settings/EditValConfig.cfg", {{"WindowEditVal", [this](const QString& caption) { setWindowTitle(caption); }}}, MainWindow);
}
