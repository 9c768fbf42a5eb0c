// Text files as lists of lines: CR LF, LF and a lone CR each end a line; a
// line end after the last line adds no line. Bytes are kept as they are
// (the program's data files are UTF-8, mostly plain ASCII).
#pragma once

#include <string>
#include <string_view>
#include <vector>

using TextLines = std::vector<std::string>;

TextLines SplitLines(std::string_view text);
// The same lines as views into `text`, for readers of large files.
std::vector<std::string_view> SplitLineViews(std::string_view text);
// The one way the program reads a file: only a regular file is read, and it
// is opened without blocking, so a FIFO or a device in its place fails at
// once instead of hanging the caller. False when the file cannot be read
// (missing, not a regular file, a read error), `bytes` then empty.
bool LoadFileBytes(const std::string& path, std::string& bytes);
// The file's bytes without a UTF-8 byte order mark; fails as LoadFileBytes.
bool LoadTextFile(const std::string& path, std::string& text);
// False when the file cannot be read (missing, not a regular file, a read
// error); `lines` is then left empty. Only std::bad_alloc escapes.
bool LoadTextLines(const std::string& path, TextLines& lines);
// The message of every fatal allocation failure of the program.
inline constexpr const char* MemoryAllocationFatalText = "Memory allocation error. Application will be closed.";

enum class TextFileStatus { Read, Unreadable, NoMemory };
// LoadTextLines that never throws: an allocation failure is NoMemory.
TextFileStatus ReadTextFile(const std::string& path, TextLines& lines);
// Writes the lines (each followed by CR LF) to a temporary file beside `path`
// and renames it over `path`, so a failed write never leaves a cut file.
bool SaveTextLinesAtomic(const std::string& path, const TextLines& lines);

// `text` without the blanks and control characters (every byte up to the
// space) at both ends, as a view into it. Inline: readers of large files
// trim every value.
inline std::string_view Trim(std::string_view text)
{
    const auto blankOrControl = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blankOrControl(text.back()))
        text.remove_suffix(1);
    return text;
}
// Not of a temporary string: the view would outlive it.
std::string_view Trim(std::string&& text) = delete;
// ASCII letters only; other bytes, UTF-8 included, stay as they are.
constexpr char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string ToLower(std::string_view text);
// Whether ToLower(text) is `lower`, without making it.
inline bool EqualsLowered(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (ToLower(text[i]) != lower[i])
            return false;
    return true;
}
std::string ToUpper(std::string_view text);
bool StartsWith(std::string_view text, std::string_view prefix);
bool Contains(std::string_view text, std::string_view part);
