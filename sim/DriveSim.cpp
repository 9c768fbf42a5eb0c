/*
 * Simulates a drive on a serial link. It opens a pseudo-terminal, or serves a descriptor it is
 * handed, and a serving thread reads one command byte at a time. For each command it runs the
 * exchange of acknowledgements, addresses, headers and values against an in-memory object
 * dictionary keyed by index and sub-index, with a saved copy that a reboot restores. Tests inject
 * per-step faults, delays, wrong sizes, dropped reads, silence and hang-ups, and read back a
 * transcript of every byte in each direction. State shared with callers lives under m_mutex;
 * m_changed wakes waiters, and WakeServer interrupts the thread's blocking read or poll.
 */
#include "sim/DriveSim.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

#include "link/LinkProtocol.h"
#include "od/EdsReader.h"

using namespace LinkProtocol;
using Clock = std::chrono::steady_clock;

namespace {

// An empty or null COData gives an empty vector, so objects without limits carry empty limit
// blocks.
std::vector<uint8_t> Bytes(const COData& data)
{
    if (data.Size <= 0 || data.Data == nullptr)
        return {};
    return std::vector<uint8_t>(data.Data, data.Data + data.Size);
}

// Appends the low `width` bytes, least significant first; 0x0102 with width 4 gives 02 01 00 00.
void PutLE(std::vector<uint8_t>& out, uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Same byte order, written into a buffer that must hold `width` bytes.
void PutLE(uint8_t* out, uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Inverse of PutLE; the callers in this file pass widths from 1 to 8.
uint64_t GetLE(const uint8_t* in, int width)
{
    uint64_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= static_cast<uint64_t>(in[i]) << (8 * i);
    return v;
}

// Limit blocks travel with the value's length.
std::vector<uint8_t> Fit(std::vector<uint8_t> block, size_t length)
{
    // Pads with zeros or cuts: a 2-byte limit for a 4-byte value becomes 4 bytes, zero-extended.
    block.resize(length, 0);
    return block;
}

int64_t SignedLE(const std::vector<uint8_t>& bytes)
{
    const int width = static_cast<int>(bytes.size());
    uint64_t v = GetLE(bytes.data(), width);
    // Width 1 with byte 0x80: bit 7 is set, so every higher bit is filled and the result is -128.
    // An 8-byte value needs no extension.
    if (width < 8 && (v >> (8 * width - 1)) & 1)
        v |= ~uint64_t{0} << (8 * width);  // sign-extend
    return static_cast<int64_t>(v);
}

template <typename Number>
bool Between(Number value, Number low, Number high)
{
    return low <= value && value <= high;  // false for a NaN anywhere
}

template <typename Float>
Float FloatLE(const std::vector<uint8_t>& bytes)
{
    Float value;
    // Copies sizeof(Float) bytes; WithinLimits calls this only when the value has exactly that
    // width.
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

// Whether a drive takes `value` into `object`: numbers must lie within the
// object's limits, compared by its type class. Objects without limits, text
// and values of another length are not judged here.
bool WithinLimits(const SimObject& object, const std::vector<uint8_t>& value)
{
    const size_t width = value.size();
    // An empty value or one wider than 8 bytes is let through.
    if (!(object.Attributes & Attr::Limits) || width == 0 || width > 8)
        return true;
    const std::vector<uint8_t> low = Fit(object.LowLimit, width);
    const std::vector<uint8_t> high = Fit(object.HighLimit, width);
    const uint16_t type = object.Attributes & Attr::TypeClassMask;
    // Unsigned bits are tested first, so an object carrying both unsigned and signed bits is
    // compared unsigned.
    if (type & (Attr::U8 | Attr::U16 | Attr::U32 | Attr::U64)) {
        const int w = static_cast<int>(width);
        return Between(GetLE(value.data(), w), GetLE(low.data(), w), GetLE(high.data(), w));
    }
    if (type & (Attr::I8 | Attr::I16 | Attr::I32 | Attr::I64))
        return Between(SignedLE(value), SignedLE(low), SignedLE(high));
    // A float type whose value is not 4 bytes, or a double not 8, falls through to true.
    if ((type & Attr::F32) && width == sizeof(float))
        return Between(FloatLE<float>(value), FloatLE<float>(low), FloatLE<float>(high));
    if ((type & Attr::F64) && width == sizeof(double))
        return Between(FloatLE<double>(value), FloatLE<double>(low), FloatLE<double>(high));
    return true;
}

// A download longer than this is taken for a garbled header.
constexpr uint32_t MaxDownloadValue = 65535;

}  // namespace

// Concatenates one direction's transfers in order; the interleaving with the other direction is
// lost.
std::vector<uint8_t> SimExchange::Received() const
{
    std::vector<uint8_t> all;
    for (const auto& t : Transfers)
        if (t.FromHost)
            all.insert(all.end(), t.Bytes.begin(), t.Bytes.end());
    return all;
}

std::vector<uint8_t> SimExchange::Sent() const
{
    std::vector<uint8_t> all;
    for (const auto& t : Transfers)
        if (!t.FromHost)
            all.insert(all.end(), t.Bytes.begin(), t.Bytes.end());
    return all;
}

DriveSim::DriveSim() = default;

DriveSim::~DriveSim() { Stop(); }

// Builds the map outside the lock, then fills both the live and the saved dictionary, so a reboot
// before any save returns to the loaded state. A later entry with the same address replaces an
// earlier one.
void DriveSim::LoadDictionary(const Dictionary& dictionary)
{
    Objects objects;
    for (const TCOObject* entry = dictionary.Head; entry != nullptr; entry = entry->NextObject) {
        SimObject object;
        object.DataSize = entry->DataSize;
        object.Attributes = entry->Attributes;
        object.Value = Bytes(entry->Value);
        object.LowLimit = Bytes(entry->LowLimit);
        object.HighLimit = Bytes(entry->HighLimit);
        objects[{entry->Index, entry->SubIndex}] = std::move(object);
    }
    std::lock_guard lock(m_mutex);
    m_saved = objects;
    m_objects = std::move(objects);
}

bool DriveSim::LoadEdsFile(const std::string& path, std::string* message)
{
    Dictionary dictionary;
    const EdsReadResult result = ParseEdsFile(path, dictionary);
    // Either flag failing counts as failure; an empty message from the reader becomes "cannot read
    // <path>".
    if (!result.Loaded || !result.Ok) {
        if (message)
            *message = result.Message.empty() ? "cannot read " + path : result.Message;
        return false;
    }
    LoadDictionary(dictionary);
    return true;
}

bool DriveSim::Start(std::string* message)
{
    // Reports errno of the failing call, and closes whatever descriptors were opened so far.
    auto fail = [&](const char* what) {
        if (message)
            *message = std::string(what) + ": " + std::strerror(errno);
        CloseFds();
        return false;
    };
    // Start refuses while serving and after a hang-up.
    if (m_running || m_hungUp)
        return false;
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return fail("posix_openpt");
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return fail("grantpt/unlockpt");
    char name[128] = {};
    if (ptsname_r(m_master, name, sizeof name) != 0)
        return fail("ptsname_r");
    // The path a host opens; CreateLink points a symbolic link at it.
    m_slavePath = name;
    // Our own slave descriptor keeps the master from seeing EIO whenever the
    // host closes its side.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0)
        return fail("open slave");
    // A fresh slave is in canonical echo mode, where several command bytes
    // are control characters.
    for (int fd : {m_slave, m_master}) {
        termios tio{};
        if (tcgetattr(fd, &tio) == 0) {
            // Raw mode on both sides: no canonical line handling, echo or character translation,
            // so every byte passes unchanged.
            cfmakeraw(&tio);
            tcsetattr(fd, TCSANOW, &tio);
        }
    }
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0)
        return fail("eventfd");
    // These are reset before the thread starts, because the thread reads them at once.
    m_stopping = false;
    m_heldRest.clear();
    m_running = true;
    m_thread = std::thread([this] { Serve(); });
    return true;
}

// Wakes the serving thread wherever it waits: a poll sees the eventfd, the
// blocking read of a command byte gets a byte through our own slave side
// (read only to find the stop or hang-up request).
void DriveSim::WakeServer()
{
    if (m_wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(m_wake, &one, sizeof one);
    }
    // The slave write happens under the lock, so CloseFds cannot close m_slave between the test
    // and the write. Without a pseudo-terminal (ServeUntilClosed) m_slave is -1 and only the
    // eventfd wakes.
    std::lock_guard lock(m_mutex);
    if (m_slave >= 0) {
        const uint8_t wake = 0;
        [[maybe_unused]] auto n = ::write(m_slave, &wake, 1);
    }
}

// Order matters: the flag is set, the blocking read or poll is woken, condition waits (holds,
// sleeps) are woken, the thread is joined, and only then are descriptors closed, so the thread is
// no longer using them.
void DriveSim::Stop()
{
    {
        // Under the lock, so a waiter between its test and its wait still wakes.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    WakeServer();
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_running = false;
    CloseFds();
    std::lock_guard lock(m_mutex);
    if (!m_linkPath.empty()) {
        ::unlink(m_linkPath.c_str());
        m_linkPath.clear();
    }
}

void DriveSim::CloseFds()
{
    std::lock_guard lock(m_mutex);
    // Each descriptor becomes -1, so repeated calls and every >= 0 test elsewhere see it closed.
    for (int* fd : {&m_master, &m_slave, &m_wake}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool DriveSim::CreateLink(const std::string& path)
{
    struct stat st{};
    // Only an existing symbolic link is replaced; any other file at the path makes symlink fail
    // and the call return false.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        ::unlink(path.c_str());
    std::lock_guard lock(m_mutex);
    // After a hang-up the slave path no longer serves a drive, so no link is made.
    if (m_hungUp || ::symlink(m_slavePath.c_str(), path.c_str()) != 0)
        return false;
    m_linkPath = path;
    return true;
}

// Serves the caller's descriptor on the calling thread until the peer closes, Stop or HangUp. It
// returns at once while the pseudo-terminal thread runs. m_servingDescriptor keeps ReadExact on
// poll, since there is no slave side for a wake byte.
void DriveSim::ServeUntilClosed(int fd)
{
    if (m_running)
        return;
    m_master = fd;
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_servingDescriptor = true;
    m_peerClosed = false;
    m_stopping = false;
    m_heldRest.clear();
    Serve();
    m_servingDescriptor = false;
    // Cleared before CloseFds so the caller's descriptor stays open.
    m_master = -1;  // the caller's
    CloseFds();
}

// With no serving thread the hang-up happens here. Otherwise the thread is asked to do it, between
// operations or at its next wait, and the caller waits up to ten seconds for m_hungUp; after that
// it returns either way.
void DriveSim::HangUp()
{
    if (!m_running) {
        DoHangUp();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_hangUpRequested = true;
    }
    WakeServer();
    std::unique_lock lock(m_mutex);
    m_changed.notify_all();
    m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_hungUp.load(); });
}

void DriveSim::DoHangUp()
{
    {
        // The link goes and the flag is set before the port closes, so a host
        // that sees the port fail also sees the drive gone.
        std::lock_guard lock(m_mutex);
        if (!m_linkPath.empty()) {
            ::unlink(m_linkPath.c_str());
            m_linkPath.clear();
        }
        m_hungUp = true;
        // The eventfd stays open; Serve stops on m_hungUp and ReadExact on m_master < 0.
        for (int* fd : {&m_master, &m_slave}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }
    // Wakes the wait in HangUp.
    m_changed.notify_all();
}

void DriveSim::SetInnerTimeout(int milliseconds)
{
    std::lock_guard lock(m_mutex);
    m_innerTimeoutMs = milliseconds;
}

// A negative count turns silence off. With 3, the first three commands are served and each later
// one gets no answer, since the test is m_operations > 3 after counting.
void DriveSim::SetSilentAfter(int operations)
{
    std::lock_guard lock(m_mutex);
    m_silentAfter = operations;
    m_operations = 0;
}

// Each change recomputes m_plainAnswers, which Answer reads without the lock.
void DriveSim::SetAnswerDelay(int milliseconds)
{
    std::lock_guard lock(m_mutex);
    m_answerDelayMs = milliseconds;
    UpdatePlainAnswers();
}

// Replaces the size a write announces for this address. The host then sends that many bytes, and a
// length other than the object's refuses the write.
void DriveSim::SetWrongSize(uint16_t index, uint8_t subIndex, uint32_t size)
{
    std::lock_guard lock(m_mutex);
    m_wrongSizes[{index, subIndex}] = size;
}

// A read of this address gets no answer once the address has arrived; the entry stays until
// ClearFaults.
void DriveSim::DropRead(uint16_t index, uint8_t subIndex)
{
    std::lock_guard lock(m_mutex);
    m_droppedReads.push_back({index, subIndex});
}

// Faults are matched in the order added; the first that matches the command and step fires.
void DriveSim::AddStepFault(const SimStepFault& fault)
{
    std::lock_guard lock(m_mutex);
    m_stepFaults.push_back(fault);
    if (fault.Action == SimFaultAction::Hold)
        m_holdReleased = false;  // a release meant for an earlier hold
    UpdatePlainAnswers();
}

void DriveSim::ClearFaults()
{
    std::lock_guard lock(m_mutex);
    m_stepFaults.clear();
    m_wrongSizes.clear();
    m_droppedReads.clear();
    m_silentAfter = -1;
    m_answerDelayMs = 0;
    UpdatePlainAnswers();
}

// True when no answer needs the fault look-up or a delay; every caller holds m_mutex.
void DriveSim::UpdatePlainAnswers()
{
    m_plainAnswers = m_stepFaults.empty() && m_answerDelayMs == 0;
}

// The release stays set until a hold consumes it, so a release that comes before the held answer
// lets that answer pass at once.
void DriveSim::ReleaseHold()
{
    {
        std::lock_guard lock(m_mutex);
        m_holdReleased = true;
    }
    m_changed.notify_all();
}

bool DriveSim::HasObject(uint16_t index, uint8_t subIndex) const
{
    std::lock_guard lock(m_mutex);
    return m_objects.count({index, subIndex}) != 0;
}

std::optional<SimObject> DriveSim::Object(uint16_t index, uint8_t subIndex) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find({index, subIndex});
    if (it == m_objects.end())
        return std::nullopt;
    return it->second;
}

// The dropped list is tested before existence, so a dropped address gets no answer even when the
// object is absent.
DriveSim::ReadAnswer DriveSim::LookUpRead(uint16_t index, uint8_t subIndex, SimObject& into) const
{
    std::lock_guard lock(m_mutex);
    const Key key{index, subIndex};
    if (std::find(m_droppedReads.begin(), m_droppedReads.end(), key) != m_droppedReads.end())
        return ReadAnswer::Dropped;
    auto it = m_objects.find(key);
    // A drive refuses to read what it does not have and what may only be
    // written, as it refuses a write it cannot take.
    if (it == m_objects.end() || (it->second.Attributes & Attr::WriteOnly))
        return ReadAnswer::Refused;
    into = it->second;  // keeps the buffers it already has
    return ReadAnswer::Value;
}

// A missing object gives an empty vector, as does an empty value.
std::vector<uint8_t> DriveSim::Value(uint16_t index, uint8_t subIndex) const
{
    auto object = Object(index, subIndex);
    return object ? object->Value : std::vector<uint8_t>{};
}

void DriveSim::SetObject(uint16_t index, uint8_t subIndex, const SimObject& object)
{
    std::lock_guard lock(m_mutex);
    m_objects[{index, subIndex}] = object;
}

// Creates a default object when the address is absent.
void DriveSim::SetValue(uint16_t index, uint8_t subIndex, const std::vector<uint8_t>& value)
{
    std::lock_guard lock(m_mutex);
    m_objects[{index, subIndex}].Value = value;
}

size_t DriveSim::ObjectCount() const
{
    std::lock_guard lock(m_mutex);
    return m_objects.size();
}

size_t DriveSim::SavedObjectCount() const
{
    std::lock_guard lock(m_mutex);
    return m_saved.size();
}

std::string DriveSim::SerialNumber() const
{
    std::lock_guard lock(m_mutex);
    return m_serial;
}

void DriveSim::SetSerialNumber(const std::string& serial16)
{
    std::lock_guard lock(m_mutex);
    m_serial = serial16;
    // Padded with spaces or cut to exactly SerialNumberLength.
    m_serial.resize(SerialNumberLength, ' ');
}

int DriveSim::RebootCount() const
{
    std::lock_guard lock(m_mutex);
    return m_rebootCount;
}

bool DriveSim::SessionOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_sessionOpen;
}

// Zero turns recording off; a lower limit drops the oldest exchanges at once.
void DriveSim::SetTranscriptLimit(size_t exchanges)
{
    std::lock_guard lock(m_mutex);
    m_transcriptLimit = exchanges;
    m_recording = exchanges != 0;
    DropOldExchanges();
}

std::vector<SimExchange> DriveSim::Transcript() const
{
    std::lock_guard lock(m_mutex);
    return std::vector<SimExchange>(m_transcript.begin(), m_transcript.end());
}

// The exchange being served does not count toward the limit: with a limit of 2, three stay while
// an operation runs. Callers hold m_mutex.
void DriveSim::DropOldExchanges()
{
    const bool serving = !m_transcript.empty() && !m_transcript.back().Finished;
    while (m_transcript.size() > m_transcriptLimit + (serving ? 1 : 0))
        m_transcript.pop_front();
}

void DriveSim::ClearTranscript()
{
    std::lock_guard lock(m_mutex);
    // An operation being served stays, so its remaining bytes have a home.
    if (!m_transcript.empty() && !m_transcript.back().Finished) {
        SimExchange current = std::move(m_transcript.back());
        m_transcript.clear();
        m_transcript.push_back(std::move(current));
    } else {
        m_transcript.clear();
    }
    // WaitForFinished counts from here.
    m_finished = 0;
}

// Counts exchanges finished since the last ClearTranscript; false when the time runs out first.
bool DriveSim::WaitForFinished(size_t count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_finished >= count; });
}

