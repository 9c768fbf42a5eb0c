#include "app/CommDenominator.h"

#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"

TLowCommD::TLowCommD(QWidget* owner) : TForm("LowCommD", "TLowCommD", owner) {}

void TLowCommD::FormCreate() { LoadLanguage(); }

void TLowCommD::LoadLanguage()
{
    LoadWindowLanguage("settings/LowCommDenominatorConfig.cfg", {{"LowCommD", [this](const QString& caption) { setWindowTitle(caption); }}}, MainWindow);
}
