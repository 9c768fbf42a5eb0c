// The device monitor: reads the known drive types once, then scans the
// virtual COM ports whenever DeviceChanged is raised (it is raised at start,
// so the first scan follows at once) and hands each scan result on.
//
// Threads: the monitor touches no window and no connection state. It works
// on UnitTypes, its own port table and its own short-lived probe sessions;
// the probe of the connected drive's port simply fails to open, since Link
// holds that port exclusively, so it never disturbs Link's exchanges.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "link/LinkState.h"
#include "link/UnitIdFile.h"
#include "util/StoppableThread.h"

// One listed drive of a scan.
struct ScanEntry {
    DeviceEntry Device;
    std::string SerialNumber;  // up to 16 characters; empty when not read
    bool NotOpened = false;    // the probe could not open the port
};

constexpr int MaxListedDevices = 20;
using ScanResult = std::vector<ScanEntry>;  // at most MaxListedDevices, in scan order

struct DeviceMonitorTiming {
    int ProbeReceiveTimeoutMs = -1;    // per receive of a probe; -1: the link library's own
};

// Lists the ports, keeps those of a known type (a port is listed once per
// matching type) and reads each one's serial number with a probe session.
ScanResult ScanDevices(const UnitType* types, int typeCount, int probeReceiveTimeoutMs = -1);

class DeviceMonitorThread {
public:
    // `onScan` runs on the monitor thread with each result, in scan order;
    // it must hand the result over without waiting for the GUI thread.
    DeviceMonitorThread(std::string unitIdPath, std::function<void(ScanResult)> onScan,
                        DeviceMonitorTiming timing = {});
    ~DeviceMonitorThread();  // Stop()
    DeviceMonitorThread(const DeviceMonitorThread&) = delete;
    DeviceMonitorThread& operator=(const DeviceMonitorThread&) = delete;

    void Start();
    // Ends the thread and waits for it: at most one probe.
    void Stop();

    int ScanCount() const { return m_scanCount; }

private:
    void Execute();

    std::string m_unitIdPath;
    std::function<void(ScanResult)> m_onScan;
    DeviceMonitorTiming m_timing;
    std::atomic<int> m_scanCount{0};
    StoppableThread m_thread;  // last: stopped before the members it uses go
};