bool DriveSim::SendUnasked(const std::vector<uint8_t>& bytes)
{
    std::lock_guard lock(m_mutex);  // keeps the port from closing meanwhile
    // A short write counts as failure.
    return m_master >= 0 && ::write(m_master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// The bytes waiting to be read on one side of the pseudo-terminal.
int DriveSim::PendingOn(const int& descriptor) const
{
    std::lock_guard lock(m_mutex);
    int pending = 0;
    // The descriptor is taken by reference, so the member is read only once the lock is held and
    // cannot be closed under the ioctl.
    if (descriptor < 0 || ::ioctl(descriptor, FIONREAD, &pending) != 0)
        return 0;
    return pending;
}

int DriveSim::PendingFromHost() const { return PendingOn(m_master); }

// Bytes written to the host and not yet read by it wait on the slave side.
int DriveSim::PendingToHost() const { return PendingOn(m_slave); }

// --- serving --------------------------------------------------------------

void DriveSim::Serve()
{
    // A read that fails because of a stop or hang-up goes back to the flag tests. A peer that
    // closed a handed descriptor ends serving. Other port errors wait 10 ms and retry; that wait
    // ends early on a stop.
    while (!m_stopping) {
        if (m_hangUpRequested) {
            DoHangUp();
            break;
        }
        uint8_t command = 0;
        size_t got = 0;
        if (!ReadExact(&command, 1, -1, got)) {
            if (m_stopping || m_hangUpRequested)
                continue;
            if (m_peerClosed)
                break;
            SleepInterruptible(10);  // a port error: do not spin
            continue;
        }
        ServeOne(command);
        // A HangUp fault during the operation ends serving.
        if (m_hungUp)
            break;
    }
}

// Each command opens a new exchange, with the command byte as its first transfer from the host.
// m_step restarts so that step faults count the answers within this command.
void DriveSim::ServeOne(uint8_t command)
{
    bool silent;
    {
        std::lock_guard lock(m_mutex);
        SimExchange exchange;
        exchange.Command = command;
        if (m_transcriptLimit != 0)
            exchange.Transfers.push_back({true, {command}});
        m_transcript.push_back(std::move(exchange));
        ++m_operations;
        // A silent command still opens and finishes an exchange, so it counts for WaitForFinished.
        silent = m_silentAfter >= 0 && m_operations > m_silentAfter;
        m_command = command;
        m_step = 0;
    }
    if (!silent) {
        switch (command) {
        case CmdOpenSession:
            {
                std::lock_guard lock(m_mutex);
                m_sessionOpen = true;
            }
            AnswerByte(Ack);
            break;
        case CmdCloseSession:
            {
                std::lock_guard lock(m_mutex);
                m_sessionOpen = false;
            }
            AnswerByte(Ack);
            break;
        case CmdClearDictionary:
            {
                std::lock_guard lock(m_mutex);
                m_objects.clear();
            }
            AnswerByte(Ack);
            break;
        // The serial goes out as its bytes, with no Ack before it.
        case CmdReadSerialNumber: {
            const std::string serial = SerialNumber();
            Answer(std::vector<uint8_t>(serial.begin(), serial.end()));
            break;
        }
        case CmdWriteSerialNumber:
            ServeWriteSerial();
            break;
        case CmdReadObject:
            ServeRead();
            break;
        case CmdWriteObject:
            ServeWrite();
            break;
        case CmdDownloadObject:
            ServeDownload();
            break;
        case CmdSaveDictionary:
            ServeSave();
            break;
        case CmdReboot:
            ServeReboot();
            break;
        default:
            break;  // not a command: a stray byte, ignored
        }
    }
    // Every command, answered, silent or unknown, finishes its exchange.
    FinishExchange();
}

void DriveSim::ServeWriteSerial()
{
    std::vector<uint8_t> serial;
    // Ack, the serial's bytes, Ack; a short receive leaves the stored serial unchanged.
    if (!AnswerByte(Ack) || !Receive(serial, SerialNumberLength))
        return;
    {
        std::lock_guard lock(m_mutex);
        m_serial.assign(serial.begin(), serial.end());
    }
    AnswerByte(Ack);
}

void DriveSim::ServeRead()
{
    // Every step answers from buffers of the drive's own, so the time between
    // a host's byte and the answer is as short as a plain drive's.
    uint8_t address[ObjectAddressLength];
    if (!AnswerByte(Ack) || !ReceiveInto(address, ObjectAddressLength))
        return;
    // m_served belongs to the serving thread and is reused by each read.
    SimObject& object = m_served;
    // The address is the index, little-endian in two bytes, then the sub-index byte.
    switch (LookUpRead(static_cast<uint16_t>(GetLE(address, 2)), address[2], object)) {
    case ReadAnswer::Value:
        break;
    case ReadAnswer::Refused:
        AnswerByte(Refused);
        return;
    case ReadAnswer::Dropped:
        // No answer at all; the host is left to time out.
        return;
    }
    if (!AnswerByte(Ack) || !ReceiveGoOn())
        return;
    // Header: DataSize in 4 bytes, Attributes in 2, value length in 4. The host's Ack comes before
    // each later block: value, then low and high limits when the object has them.
    const size_t length = object.Value.size();
    uint8_t header[ReadAnswerLength];
    PutLE(header, object.DataSize, 4);
    PutLE(header + 4, object.Attributes, 2);
    PutLE(header + 6, length, 4);
    if (!Answer(header, sizeof header) || !ReceiveGoOn() || !Answer(object.Value.data(), length))
        return;
    if (object.Attributes & Attr::Limits) {
        // Limits go out padded or cut to the value's length.
        if (!ReceiveGoOn() || !Answer(Fit(object.LowLimit, length)) || !ReceiveGoOn() ||
            !Answer(Fit(object.HighLimit, length)))
            return;
    }
    // Its result is not needed: the operation ends either way.
    ReceiveGoOn();  // the host's closing Ack
}

void DriveSim::ServeWrite()
{
    std::vector<uint8_t> address;
    if (!AnswerByte(Ack) || !Receive(address, ObjectAddressLength))
        return;
    const Key key{static_cast<uint16_t>(GetLE(address.data(), 2)), address[2]};
    const auto object = Object(key.first, key.second);
    // Announces the value length, 0 for an unknown address, or the injected size; an unknown
    // address therefore receives nothing and is refused.
    uint32_t size = object ? static_cast<uint32_t>(object->Value.size()) : 0;
    {
        std::lock_guard lock(m_mutex);
        auto wrong = m_wrongSizes.find(key);
        if (wrong != m_wrongSizes.end())
            size = wrong->second;
    }
    std::vector<uint8_t> answer;
    PutLE(answer, size, 4);
    if (!Answer(answer) || !ReceiveGoOn())
        return;
    std::vector<uint8_t> value;
    if (!Receive(value, size))
        return;
    // Refused when the object is unknown or read-only, when fewer or more bytes arrived than its
    // value holds, or when a number is outside its limits.
    const bool accepted = object && !(object->Attributes & Attr::ReadOnly) &&
                          value.size() == object->Value.size() && WithinLimits(*object, value);
    if (accepted) {
        std::lock_guard lock(m_mutex);
        m_objects[key].Value = value;
    }
    AnswerByte(accepted ? Ack : Refused);
}

void DriveSim::ServeDownload()
{
    std::vector<uint8_t> header;
    if (!AnswerByte(Ack) || !Receive(header, DownloadHeaderLength))
        return;
    // Header layout: index (2 bytes), sub-index (1), DataSize (4), Attributes (2), value length
    // (4), all little-endian.
    const Key key{static_cast<uint16_t>(GetLE(header.data(), 2)), header[2]};
    SimObject object;
    object.DataSize = static_cast<uint32_t>(GetLE(header.data() + 3, 4));
    object.Attributes = static_cast<uint16_t>(GetLE(header.data() + 7, 2));
    const auto length = static_cast<uint32_t>(GetLE(header.data() + 9, 4));
    // Refused before any value bytes are read.
    if (length > MaxDownloadValue) {
        AnswerByte(Refused);
        return;
    }
    // Value, then low and high limits, each of the declared length and each preceded by an Ack;
    // the object is stored whole, created if absent, with no limit check.
    if (!AnswerByte(Ack) || !Receive(object.Value, length))
        return;
    if (object.Attributes & Attr::Limits) {
        if (!AnswerByte(Ack) || !Receive(object.LowLimit, length) || !AnswerByte(Ack) ||
            !Receive(object.HighLimit, length))
            return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_objects[key] = std::move(object);
    }
    AnswerByte(Ack);
}

void DriveSim::ServeSave()
{
    {
        std::lock_guard lock(m_mutex);
        // The copy a reboot restores.
        m_saved = m_objects;
    }
    AnswerByte(Ack);
}

void DriveSim::ServeReboot()
{
    std::vector<uint8_t> confirmation;
    if (!AnswerByte(Ack) || !Receive(confirmation, 4))
        return;
    // A wrong confirmation ends the operation without an answer and without a reboot.
    if (GetLE(confirmation.data(), 4) != RebootConfirmation)
        return;
    // A reboot sends no final answer; it restores the saved dictionary and closes the session.
    std::lock_guard lock(m_mutex);
    m_objects = m_saved;
    m_sessionOpen = false;
    ++m_rebootCount;
}

// Fills buffer[got..length). False when the rest did not come in time, the
// port failed or serving stops; `got` then counts what did arrive.
bool DriveSim::ReadExact(uint8_t* buffer, size_t length, int timeoutMs, size_t& got)
{
    // With a negative timeout the deadline is not used and poll waits without end.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // A command is waited for without end: on our own pseudo-terminal with
    // blocking reads, as a plain drive waits; WakeServer ends them. A receive
    // within an operation goes to the poll below: the master side takes no
    // read time-out of its own (its terminal settings are the slave's, the
    // host's), so a blocking read there would wait for ever on a host that
    // sends nothing more.
    bool firstRead = !m_servingDescriptor && timeoutMs < 0;
    while (got < length) {
        if (m_stopping || m_hangUpRequested || m_master < 0)
            return false;
        if (firstRead) {
            const ssize_t n = ::read(m_master, buffer + got, length - got);
            // The wake byte is not returned as a command: the flags are tested before it is
            // counted.
            if (m_stopping || m_hangUpRequested)
                return false;
            if (n > 0)
                got += static_cast<size_t>(n);
            else if (n < 0 && errno != EINTR)
                return false;
            // Only a command read takes this branch, and its length is one byte.
            continue;
        }
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            // left is truncated to whole milliseconds; one more keeps poll from waking just before
            // the deadline and looping with a zero wait.
            wait = static_cast<int>(left.count()) + 1;
        }
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake, POLLIN, 0}};
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0 && errno != EINTR)
            return false;
        // A timed-out poll loops back, and the deadline test ends the call.
        if (ready <= 0)
            continue;
        if (fds[1].revents & POLLIN)
            return false;  // stop or hang-up requested
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::read(m_master, buffer + got, length - got);
            if (n > 0) {
                got += static_cast<size_t>(n);
            } else if (n == 0) {
                // End of file means the peer is gone only on a handed descriptor; on the
                // pseudo-terminal it is a port error, and Serve waits and retries.
                m_peerClosed = m_servingDescriptor;
                return false;
            } else if (errno != EINTR && errno != EAGAIN) {
                return false;
            }
        }
    }
    return true;
}

