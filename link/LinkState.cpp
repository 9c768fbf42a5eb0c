/*
 * Defines the shared connection state and lets listed drives be compared and printed: equality
 * takes all ten port characters, both IDs and the name up to its NUL, and the port text ends at
 * the port name's first NUL.
 */
#include "link/LinkState.h"

#include <cstring>

Vorxmaster Link;
Watched<bool> Connected{false};
Watched<bool> DeviceChanged{true};  // the first device scan runs at once
DeviceEntry ConnectedDevice;
DeviceEntry DeviceList[20];
int DeviceCount = 0;
int SelectedDeviceRow = 0;
std::string ConnectedSerialNumber;
std::atomic<unsigned> ConnectionCount{0};

bool DeviceEntry::operator==(const DeviceEntry& other) const
{
    return std::char_traits<char16_t>::compare(PortName, other.PortName, 10) == 0
        && VendorId == other.VendorId && ProductId == other.ProductId
        && std::strncmp(DeviceName, other.DeviceName, sizeof DeviceName) == 0;
}

std::string DeviceEntry::PortNameText() const
{
    std::string text;
    for (char16_t c : PortName) {
        if (c == 0)
            break;
        // Characters from 0x80 up do not fit one 8-bit byte as they are and become '?', so a port
        // name "COMé" reads "COM?".
        text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return text;
}
