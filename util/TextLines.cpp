#include "util/TextLines.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

std::vector<std::string_view> SplitLineViews(std::string_view text)
{
    // One pass, two vectorised searches a line (the next LF, then a CR
    // before it) in place of a test of every byte against both: large files
    // come here. The LF found is kept while it lies ahead, so files whose
    // lines end in lone CRs are not searched to their end for every line.
    std::vector<std::string_view> lines;
    const char* const data = text.data();
    const size_t size = text.size();
    auto findLf = [&](size_t from) {
        const void* lf = std::memchr(data + from, '\n', size - from);
        return lf == nullptr ? size : static_cast<size_t>(static_cast<const char*>(lf) - data);
    };
    size_t nextLf = size == 0 ? 0 : findLf(0);
    // Made once, without counting the lines first, for the large files read
    // (an EDS line takes about 17 bytes with its CR LF); a file of shorter
    // lines grows it.
    lines.reserve(size / 16 + 1);
    size_t begin = 0;
    while (begin < size) {
        if (nextLf < begin)
            nextLf = findLf(begin);
        const void* cr = std::memchr(data + begin, '\r', nextLf - begin);
        const size_t end = cr == nullptr ? nextLf : static_cast<size_t>(static_cast<const char*>(cr) - data);
        lines.emplace_back(data + begin, end - begin);
        if (end == size)
            break;
        begin = end + 1;
        if (data[end] == '\r' && begin < size && data[begin] == '\n')
            ++begin;
    }
    return lines;
}

TextLines SplitLines(std::string_view text)
{
    const std::vector<std::string_view> views = SplitLineViews(text);
    return TextLines(views.begin(), views.end());
}

bool LoadFileBytes(const std::string& path, std::string& bytes)
{
    bytes.clear();
    // Opening a FIFO for reading would wait for a writer: the open must not
    // block, and only a regular file is read after it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // One read of the whole file where its size is known; a file that grew
    // meanwhile is read on in chunks.
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t filled = 0;
    char chunk[65536];
    for (;;) {
        const bool intoText = filled < bytes.size();
        const ssize_t got = intoText ? ::read(fd, bytes.data() + filled, bytes.size() - filled)
                                     : ::read(fd, chunk, sizeof chunk);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            bytes.clear();
            return false;
        }
        if (intoText) {
            filled += static_cast<size_t>(got);
        } else {
            bytes.append(chunk, static_cast<size_t>(got));
            filled = bytes.size();
        }
    }
    bytes.resize(filled);
    return true;
}

bool LoadTextFile(const std::string& path, std::string& text)
{
    if (!LoadFileBytes(path, text))
        return false;
    // A UTF-8 byte order mark is not part of the first line.
    if (std::string_view(text).substr(0, 3) == "\xEF\xBB\xBF")
        text.erase(0, 3);
    return true;
}

bool LoadTextLines(const std::string& path, TextLines& lines)
{
    lines.clear();
    std::string text;
    if (!LoadTextFile(path, text))
        return false;
    lines = SplitLines(text);
    return true;
}

TextFileStatus ReadTextFile(const std::string& path, TextLines& lines)
{
    try {
        return LoadTextLines(path, lines) ? TextFileStatus::Read : TextFileStatus::Unreadable;
    } catch (const std::bad_alloc&) {
        lines.clear();
        lines.shrink_to_fit();
        return TextFileStatus::NoMemory;
    }
}

bool SaveTextLinesAtomic(const std::string& path, const TextLines& lines)
{
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file)
            return false;
        for (const std::string& line : lines)
            file << line << "\r\n";
        file.flush();
        if (!file) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string ToLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = ToLower(c);
    return out;
}

std::string ToUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