bool DriveSim::ReceiveInto(uint8_t* bytes, size_t length, size_t* received)
{
    int timeout;
    {
        std::lock_guard lock(m_mutex);
        timeout = m_innerTimeoutMs;
    }
    // A host that stops part way leaves what it did send in the transcript.
    size_t got = 0;
    // The inner timeout is read under the lock; what did arrive is recorded even on failure.
    const bool ok = ReadExact(bytes, length, timeout, got);
    Record(true, bytes, got);
    if (received)
        *received = got;
    return ok;
}

bool DriveSim::Receive(std::vector<uint8_t>& bytes, size_t length)
{
    bytes.assign(length, 0);
    size_t got = 0;
    const bool ok = ReceiveInto(bytes.data(), length, &got);
    // The vector ends at what arrived, so a short vector shows how far the host got.
    bytes.resize(got);
    return ok;
}

bool DriveSim::ReceiveGoOn()
{
    uint8_t byte = 0;
    // Any byte other than Ack ends the operation, as a timeout does.
    return ReceiveInto(&byte, 1) && byte == Ack;
}

bool DriveSim::Answer(const uint8_t* bytes, size_t length)
{
    std::optional<SimStepFault> fault;
    int delay = 0;
    // Each call counts one step, from 1 for the command's first answer; faults match on command
    // and step.
    ++m_step;
    // Without faults or a delay an answer goes out without taking the lock.
    if (!m_plainAnswers) {
        std::lock_guard lock(m_mutex);
        for (auto it = m_stepFaults.begin(); it != m_stepFaults.end(); ++it) {
            if (it->Command == m_command && it->Step == m_step) {
                fault = *it;
                // A one-time fault is removed after firing, and plain answers may come back on.
                if (!it->Repeat)
                    m_stepFaults.erase(it);
                break;
            }
        }
        delay = m_answerDelayMs;
        UpdatePlainAnswers();
    }
    // The general delay comes before every answer, ahead of any fault.
    if (delay > 0 && !SleepInterruptible(delay))
        return false;
    bool endAfter = false;
    std::vector<uint8_t> wrong;  // the answer a WrongByte fault sends instead
    if (fault) {
        switch (fault->Action) {
        case SimFaultAction::Delay:
            if (!SleepInterruptible(fault->DelayMs))
                return false;
            break;
        // The first byte, or the fault's Byte in its place, goes out at once and the rest after
        // DelayMs; a one-byte answer goes out whole and undelayed.
        case SimFaultAction::DelayRest:
            if (length > 1) {
                const uint8_t first = fault->Byte != 0 ? fault->Byte : bytes[0];
                if (!SendAnswerBytes(&first, 1) || !SleepInterruptible(fault->DelayMs))
                    return false;
                ++bytes;
                --length;
            }
            break;
        case SimFaultAction::RestWithNextAnswer:
            if (length > 1) {
                const uint8_t first = fault->Byte != 0 ? fault->Byte : bytes[0];
                if (!SendAnswerBytes(&first, 1))
                    return false;
                // The rest goes out ahead of the next answer's bytes, in SendAnswerBytes.
                m_heldRest.assign(bytes + 1, bytes + length);
                return false;  // the operation ends: the drive waits for the next command
            }
            break;
        case SimFaultAction::Hold: {
            // Blocks until ReleaseHold, Stop or HangUp; m_holding is set while waiting.
            std::unique_lock lock(m_mutex);
            m_holding = true;
            m_changed.wait(lock, [this] { return m_holdReleased || m_stopping || m_hangUpRequested; });
            m_holding = false;
            m_holdReleased = false;
            if (m_stopping || m_hangUpRequested)
                return false;
            break;
        }
        case SimFaultAction::ByteAlone:
            // Only the fault's byte goes out, and the operation ends after it.
            wrong.assign(1, fault->Byte);
            endAfter = true;
            bytes = wrong.data();
            length = 1;
            break;
        case SimFaultAction::WrongByte:
            wrong.assign(bytes, bytes + length);
            if (wrong.empty())
                wrong.push_back(fault->Byte);
            else
                wrong[0] = fault->Byte;
            // A one-byte answer ends the operation; a longer answer goes out with its first byte
            // replaced and the operation carries on.
            endAfter = wrong.size() == 1;
            bytes = wrong.data();
            length = wrong.size();
            break;
        case SimFaultAction::TrailLate:
            break;
        case SimFaultAction::Silence:
            return false;
        case SimFaultAction::HangUp:
            DoHangUp();
            return false;
        }
    }
    const bool trailLate = fault && fault->Action == SimFaultAction::TrailLate;
    // Trailing bytes join the answer in one write; with TrailLate they follow after DelayMs as a
    // separate write and transfer.
    if (fault && !fault->Trailing.empty() && !trailLate) {
        wrong.assign(bytes, bytes + length);
        wrong.insert(wrong.end(), fault->Trailing.begin(), fault->Trailing.end());
        bytes = wrong.data();
        length = wrong.size();
    }
    if (!SendAnswerBytes(bytes, length))
        return false;
    if (trailLate) {
        if (!SleepInterruptible(fault->DelayMs) || !WriteAll(fault->Trailing.data(), fault->Trailing.size()))
            return false;
        Record(false, fault->Trailing.data(), fault->Trailing.size());
    }
    // False after ByteAlone or a one-byte WrongByte, so the serve method stops waiting for the
    // host.
    return !endAfter;
}

