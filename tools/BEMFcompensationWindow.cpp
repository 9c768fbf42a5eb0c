#include "tools/BEMFcompensationWindow.h"

#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"

TWindowBEMF::TWindowBEMF(QWidget* owner) : TForm("WindowBEMF", "TWindowBEMF", owner) {}

void TWindowBEMF::FormCreate() { LoadLanguage(); }

void TWindowBEMF::LoadLanguage()
{
    LoadWindowLanguage("settings/BEMFcompensationConfig.cfg", {{"WindowBEMF", [this](const QString& caption) { setWindowTitle(caption); }}}, MainWindow);
}
