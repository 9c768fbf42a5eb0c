/*
 * Turns a window's language file into calls on its caption setters, and ends the program when the
 * file cannot be read. LoadLanguageLines reads the file and reports its fatal cases.
 * LoadWindowLanguage then sends every caption of the block to the setter at that key's index. In
 * the caption list a key can appear more than once, so its last line wins.
 */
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

void MemoryAllocationFatal(QWidget* owner, FatalEnd end)
{
    ShowMessageBox(owner, MemoryAllocationFatalText, "Error", MessageIcon::Error);
    // Kill ends the program at once, while AskToEnd only requests the end.
    if (end == FatalEnd::Kill)
        KillApplication();
    else
        RequestApplicationEnd();
}

bool LoadLanguageLines(const std::string& relativePath, TextLines& lines, QWidget* fatalOwner)
{
    switch (ReadTextFile(AppPath(relativePath), lines)) {
    case TextFileStatus::Read:
        return true;
    case TextFileStatus::Unreadable:
        LanguageFileMissing(relativePath, fatalOwner);
        return false;
    case TextFileStatus::NoMemory:
        MemoryAllocationFatal(fatalOwner);
        return false;
    }
    // Reached only for a status value outside the three cases.
    return false;
}

bool LoadWindowLanguage(const std::string& relativePath, const std::vector<LanguageKey>& keys, QWidget* fatalOwner,
                        KeyMatch match)
{
    TextLines lines;
    if (!LoadLanguageLines(relativePath, lines, fatalOwner))
        return false;
    std::vector<std::string> names;
    names.reserve(keys.size());
    for (const LanguageKey& key : keys)
        names.push_back(key.Key);
    for (const LanguageCaption& caption : ReadLanguageCaptions(lines, LanguagePack, names, match))
        keys[caption.Key].Set(QString::fromStdString(caption.Text));
    return true;
}