bool DriveSim::SendAnswerBytes(const uint8_t* bytes, size_t length)
{
    std::vector<uint8_t> joined;
    // A held rest from an earlier answer goes first, so the host receives that tail followed by
    // this answer.
    if (!m_heldRest.empty()) {
        joined = std::move(m_heldRest);
        m_heldRest.clear();
        joined.insert(joined.end(), bytes, bytes + length);
        bytes = joined.data();
        length = joined.size();
    }
    // Record first: a host that reads the answer may look at the transcript
    // before this thread runs again.
    Record(false, bytes, length);
    return WriteAll(bytes, length);
}

bool DriveSim::WriteAll(const uint8_t* bytes, size_t length)
{
    size_t done = 0;
    while (done < length) {
        if (m_master < 0)
            return false;
        // Partial writes continue where they stopped; EINTR and EAGAIN are retried.
        const ssize_t n = ::write(m_master, bytes + done, length - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            return false;
    }
    return true;
}

bool DriveSim::SleepInterruptible(int milliseconds)
{
    // Waits up to `milliseconds`; false when a stop or hang-up cut it short.
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                       [this] { return m_stopping || m_hangUpRequested; });
    return !(m_stopping || m_hangUpRequested);
}

void DriveSim::Record(bool fromHost, const uint8_t* bytes, size_t length)
{
    // Not recording costs no lock: every answer passes here.
    if (length == 0 || !m_recording)
        return;
    {
        std::lock_guard lock(m_mutex);
        // The limit is checked again under the lock; bytes go to the newest exchange, the one
        // being served.
        if (m_transcript.empty() || m_transcriptLimit == 0)
            return;
        m_transcript.back().Transfers.push_back({fromHost, std::vector<uint8_t>(bytes, bytes + length), Clock::now()});
    }
    m_changed.notify_all();
}

void DriveSim::FinishExchange()
{
    {
        std::lock_guard lock(m_mutex);
        // Finished is tested first, so a second call counts nothing. Trimming comes after marking,
        // so this exchange now counts toward the limit.
        if (!m_transcript.empty() && !m_transcript.back().Finished) {
            m_transcript.back().Finished = true;
            ++m_finished;
            DropOldExchanges();
        }
    }
    m_changed.notify_all();
}
