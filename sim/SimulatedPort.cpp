/*
 * Loads the EDS file into the owned DriveSim and starts it, links its slave into a fresh temporary
 * folder, then appends one entry to TESSALINE_VIRTUAL_PORTS; the destructor undoes these in
 * reverse, removing only its own entry.
 */
#include "sim/SimulatedPort.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

std::string Environment()
{
    const char* text = std::getenv("TESSALINE_VIRTUAL_PORTS");
    // An unset variable reads as an empty list.
    return text ? text : "";
}

}  // namespace

SimulatedPort::SimulatedPort(std::string portName, uint16_t vendorId, uint16_t productId)
    : m_name(std::move(portName)), m_name16(m_name.begin(), m_name.end()), m_vendorId(vendorId),
      m_productId(productId)
{
}

SimulatedPort::~SimulatedPort()
{
    m_drive.Stop();
    RemoveFromEnvironment();
    if (!m_linkPath.empty())
        ::unlink(m_linkPath.c_str());
    if (!m_folder.empty())
        ::rmdir(m_folder.c_str());
}

bool SimulatedPort::Start(const std::string& edsPath, std::string* message)
{
    // The drive is started before the folder exists, so a bad EDS file leaves nothing to clean up.
    if (!m_drive.LoadEdsFile(edsPath, message) || !m_drive.Start(message))
        return false;
    char folder[] = "/tmp/tessaline-sim-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        if (message)
            *message = "cannot create a temporary folder";
        return false;
    }
    m_folder = folder;
    m_linkPath = m_folder + "/" + m_name;
    if (!m_drive.CreateLink(m_linkPath)) {
        if (message)
            *message = "cannot link " + m_linkPath;
        return false;
    }
    char ids[16];
    // The defaults give ":1A2B:00C4", eleven characters, which fit the buffer with room to spare.
    std::snprintf(ids, sizeof ids, ":%04X:%04X", m_vendorId, m_productId);
    m_entry = m_name + "=" + m_linkPath + ids;
    std::string list = Environment();
    // A semicolon goes only between entries, never first.
    list += (list.empty() ? "" : ";") + m_entry;
    ::setenv("TESSALINE_VIRTUAL_PORTS", list.c_str(), 1);
    return true;
}

void SimulatedPort::RemoveFromEnvironment()
{
    if (m_entry.empty())
        return;
    const std::string list = Environment();
    std::string kept;
    size_t start = 0;
    // The `<=` lets the text after the last semicolon be visited; empty items from doubled
    // semicolons are dropped.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string item = list.substr(start, end - start);
        if (!item.empty() && item != m_entry)
            kept += (kept.empty() ? "" : ";") + item;
        start = end + 1;
    }
    if (kept.empty())
        ::unsetenv("TESSALINE_VIRTUAL_PORTS");
    else
        ::setenv("TESSALINE_VIRTUAL_PORTS", kept.c_str(), 1);
    // Clearing the entry makes a second call do nothing.
    m_entry.clear();
}
