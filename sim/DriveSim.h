// A simulated drive: serves the drive's side of the link protocol on a
// pseudo-terminal, with an object dictionary read from an EDS file.
//
// One serving thread owns the pseudo-terminal's master side. Every public
// operation may be called from any thread: the dictionary, the serial number,
// the faults and the transcript are guarded by one mutex.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "od/CODictionary.h"

// One object as the drive stores it.
struct SimObject {
    uint32_t DataSize = 0;
    uint16_t Attributes = 0;
    std::vector<uint8_t> Value;
    std::vector<uint8_t> LowLimit;
    std::vector<uint8_t> HighLimit;
};

// One block of bytes as the drive received or sent it.
struct SimTransfer {
    bool FromHost = true;
    std::vector<uint8_t> Bytes;
    // On the drive's clock: when a receive ended, or when an answer went out.
    // Lets a test time the drive without a moment the host does not share.
    std::chrono::steady_clock::time_point At{};
    bool operator==(const SimTransfer& other) const { return FromHost == other.FromHost && Bytes == other.Bytes; }
};

// One operation: its command byte and every block that followed, in order.
struct SimExchange {
    uint8_t Command = 0;
    std::vector<SimTransfer> Transfers;  // the command byte is the first
    bool Finished = false;

    std::vector<uint8_t> Received() const;  // every byte from the host, joined
    std::vector<uint8_t> Sent() const;      // every byte to the host, joined
};

// What the drive does at one answer of one operation instead of answering
// as it should. Answers are counted per operation from 1.
enum class SimFaultAction {
    WrongByte,  // the answer's first byte becomes `Byte`; a one-byte answer ends the operation
    ByteAlone,  // the answer is `Byte` alone; the operation ends
    Silence,    // no answer; the operation ends
    HangUp,     // the drive vanishes: the port closes and the link is removed
    Hold,       // the answer waits until a ReleaseHold after the fault was added
    Delay,      // the answer waits DelayMs
    DelayRest,  // the answer's first byte (`Byte` instead, when not 0) goes out, the rest DelayMs later
    // The answer's first byte (`Byte` instead, when not 0) goes out and the
    // operation ends; the rest goes out with the drive's next answer, in one
    // write ahead of it, whatever command and whichever session of the port
    // that answers: a drive that answers in order, late.
    RestWithNextAnswer,
    // The answer goes out as it is, and `Trailing` DelayMs later in a write
    // of its own: a USB serial bridge that holds back what came after the
    // answer for its latency timer. The late bytes are recorded once written,
    // so their time bounds when the host could have them.
    TrailLate,
};

struct SimStepFault {
    uint8_t Command = 0;
    int Step = 1;
    SimFaultAction Action = SimFaultAction::WrongByte;
    uint8_t Byte = 0;
    int DelayMs = 0;
    bool Repeat = false;  // otherwise the fault fires once
    // Bytes that follow the answer as the fault leaves it, in one write
    // with it (but see TrailLate): a drive that sends more than it was asked
    // for.
    std::vector<uint8_t> Trailing{};
};

class DriveSim {
public:
    // The drive's negative answer: a refused write or download, a read of
    // an unknown or write-only object.
    static constexpr uint8_t Refused = 0x0F;
    static constexpr const char* DefaultSerialNumber = "TSL0000000000001";

    DriveSim();
    ~DriveSim();  // stops the serving thread and removes the link
    DriveSim(const DriveSim&) = delete;
    DriveSim& operator=(const DriveSim&) = delete;

    // The working dictionary and the saved copy both become `dictionary`.
    void LoadDictionary(const Dictionary& dictionary);
    // Reads the EDS file with the program's own reader; false with a message
    // when it cannot be read or has an error.
    bool LoadEdsFile(const std::string& path, std::string* message = nullptr);

    // Opens the pseudo-terminal and starts serving. False with a message when
    // the pseudo-terminal cannot be made.
    bool Start(std::string* message = nullptr);
    void Stop();
    bool Running() const { return m_running; }
    const std::string& SlavePath() const { return m_slavePath; }
    // A symbolic link to the slave, removed on Stop and on a hang-up.
    bool CreateLink(const std::string& path);

    // Serves an already connected descriptor (a socket, say) on the calling
    // thread until its peer closes it: the drive's byte handling without a
    // pseudo-terminal or a thread, for fuzzing. Not while Running().
    void ServeUntilClosed(int fd);

    // The drive vanishes at once, from any thread.
    void HangUp();
    bool HungUp() const { return m_hungUp; }

    // Time-out of each receive inside an operation (the command byte itself
    // is awaited for ever).
    void SetInnerTimeout(int milliseconds);

    // Faults.
    void SetSilentAfter(int operations);  // answer nothing from operation N+1 on; -1: never
    void SetAnswerDelay(int milliseconds);
    void SetWrongSize(uint16_t index, uint8_t subIndex, uint32_t size);
    // Every read of this object gets no answer after its address, as from a
    // drive whose firmware lacks an object a page lists; the drive then
    // waits for the next command.
    void DropRead(uint16_t index, uint8_t subIndex);
    void AddStepFault(const SimStepFault& fault);
    void ClearFaults();
    void ReleaseHold();
    // An answer waits for ReleaseHold now.
    bool Holding() const { return m_holding; }

