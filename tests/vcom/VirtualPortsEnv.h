// Sets TESSALINE_VIRTUAL_PORTS for one test and restores it afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// The constructor saves the variable's earlier value, and the destructor restores it, or unsets
// the variable if it had none, so a test's setting never leaks into later tests.
class VirtualPortsEnv {
public:
    explicit VirtualPortsEnv(const std::string& value)
    {
        if (const char* old = std::getenv(kName))
            m_old = old;
        Set(value);
    }
    ~VirtualPortsEnv()
    {
        if (m_old)
            ::setenv(kName, m_old->c_str(), 1);
        else
            ::unsetenv(kName);
    }
    // A copy would restore the saved value a second time when it is destroyed.
    VirtualPortsEnv(const VirtualPortsEnv&) = delete;
    VirtualPortsEnv& operator=(const VirtualPortsEnv&) = delete;

    void Set(const std::string& value) { ::setenv(kName, value.c_str(), 1); }

private:
    static constexpr const char* kName = "TESSALINE_VIRTUAL_PORTS";
    std::optional<std::string> m_old;
};
