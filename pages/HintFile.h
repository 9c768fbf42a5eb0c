// The value editor's help texts, dictionary/<VID4><PID4>/Hint.hlp: an entry
// is a header line "[IIII][SS][language]" (upper-case hexadecimal) and the
// lines after it up to a line that begins with "[end]".
#pragma once

#include <cstdint>
#include <string>

#include "util/TextLines.h"

// The text of the first entry whose header begins a line, for the object and
// the language given; false (and no text) when there is none.
bool FindHintText(const TextLines& lines, uint32_t index, uint32_t subIndex, const std::string& languagePack,
                  TextLines& text);
