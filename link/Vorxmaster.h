// The link session with one drive over the USB link library.
//
// Threads: the global `Link` serves the GUI thread, the polling thread, the
// download thread and (to drop a vanished drive) the GUI thread's scan
// handling; probe sessions belong to the device monitor thread alone. Each
// operation holds the session's exchange lock for its whole exchange, so the
// bytes of two threads never interleave on the port, whatever the callers do.
// The polling hand-over (SuspendPolling/ResumePolling) is still what keeps
// the polling thread from starting exchanges while another user works.
//
// A long series of exchanges that nothing may interleave with (a dictionary
// download) holds the session for its thread: while it does, every
// operation from another thread is refused at once (false, nothing sent),
// and a ClosePort from another thread is carried out when the hold ends.
//
// After an operation fails part way (a time-out, a wrong byte), the drive may
// still answer it late; the next command first drains the input until the
// line has been quiet for `resyncQuietMs`, so a late answer never becomes
// the start of a later one.
//
// A quiet line proves nothing while the drive is still busy with the failed
// operation (a save to its EEPROM): when the host gave up waiting with the
// drive silent, the drive still owes that answer, and the answer carries
// nothing that tells it from the answer to a later command. What may go
// meanwhile depends on the answer owed:
// - a single Ack (a save, a write, any command but the two reads): a late Ack
//   would shift whatever follows, so every operation is refused (false,
//   nothing sent);
// - a read's blocks (an object or the serial number): a later ReadObject
//   still goes, after the usual drain, since its own Ack, header and sizes
//   refuse an answer shifted by a stray block; the rest is refused, as a
//   stray Ack could make it succeed. A later read that completes in full
//   shows that the drive answers in order again: it dropped the answer. When
//   no such read has come, the operation first reads the device type (0x1000,
//   which every drive has) and goes only once that read has completed.
// The hold ends once some input has arrived (and been drained as stale), the
// drive is taken to have dropped the answer after `lateAnswerLimitMs`
// (`lateShortAnswerLimitMs` for an operation other than a save), or the port
// is opened again.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "link/LinkProtocol.h"
#include "od/CODictionary.h"

class Vorxmaster {
public:
    Vorxmaster() = default;
    ~Vorxmaster() = default;  // never touches the port: a disconnect closes it
    Vorxmaster(const Vorxmaster&) = delete;
    Vorxmaster& operator=(const Vorxmaster&) = delete;

    // Refused (false) while a port is open: the open one stays as it is.
    bool OpenPort(const char16_t* portName);
    uint8_t InitPort();
    void ClosePort();
    uint8_t SendBytes(const void* bytes, uint8_t length);
    bool ReceiveBytes(void* buffer, uint8_t length);

    bool OpenSession();
    bool CloseSession();
    // True for 16 bytes of a number with nothing right after them (see
    // serialNumberQuietMs).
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
    // The open port's path leads to another device now (a replugged drive)
    // or nowhere; false while no port is open. Never waits for an exchange.
    bool PortReplaced() const;

    // The hold for the calling thread (see above). Hold waits for a running
    // exchange of another thread to end. Release carries out a deferred close.
    void Hold();
    void Release();
    bool HeldByOtherThread() const;  // held, and not by the calling thread
    bool Held() const;
    // A ClosePort from another thread is waiting for the hold to end.
    bool ClosePending() const { return m_closePending; }

    // How long the line must stay quiet before the command that follows a
    // failed operation; tests change it.
    int resyncQuietMs = 100;
    // A serial number's answer has no frame: 16 bytes, no Ack, no size. A
    // byte that follows the 16th within this time shows them to be shifted
    // (a late rest and the drive's next answer arrive together) or garbled,
    // and the read fails. It is long enough for a USB serial bridge that
    // holds bytes for its 16 ms latency timer; every read that succeeds
    // waits it out, about 49 ms more than the 0.2-0.7 ms the same read takes
    // without it against the simulated drive (tessaline-bench
    // --benchmark_filter=BM_ReadSerialNumber). Tests change it.
    int serialNumberQuietMs = 50;
    // How long after a time-out the drive's answer is still awaited (see
    // above): after a save, which a drive may answer many seconds late; and
    // after any other operation, which a drive answers at once or drops
    // after its own time-out of about a second.
    int lateAnswerLimitMs = 60000;
    int lateShortAnswerLimitMs = 2000;
    // The drive has not yet answered an operation the host gave up waiting for.
    bool AnswerOwed() const { return m_answerOwed; }

    // SaveDictionary waits for the drive's answer in attempts: each attempt
    // receives with this short time-out, then runs `processMessages` (if set)
    // and sleeps. 1000 attempts of about 15 ms give a silent drive up after
    // about 15 s; a port that hangs up ends the wait at once, and so does a
    // ClosePort from another thread (a disconnect, the program ending).
    // Tests shorten these. `processMessages` runs while the exchange lock is
    // held: it must not reach this session.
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
    void SendCommand(uint8_t command);  // drains or discards stale input first
    // The command byte, its Ack, then the object's index and subindex.
    bool StartObjectCommand(uint8_t command, uint16_t index, uint8_t subIndex);
    void DrainUntilQuiet();
    // Whether the owed answer no longer matters: it has begun to arrive (the
    // next command drains it), or the drive is taken to have dropped it.
    bool OwedAnswerSettled();
    // What an operation awaits from the drive, and so what it leaves owed
    // when the host gives up waiting.
    enum class Answer : uint8_t {
        Object,        // ReadObject: Ack, header, value and limit blocks
        SerialNumber,  // ReadSerialNumber: 16 bytes
        Ack,           // every other command: Acks and a size answer
        SaveAck,       // SaveDictionary: one Ack, maybe many seconds late
    };
    // Whether an operation awaiting `awaited` may start: not while the drive
    // still owes an answer that could be taken for that operation's own.
    bool MayStart(Answer awaited);
    // Runs one operation's exchange under the lock, unless another thread
    // holds the session or an owed answer stands in its way; a failure after
    // the command was sent asks the next command to drain first.
    template <typename Body>
    bool Exchange(Answer awaited, Body body);
    // The exchange itself, once it may start: notes what the drive still
    // owes when the host gives up waiting.
    template <typename Body>
    bool RunExchange(Answer awaited, Body body);
    bool ReadObjectSteps(uint16_t index, uint8_t subIndex, TCOObject& entry);
    static constexpr uint16_t DeviceTypeIndex = 0x1000;

    mutable std::mutex m_exchange;
    std::atomic<std::thread::id> m_holder{};
    std::atomic<bool> m_closePending{false};
    bool m_commandSent = false;
    bool m_resync = false;
    bool m_lastReceiveFailed = false;  // the operation's last receive got nothing in time
    std::atomic<bool> m_answerOwed{false};
    std::chrono::steady_clock::time_point m_owedSince{};
    Answer m_owedAnswer = Answer::Ack;  // what the drive owes, while m_answerOwed
    // Within this of the last exchange's end (on a clock of 4 ms ticks) a
    // command counts as following it at once.
    static constexpr std::chrono::milliseconds BackToBack{10};
    std::chrono::nanoseconds m_lastExchangeEnd{0};
    uint8_t HeaderBuffer[16] = {};
    uint32_t Port = 0;
    std::atomic<bool> m_open{false};
    std::atomic<uint32_t> m_openPort{0};  // Port while open, for looks from other threads
    uint32_t ReceiveLength = 0;
    uint8_t* ReceiveBuffer = nullptr;
    uint8_t m_blocks[3 * LinkProtocol::MaxTransfer] = {};  // a value and its two limits, one transfer each
};
