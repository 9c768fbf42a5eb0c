#include "tools/DictionaryViewWindow.h"

#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"

TWindowDictionaryView::TWindowDictionaryView(QWidget* owner) : TForm("WindowDictionaryView", "TWindowDictionaryView", owner) {}

void TWindowDictionaryView::FormCreate() { LoadLanguage(); }

void TWindowDictionaryView::LoadLanguage()
{
    LoadWindowLanguage("settings/ODcontentsConfig.cfg", {{"WindowDictionaryView", [this](const QString& caption) { setWindowTitle(caption); }}}, MainWindow);
}
