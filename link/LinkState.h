// Connection state shared by the windows and the worker threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "link/Vorxmaster.h"
#include "util/WatchedState.h"

// One listed drive: its port (from the link library's listing) and the
// name of its known type.
struct DeviceEntry {
    char16_t PortName[10] = {};
    uint32_t VendorId = 0;
    uint32_t ProductId = 0;
    char DeviceName[256] = {};

    bool operator==(const DeviceEntry& other) const;
    std::string PortNameText() const;  // the port name up to its NUL, as 8-bit text
};

extern Vorxmaster Link;                   // the one session with the connected drive
extern Watched<bool> Connected;           // set only by a connect, cleared by every disconnect
extern Watched<bool> DeviceChanged;       // set by device-change notifications, taken by the device monitor
extern DeviceEntry ConnectedDevice;       // the drive connected last; GUI thread only
extern DeviceEntry DeviceList[20];        // the listed drives, entry k in device list row k+1; GUI thread only
extern int DeviceCount;                   // valid entries of DeviceList; GUI thread only
extern int SelectedDeviceRow;             // device list row of the connection; GUI thread only
extern std::string ConnectedSerialNumber; // serial number read when the connection was made; GUI thread only
// Counts the connections made, so that a disconnect and a new connect
// between two looks at `Connected` are still seen as a new connection.
extern std::atomic<unsigned> ConnectionCount;
