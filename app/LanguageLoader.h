// Loading a window's captions from its language file.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "app/LanguageFile.h"

class QWidget;

struct LanguageKey {
    std::string Key;
    std::function<void(const QString&)> Set;
};

// Reads AppDir + `relativePath`, takes the block of the language in use and
// sets the target of every key a line holds (the last matching line wins).
// A file that cannot be read is fatal: "<AppDir><file> not found. Application
// will be closed." (caption "Error", owner `fatalOwner`, null for none), then
// KillApplication; the result is then false.
bool LoadWindowLanguage(const std::string& relativePath, const std::vector<LanguageKey>& keys, QWidget* fatalOwner,
                        KeyMatch match = KeyMatch::Anywhere);

// The fatal message of a language file that cannot be read, and the exit.
void LanguageFileMissing(const std::string& relativePath, QWidget* owner);
