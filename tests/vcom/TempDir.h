// A fresh directory under the system's temp folder, removed with its contents.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

class TempDir {
public:
    TempDir()
    {
        // mkdtemp overwrites the XXXXXX in the string's own buffer; if it fails, m_path stays
        // empty, and callers check for that.
        std::string pattern = (std::filesystem::temp_directory_path() / "tessaline-vcom-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~TempDir()
    {
        // The error_code overload is used so that removal never throws from the destructor.
        std::error_code error;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

    static void WriteFile(const std::filesystem::path& file, const std::string& text)
    {
        // Missing parent folders are created first, so nested names such as
        // "sys/devices/usb1/1-2/idVendor" can be written.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

private:
    std::filesystem::path m_path;
};
