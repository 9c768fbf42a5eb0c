// Device-change notification. At rest it costs next to nothing: the full
// port listing (a walk over every tty device) runs only when something hints
// at a change: a udev or kernel event, a tty node appearing in or leaving
// /dev, or a change behind one of the virtual ports' paths, which is looked
// at once per rescan interval (a statx(), a readlink() and a stat() per
// virtual port). Ports are compared by what lies behind their paths, not by
// name alone, so a drive replugged between two looks is a change too.
#include "vcom/VComLink.h"

#include "vcom/VComPortList.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// A listed port and what lay behind it when it was listed: its path (a
// virtual port's PATH, a USB port's /dev node) and its entry in the tty
// class folder. A port unplugged and plugged in again between two listings
// keeps its name and IDs, but not these.
struct SeenPort {
    VComPortEntry port;
    VComPathLook node;
    VComPathLook classEntry;
    bool operator==(const SeenPort&) const = default;
};

std::vector<SeenPort> SeenPorts()
{
    auto ports = ListVComPorts();
    std::sort(ports.begin(), ports.end(), [](const VComPortEntry& a, const VComPortEntry& b) {
        if (a.name != b.name)
            return a.name < b.name;
        if (a.vendorId != b.vendorId)
            return a.vendorId < b.vendorId;
        return a.productId < b.productId;
    });
    const std::string testingRoot = VComSysfsRootForTesting();
    const std::string ttyClass = (testingRoot.empty() ? std::string("/sys") : testingRoot) + "/class/tty/";
    std::vector<SeenPort> seen;
    seen.reserve(ports.size());
    for (VComPortEntry& port : ports) {
        VComPathLook node = LookBehindPath(VComPortPath(port.name));
        VComPathLook classEntry = LookBehindPath(ttyClass + port.name);
        seen.push_back({std::move(port), std::move(node), std::move(classEntry)});
    }
    return seen;
}

struct VirtualPortLook {
    std::string name;
    std::string path;
    VComPathLook look;
    bool operator==(const VirtualPortLook&) const = default;
};

// What lies behind each virtual port's path now: a path that vanishes and
// comes back between two looks still differs.
std::vector<VirtualPortLook> VirtualPortLooks()
{
    std::vector<VirtualPortLook> looks;
    for (VComVirtualPort& port : VirtualPortsFromEnvironment()) {
        VComPathLook look = LookBehindPath(port.path);
        looks.push_back({std::move(port.name), std::move(port.path), std::move(look)});
    }
    return looks;
}

}  // namespace

struct VComDeviceWatcher::Impl {
    std::function<void()> onChange;
    int rescanIntervalMs = 1000;
    int stopEvent = -1;
    int nodeWatch = -1;  // inotify on the folder where tty nodes come and go
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    std::vector<SeenPort> known;
    std::vector<VirtualPortLook> knownVirtual;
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

    // Kernel events do not reach every container; a tty node appearing in
    // /dev does. A listing from a fake sysfs tree watches that tree's tty
    // class folder instead.
    void OpenNodeWatch()
    {
        nodeWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (nodeWatch < 0)
            return;
        const std::string testingRoot = VComSysfsRootForTesting();
        const std::string folder = testingRoot.empty() ? "/dev" : testingRoot + "/class/tty";
        if (::inotify_add_watch(nodeWatch, folder.c_str(),
                                IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB) < 0) {
            ::close(nodeWatch);
            nodeWatch = -1;
        }
    }

    // True when an event named a tty node (or the queue overflowed).
    bool TakeNodeEvents()
    {
        alignas(inotify_event) char buffer[4096];
        bool tty = false;
        for (;;) {
            const ssize_t got = ::read(nodeWatch, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_Q_OVERFLOW) ||
                    (event->len > 0 && std::strncmp(event->name, "tty", 3) == 0))
                    tty = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return tty;
    }

    void Relist(bool notifyAnyway)
    {
        // The virtual ports first: one that changes during the listing then
        // differs at the next rescan.
        knownVirtual = VirtualPortLooks();
        std::vector<SeenPort> current = SeenPorts();
        if (current != known || notifyAnyway) {
            known = std::move(current);
            onChange();
        }
    }

    void Run()
    {
        using Clock = std::chrono::steady_clock;
        auto nextRescan = Clock::now() + std::chrono::milliseconds(rescanIntervalMs);
        for (;;) {
            pollfd entries[3] = {{stopEvent, POLLIN, 0}, {-1, POLLIN, 0}, {nodeWatch, POLLIN, 0}};
            if (monitor != nullptr)
                entries[1].fd = udev_monitor_get_fd(monitor);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextRescan - Clock::now()).count();
            const int ready = ::poll(entries, 3, static_cast<int>(std::max<long long>(left, 0)));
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
                if (any)
                    Relist(true);  // taken now, so the rescan does not report it again
            } else if (entries[1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                udev_monitor_unref(monitor);
                monitor = nullptr;  // the node watch and the rescan carry on
            }

            if (entries[2].revents & POLLIN) {
                if (TakeNodeEvents())
                    Relist(false);
            } else if (entries[2].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                ::close(nodeWatch);
                nodeWatch = -1;  // back to the full rescan
            }

            if (Clock::now() >= nextRescan) {
                // Without the node watch nothing else sees a USB port come or go.
                if (nodeWatch < 0 || VirtualPortLooks() != knownVirtual)
                    Relist(false);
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
    m_impl->OpenNodeWatch();
    // Taken before the constructor returns: any change after it is reported.
    m_impl->knownVirtual = VirtualPortLooks();
    m_impl->known = SeenPorts();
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
    if (m_impl->nodeWatch >= 0)
        ::close(m_impl->nodeWatch);
    if (m_impl->stopEvent >= 0)
        ::close(m_impl->stopEvent);
    delete m_impl;
}
