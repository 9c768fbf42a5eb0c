// The USB link library: virtual COM ports of attached drives on Linux serial
// ports. The six functions keep the shape the link session relies on; the
// rest of this header is what the Linux stand-in adds (time-outs, input
// discarding, device-change notification, virtual ports for simulated drives).
//
// Ports are named by their kernel name ("ttyACM0") and opened as /dev/<name>,
// raw and exclusive. Virtual ports come from TESSALINE_VIRTUAL_PORTS, a
// ';'-separated list of NAME=PATH:VID:PID (VID and PID as four hex digits);
// each is listed like a USB port while PATH exists and is opened at PATH.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// One attached virtual COM port device, 28 bytes as the library fills it.
struct VComDeviceInfo {
    char16_t PortName[10];  // NUL-terminated
    uint32_t VendorId;
    uint32_t ProductId;
};
static_assert(sizeof(VComDeviceInfo) == 28, "the device record is 28 bytes");

constexpr int VComMaxDevices = 20;  // the caller's table holds 20 records

// Nonzero when the port is open; the handle is written into *port (0 when
// the open failed). A port that another opener holds does not open.
uint8_t _Vorx_OpenCOM(const char16_t* portName, uint32_t* port);
// Drops whatever was pending in either direction.
uint8_t _Vorx_InitCOM(uint32_t* port);
// Writes 0 into *port; nonzero when a port was open under the handle.
uint8_t _Vorx_CloseCOM(uint32_t* port);
// Nonzero once every byte went to the port within the transmit time-out.
uint8_t _Vorx_Transmit(uint32_t port, const uint8_t* data, uint8_t length);
// Nonzero only when exactly `length` bytes arrived within the receive time-out.
uint8_t _Vorx_Receive(uint32_t port, uint8_t* buffer, uint8_t length);
// Fills at most VComMaxDevices records and writes their number into *count.
uint8_t _GetVCOMDevices(VComDeviceInfo* devices, int32_t* count);

// --- Linux stand-in additions ---------------------------------------------

constexpr int VComDefaultReceiveTimeoutMs = 300;
constexpr int VComDefaultTransmitTimeoutMs = 1000;

// Receive time-out of one open port: each _Vorx_Receive call waits at most
// this long, counted from the call's start (0: take only what has already
// arrived). Negative values count as 0. VComReceiveTimeout gives -1 for a
// handle that is not open.
void VComSetReceiveTimeout(uint32_t port, int milliseconds);
int VComReceiveTimeout(uint32_t port);
// How long one _Vorx_Transmit may wait for the port to take its bytes.
void VComSetTransmitTimeout(uint32_t port, int milliseconds);
// Drops every byte that has arrived but not been received yet.
void VComDiscardInput(uint32_t port);
// True when the handle is not open or its device has hung up or failed.
bool VComPortGone(uint32_t port);
// True when the open port's path no longer leads to the device it opened:
// the path has gone, or a replugged drive's new device lies behind it.
// False for a handle that is not open.
bool VComPortReplaced(uint32_t port);

// Lists USB ports by walking <root>/class/tty instead of asking udev, so the
// listing can be tried on a fake sysfs tree. nullptr returns to the real one.
void VComSetSysfsRootForTesting(const char* root);
std::string VComSysfsRootForTesting();  // empty: the real one

// Device-change notification: calls `onChange` on the watcher's own thread
// for every batch of tty or usb events (a udev monitor where a udev daemon
// runs, otherwise a kernel monitor), and whenever the listed ports differ
// from the last listing the watcher saw after a tty node came or went in
// /dev (seen at once) or something changed behind a virtual port's path
// (looked at every `rescanIntervalMs`). Listings differ also when a port's
// name and IDs stayed but its node, link or class entry is a new one (a
// replug). Where /dev cannot be watched, the whole listing is compared every
// `rescanIntervalMs`. The first listing is taken before the constructor
// returns.
// The callback must not destroy the watcher.
class VComDeviceWatcher {
public:
    explicit VComDeviceWatcher(std::function<void()> onChange, int rescanIntervalMs = 1000);
    ~VComDeviceWatcher();  // stops and joins the watching thread
    VComDeviceWatcher(const VComDeviceWatcher&) = delete;
    VComDeviceWatcher& operator=(const VComDeviceWatcher&) = delete;

private:
    struct Impl;
    Impl* m_impl;
};
