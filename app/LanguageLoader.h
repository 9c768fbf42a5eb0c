// Loading a window's captions from its language file, and the fatal ends
// of that loading.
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
// KillApplication; so is no memory for its lines. The result is then false.
bool LoadWindowLanguage(const std::string& relativePath, const std::vector<LanguageKey>& keys, QWidget* fatalOwner,
                        KeyMatch match = KeyMatch::Anywhere);

// Reads a window's language file, with its fatal ends; the lines are read
// only when the result is true.
bool LoadLanguageLines(const std::string& relativePath, TextLines& lines, QWidget* fatalOwner);

// The fatal message of a language file that cannot be read, and the exit.
void LanguageFileMissing(const std::string& relativePath, QWidget* owner);

// How a fatal error ends the program: at once (KillApplication), or, in the
// main window, by asking the application to end.
enum class FatalEnd { Kill, AskToEnd };

// "Memory allocation error. Application will be closed." (caption "Error",
// error icon), then the end.
void MemoryAllocationFatal(QWidget* owner, FatalEnd end = FatalEnd::Kill);
