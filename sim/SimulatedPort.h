// A simulated drive reachable through the link library as a virtual port:
// the drive's pseudo-terminal is linked into a fresh temporary folder and
// NAME=LINK:VID:PID is added to TESSALINE_VIRTUAL_PORTS. For tests and
// benchmarks; set up before any thread reads the environment.
#pragma once

#include <cstdint>
#include <string>

#include "sim/DriveSim.h"

class SimulatedPort {
public:
    explicit SimulatedPort(std::string portName = "vsim0", uint16_t vendorId = 0x1A2B, uint16_t productId = 0x00C4);
    ~SimulatedPort();  // stops the drive, drops the port from the environment, removes the folder
    SimulatedPort(const SimulatedPort&) = delete;
    SimulatedPort& operator=(const SimulatedPort&) = delete;

    // Loads the EDS file and starts the drive; false with a message otherwise.
    bool Start(const std::string& edsPath, std::string* message = nullptr);

    DriveSim& Drive() { return m_drive; }
    const std::string& Name() const { return m_name; }
    const char16_t* Name16() const { return m_name16.c_str(); }
    const std::string& LinkPath() const { return m_linkPath; }

private:
    void RemoveFromEnvironment();

    DriveSim m_drive;
    std::string m_name;
    std::u16string m_name16;
    uint16_t m_vendorId;
    uint16_t m_productId;
    std::string m_folder;
    std::string m_linkPath;
    std::string m_entry;
};
