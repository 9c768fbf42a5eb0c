// The link session with one drive over the USB link library.
//
// Threads: the global `Link` serves the GUI thread, the polling thread, the
// download thread and (to drop a vanished drive) the GUI thread's scan
// handling; probe sessions belong to the device monitor thread alone. Each
// operation holds the session's exchange lock for its whole exchange, so the
// bytes of two threads never interleave on the port, whatever the callers do.
// The polling hand-over (SuspendPolling/ResumePolling) is still what keeps
// the polling thread from starting exchanges while another user works.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "od/CODictionary.h"

class Vorxmaster {
public:
    Vorxmaster() = default;
    ~Vorxmaster() = default;  // never touches the port: a disconnect closes it
    Vorxmaster(const Vorxmaster&) = delete;
    Vorxmaster& operator=(const Vorxmaster&) = delete;

    bool OpenPort(const char16_t* portName);
    uint8_t InitPort();
    void ClosePort();
    uint8_t SendBytes(const void* bytes, uint8_t length);
    bool ReceiveBytes(void* buffer, uint8_t length);

    bool OpenSession();
    bool CloseSession();
    bool ReadSerialNumber(uint8_t* buffer16);
    // Refuses (false, nothing sent) anything but exactly 16 characters.
    bool WriteSerialNumber(const char* text);
    bool ReadObject(uint16_t index, uint8_t subIndex, TCOObject& entry);
    // Refuses (false, nothing sent) a value longer than one transfer.
    bool WriteObject(uint16_t index, uint8_t subIndex, const COData& value);
    // As WriteObject, but a drive that answers a size from `narrowestSize`
    // up to the value's Size gets the value's low bytes of that size: a
    // 24-bit or 40- to 56-bit value is held in 4 or 8 bytes, and drives
    // answer either size for it. The caller has checked that the value fits.
    bool WriteObject(uint16_t index, uint8_t subIndex, const COData& value, uint32_t narrowestSize);
    bool DownloadObject(const TCOObject& entry);
    bool ClearDictionary();
    bool SaveDictionary();
    bool Reboot();

    bool IsOpen() const;

    // SaveDictionary waits for the drive's answer in attempts: each attempt
    // receives with this short time-out, then runs `processMessages` (if set)
    // and sleeps. 1000 attempts of about 15 ms give a silent drive up after
    // about 15 s. Tests shorten these.
    struct SaveTiming {
        int attempts = 1000;
        int attemptReceiveTimeoutMs = 5;
        int sleepBetweenAttemptsMs = 10;
    };
    SaveTiming saveTiming;
    std::function<void()> processMessages;

    // The receive time-out of each single receive on the open port (the
    // library's default until set); tests shorten it.
    void SetReceiveTimeout(int milliseconds);
    int ReceiveTimeout() const;  // -1 when the port is not open

private:
    // The unlocked steps of an exchange; callers hold m_exchange.
    void Send(const void* bytes, uint8_t length);
    bool Receive(void* buffer, uint8_t length);
    bool ExpectAck();
    void SendCommand(uint8_t command);  // discards stale input first

    mutable std::mutex m_exchange;
    uint8_t HeaderBuffer[16] = {};
    uint32_t Port = 0;
    std::atomic<bool> m_open{false};
    uint32_t ReceiveLength = 0;
    uint8_t* ReceiveBuffer = nullptr;
};
