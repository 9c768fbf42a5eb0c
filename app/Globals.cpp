#include "app/Globals.h"

#include <climits>
#include <unistd.h>

std::string ExeFileName;
std::string AppDir;
std::string LanguagePack;

static std::string s_executableOverride;

std::string AppPath(std::string_view relative) { return AppDir + std::string(relative); }

void SetAppDirFromExecutable(const std::string& executablePath)
{
    // The folder is everything up to the last separator, so a folder that
    // happens to contain the file's own name is kept whole.
    const size_t slash = executablePath.rfind('/');
    ExeFileName = slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
    AppDir = slash == std::string::npos ? std::string("./") : executablePath.substr(0, slash + 1);
}

std::string ExecutablePath()
{
    if (!s_executableOverride.empty())
        return s_executableOverride;
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}

void OverrideExecutablePathForTesting(const std::string& path) { s_executableOverride = path; }
