/*
 * Finds the known drives on the virtual COM ports and runs the background monitor that repeats the
 * search. ScanDevices asks the link library for the ports, matches each against every UnitType by
 * vendor and product ID, and reads each match's serial number through a short probe session of its
 * own. DeviceMonitorThread::Execute loads the UnitType table once, then scans each time
 * DeviceChanged is found raised and passes the result to the onScan callback. A file that cannot
 * be read ends the thread after RaiseWorkerFatal.
 */
#include "link/DeviceMonitorThread.h"

#include <chrono>

#include "app/Globals.h"
#include "link/Vorxmaster.h"
#include "link/WorkerFatal.h"
#include "vcom/VComLink.h"

namespace {

// The serial number of the drive on `portName`, or nothing when the port
// does not open. The probe sends no session command: the serial number
// request needs none.
std::string ProbeSerialNumber(const char16_t* portName, int receiveTimeoutMs, bool& opened)
{
    // A Vorxmaster of its own for each probe, separate from Link.
    Vorxmaster probe;
    opened = probe.OpenPort(portName);
    if (!opened)
        return {};
    probe.InitPort();
    // A negative time-out keeps the link library's own.
    if (receiveTimeoutMs >= 0)
        probe.SetReceiveTimeout(receiveTimeoutMs);
    uint8_t buffer[16] = {};
    const bool read = probe.ReadSerialNumber(buffer);
    probe.ClosePort();
    if (!read)
        return {};
    std::string serial;
    // Bytes up to the first NUL; 16 non-zero bytes give a 16-character number.
    for (uint8_t byte : buffer) {
        if (byte == 0)
            break;
        serial.push_back(static_cast<char>(byte));
    }
    return serial;
}

}  // namespace

ScanResult ScanDevices(const UnitType* types, int typeCount, int probeReceiveTimeoutMs)
{
    VComDeviceInfo ports[VComMaxDevices] = {};
    int32_t count = 0;
    // The reported count is clamped to 0..VComMaxDevices before it indexes ports.
    _GetVCOMDevices(ports, &count);
    if (count < 0)
        count = 0;
    if (count > VComMaxDevices)
        count = VComMaxDevices;

    ScanResult result;
    for (int i = 0; i < count; ++i) {
        ports[i].PortName[9] = 0;  // the record's name is NUL-terminated within its 10 characters
        // A port matching two types is listed twice.
        for (int j = 0; j < typeCount; ++j) {
            if (ports[i].VendorId != types[j].VendorId || ports[i].ProductId != types[j].ProductId)
                continue;
            // At MaxListedDevices the whole scan ends; later ports are not probed.
            if (static_cast<int>(result.size()) >= MaxListedDevices)
                return result;
            ScanEntry entry;
            std::char_traits<char16_t>::copy(entry.Device.PortName, ports[i].PortName, 10);
            entry.Device.VendorId = ports[i].VendorId;
            entry.Device.ProductId = ports[i].ProductId;
            std::char_traits<char>::copy(entry.Device.DeviceName, types[j].DeviceName, sizeof entry.Device.DeviceName);
            // Terminated even when the type's name fills the array.
            entry.Device.DeviceName[sizeof entry.Device.DeviceName - 1] = 0;
            bool opened = false;
            // Each probe blocks the scan for up to its receive time-out.
            entry.SerialNumber = ProbeSerialNumber(entry.Device.PortName, probeReceiveTimeoutMs, opened);
            entry.NotOpened = !opened;
            result.push_back(entry);
        }
    }
    return result;
}

DeviceMonitorThread::DeviceMonitorThread(std::string unitIdPath, std::function<void(ScanResult)> onScan,
                                         DeviceMonitorTiming timing)
    : m_unitIdPath(std::move(unitIdPath)), m_onScan(std::move(onScan)), m_timing(timing)
{
}

DeviceMonitorThread::~DeviceMonitorThread() { Stop(); }

void DeviceMonitorThread::Start()
{
    m_thread.Start([this] { Execute(); });
}

void DeviceMonitorThread::Stop() { m_thread.Stop(); }

void DeviceMonitorThread::Execute()
{
    TextLines lines;
    switch (ReadTextFile(m_unitIdPath, lines)) {
    case TextFileStatus::Read:
        break;
    case TextFileStatus::Unreadable:
        RaiseWorkerFatal({AppPath("devices/UnitID.cfg") + " not found. Application will be closed.", true});
        return;
    case TextFileStatus::NoMemory:
        RaiseWorkerFatal({MemoryAllocationFatalText, false});
        return;
    }
    // Fills the shared UnitTypes table once, before any scan.
    UnitTypeCount = ParseUnitTypes(lines, UnitTypes);

    // Woken by every change of the shared state, DeviceChanged among them.
    const int listener = AddStateListener([this] { m_thread.Wake(); });
    while (!m_thread.Stopping()) {
        // Clears the flag as it reads it, so a raise during a scan brings another scan.
        if (!DeviceChanged.exchange(false)) {
            m_thread.WaitForWake();
            continue;
        }
        ScanResult result = ScanDevices(UnitTypes, UnitTypeCount, m_timing.ProbeReceiveTimeoutMs);
        // A result finished after Stop is dropped without calling onScan.
        if (m_thread.Stopping())
            break;
        m_onScan(std::move(result));
        ++m_scanCount;
    }
    RemoveStateListener(listener);
}
