// Program-wide state of the main unit that every window reads.
#pragma once

#include <string>
#include <string_view>

extern std::string ExeFileName;   // the executable's file name
extern std::string AppDir;        // the executable's folder, ending in '/'
extern std::string LanguagePack;  // name of the interface language in use

// AppDir followed by a relative path ("settings/StartConfig.cfg").
std::string AppPath(std::string_view relative);

// Sets ExeFileName and AppDir from the running executable's full path.
void SetAppDirFromExecutable(const std::string& executablePath);
// The running executable's full path (/proc/self/exe), unless a test set another.
std::string ExecutablePath();
void OverrideExecutablePathForTesting(const std::string& path);
