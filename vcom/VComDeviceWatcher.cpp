#include "vcom/VComLink.h"

#include "vcom/VComPortList.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace {

std::vector<VComPortEntry> SortedPorts()
{
    auto ports = ListVComPorts();
    std::sort(ports.begin(), ports.end(), [](const VComPortEntry& a, const VComPortEntry& b) {
        if (a.name != b.name)
            return a.name < b.name;
        if (a.vendorId != b.vendorId)
            return a.vendorId < b.vendorId;
        return a.productId < b.productId;
    });
    return ports;
}

}  // namespace

struct VComDeviceWatcher::Impl {
    std::function<void()> onChange;
    int rescanIntervalMs = 1000;
    int stopEvent = -1;
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    std::vector<VComPortEntry> known;
    std::thread thread;

    void OpenMonitor()
    {
        context = udev_new();
        if (context == nullptr)
            return;
        // Without a udev daemon a "udev" monitor is created but stays silent.
        const bool daemonRuns = ::access("/run/udev/control", F_OK) == 0;
        monitor = udev_monitor_new_from_netlink(context, daemonRuns ? "udev" : "kernel");
        if (monitor == nullptr)
            return;
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr);
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", nullptr);
        if (udev_monitor_enable_receiving(monitor) < 0) {
            udev_monitor_unref(monitor);
            monitor = nullptr;
        }
    }

    void Run()
    {
        using Clock = std::chrono::steady_clock;
        auto nextRescan = Clock::now() + std::chrono::milliseconds(rescanIntervalMs);
        for (;;) {
            pollfd entries[2] = {{stopEvent, POLLIN, 0}, {-1, POLLIN, 0}};
            if (monitor != nullptr)
                entries[1].fd = udev_monitor_get_fd(monitor);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextRescan - Clock::now()).count();
            const int ready = ::poll(entries, 2, static_cast<int>(std::max<long long>(left, 0)));
            if (ready < 0 && errno != EINTR)
                return;
            if (entries[0].revents != 0)
                return;

            if (entries[1].revents & POLLIN) {
                bool any = false;
                while (udev_device* device = udev_monitor_receive_device(monitor)) {
                    udev_device_unref(device);
                    any = true;
                }
                if (any) {
                    // Taken now, so the rescan does not report this change a second time.
                    known = SortedPorts();
                    onChange();
                }
            } else if (entries[1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                udev_monitor_unref(monitor);
                monitor = nullptr;  // the rescan carries on alone
            }

            if (Clock::now() >= nextRescan) {
                std::vector<VComPortEntry> current = SortedPorts();
                if (current != known) {
                    known = std::move(current);
                    onChange();
                }
                nextRescan = Clock::now() + std::chrono::milliseconds(rescanIntervalMs);
            }
        }
    }
};

VComDeviceWatcher::VComDeviceWatcher(std::function<void()> onChange, int rescanIntervalMs)
    : m_impl(new Impl)
{
    m_impl->onChange = onChange ? std::move(onChange) : [] {};
    m_impl->rescanIntervalMs = std::max(rescanIntervalMs, 10);
    m_impl->stopEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_impl->OpenMonitor();
    // Taken before the constructor returns: any change after it is reported.
    m_impl->known = SortedPorts();
    if (m_impl->stopEvent >= 0)
        m_impl->thread = std::thread([impl = m_impl] { impl->Run(); });
}

VComDeviceWatcher::~VComDeviceWatcher()
{
    if (m_impl->thread.joinable()) {
        const uint64_t one = 1;
        while (::write(m_impl->stopEvent, &one, sizeof one) < 0 && errno == EINTR) {
        }
        m_impl->thread.join();
    }
    if (m_impl->monitor != nullptr)
        udev_monitor_unref(m_impl->monitor);
    if (m_impl->context != nullptr)
        udev_unref(m_impl->context);
    if (m_impl->stopEvent >= 0)
        ::close(m_impl->stopEvent);
    delete m_impl;
}
