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

std::string Trim(std::string_view text);  // blanks and control characters at both ends
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
bool StartsWith(std::string_view text, std::string_view prefix);
bool Contains(std::string_view text, std::string_view part);