    // Stored data.
    bool HasObject(uint16_t index, uint8_t subIndex) const;
    std::optional<SimObject> Object(uint16_t index, uint8_t subIndex) const;
    std::vector<uint8_t> Value(uint16_t index, uint8_t subIndex) const;  // empty when missing
    void SetObject(uint16_t index, uint8_t subIndex, const SimObject& object);
    void SetValue(uint16_t index, uint8_t subIndex, const std::vector<uint8_t>& value);
    size_t ObjectCount() const;
    size_t SavedObjectCount() const;
    std::string SerialNumber() const;
    void SetSerialNumber(const std::string& serial16);
    int RebootCount() const;
    bool SessionOpen() const;

    // Transcript of the latest operations since the start or the last clear:
    // at most `TranscriptLimit` finished ones (the oldest go first) and the
    // one being served. 0 keeps none, for a drive left running for days.
    static constexpr size_t DefaultTranscriptLimit = 4096;
    void SetTranscriptLimit(size_t exchanges);
    std::vector<SimExchange> Transcript() const;
    void ClearTranscript();
    // Waits until `count` operations have finished since the start or the
    // last clear, whether the transcript still holds them or not; false at
    // the deadline.
    bool WaitForFinished(size_t count, int timeoutMs) const;
    // Bytes the drive sent that the host has not read yet.
    int PendingToHost() const;
    // Bytes the host sent that the drive has not read yet.
    int PendingFromHost() const;
    // Sends bytes no host asked for, as line noise or a confused drive
    // would; for a drive that waits for a command.
    bool SendUnasked(const std::vector<uint8_t>& bytes);

private:
    // Taken by reference, so the descriptor is read under the lock that keeps
    // the port from closing.
    int PendingOn(const int& descriptor) const;
    using Key = std::pair<uint16_t, uint8_t>;
    using Objects = std::map<Key, SimObject>;

    void Serve();
    void ServeOne(uint8_t command);
    void ServeRead();
    void ServeWrite();
    void ServeDownload();
    void ServeSave();
    void ServeReboot();
    void ServeWriteSerial();

    // false when nothing arrived in time, the port failed or serving stops
    bool ReadExact(uint8_t* buffer, size_t length, int timeoutMs, size_t& got);
    void WakeServer();
    bool ReceiveInto(uint8_t* bytes, size_t length, size_t* received = nullptr);
    bool Receive(std::vector<uint8_t>& bytes, size_t length);
    bool ReceiveGoOn();  // the host's Ack; a Nak or silence ends the operation
    // Sends one answer through the fault table; false ends the operation.
    bool Answer(const uint8_t* bytes, size_t length);
    bool Answer(const std::vector<uint8_t>& bytes) { return Answer(bytes.data(), bytes.size()); }
    bool AnswerByte(uint8_t byte) { return Answer(&byte, 1); }
    enum class ReadAnswer { Value, Refused, Dropped };
    // The answer to a read of the object, copied into `into` when it is a value.
    ReadAnswer LookUpRead(uint16_t index, uint8_t subIndex, SimObject& into) const;
    bool WriteAll(const uint8_t* bytes, size_t length);
    // Records and writes an answer's bytes, after a held rest if there is one.
    bool SendAnswerBytes(const uint8_t* bytes, size_t length);
    bool SleepInterruptible(int milliseconds);
    void DoHangUp();
    void Record(bool fromHost, const uint8_t* bytes, size_t length);
    void FinishExchange();
    void DropOldExchanges();    // under m_mutex
    void UpdatePlainAnswers();  // under m_mutex
    void CloseFds();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Objects m_objects;
    Objects m_saved;
    std::map<Key, uint32_t> m_wrongSizes;
    std::vector<Key> m_droppedReads;
    std::vector<SimStepFault> m_stepFaults;
    std::string m_serial = DefaultSerialNumber;
    std::deque<SimExchange> m_transcript;
    size_t m_transcriptLimit = DefaultTranscriptLimit;
    std::atomic<bool> m_recording{true};  // m_transcriptLimit != 0
    std::atomic<bool> m_plainAnswers{true};  // no step faults, no answer delay
    size_t m_finished = 0;
    int m_silentAfter = -1;
    int m_answerDelayMs = 0;
    int m_innerTimeoutMs = 1000;
    int m_operations = 0;
    int m_rebootCount = 0;
    bool m_sessionOpen = false;
    bool m_holdReleased = false;
    std::atomic<bool> m_holding{false};

    // The rest of a RestWithNextAnswer answer, until the next answer takes
    // it out; the serving thread's own.
    std::vector<uint8_t> m_heldRest;
    uint8_t m_command = 0;  // the operation being served
    SimObject m_served;     // the object a read answers from
    int m_step = 0;         // answers sent in it so far

    int m_master = -1;
    int m_slave = -1;
    int m_wake = -1;  // eventfd that interrupts the serving thread
    std::string m_slavePath;
    std::string m_linkPath;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_hangUpRequested{false};
    std::atomic<bool> m_hungUp{false};
    bool m_servingDescriptor = false;  // ServeUntilClosed is running
    bool m_peerClosed = false;         // end of file on the served descriptor
};
