#include "app/LanguageLoader.h"

#include "app/Globals.h"
#include "platform/MessageBox.h"
#include "platform/ProcessExit.h"

void LanguageFileMissing(const std::string& relativePath, QWidget* owner)
{
    ShowMessageBox(owner, QString::fromStdString(AppPath(relativePath)) + " not found. Application will be closed.",
                   "Error", MessageIcon::Error);
    KillApplication();
}

bool LoadWindowLanguage(const std::string& relativePath, const std::vector<LanguageKey>& keys, QWidget* fatalOwner,
                        KeyMatch match)
{
    TextLines lines;
    if (!LoadTextLines(AppPath(relativePath), lines)) {
        LanguageFileMissing(relativePath, fatalOwner);
        return false;
    }
    std::vector<std::string> names;
    names.reserve(keys.size());
    for (const LanguageKey& key : keys)
        names.push_back(key.Key);
    ApplyLanguageKeys(SelectLanguageBlock(lines, LanguagePack), names, match,
                      [&](size_t k, const std::string& value) { keys[k].Set(QString::fromStdString(value)); });
    return true;
}
