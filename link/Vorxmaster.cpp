#include "link/Vorxmaster.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "link/LinkProtocol.h"
#include "vcom/VComLink.h"

using namespace LinkProtocol;

namespace {

void PutLE(uint8_t* out, uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t GetLE(const uint8_t* in, int width)
{
    uint64_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= static_cast<uint64_t>(in[i]) << (8 * i);
    return v;
}

bool FitsOneTransfer(const COData& data) { return data.Size >= 0 && data.Size <= MaxTransfer; }

// The time without reading the clock hardware (a tick's resolution): it is
// read between one exchange and the next, where every moment slows a series.
std::chrono::nanoseconds CoarseNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Bytes no serial number holds: control characters and the protocol's Ack,
// which a late answer would put in front of the number. (NUL ends it.)
bool SerialNumberByte(uint8_t byte) { return byte >= 0x20 && byte != 0x7F && !(byte >= 0x80 && byte <= Ack); }

}  // namespace

template <typename Body>
bool Vorxmaster::Exchange(Answer awaited, Body body)
{
    // Refused before the lock too: the holder's exchange may be a save that
    // waits seconds for its answer.
    if (HeldByOtherThread())
        return false;
    std::lock_guard lock(m_exchange);
    if (HeldByOtherThread())
        return false;
    if (m_answerOwed && !MayStart(awaited))
        return false;
    return RunExchange(awaited, body);
}

template <typename Body>
bool Vorxmaster::RunExchange(Answer awaited, Body body)
{
    m_commandSent = false;
    m_lastReceiveFailed = false;
    const bool ok = body();
    if (ok && awaited == Answer::Object) {
        // A drive that answered a whole read in order has dropped the
        // answer it owed: a late one would have come before this one.
        m_answerOwed = false;
    } else if (!ok && m_commandSent) {
        m_resync = true;
        // Given up on a silent drive that is still there: its answer may come.
        if (m_lastReceiveFailed && !VComPortGone(Port)) {
            m_answerOwed = true;
            m_owedSince = std::chrono::steady_clock::now();
            m_owedAnswer = awaited;
        }
    }
    if (m_commandSent)
        m_lastExchangeEnd = CoarseNow();
    return ok;
}

void Vorxmaster::Hold()
{
    std::lock_guard lock(m_exchange);
    m_holder = std::this_thread::get_id();
}

void Vorxmaster::Release()
{
    std::lock_guard lock(m_exchange);
    m_holder = std::thread::id();
    if (m_closePending.exchange(false) && m_open) {
        m_openPort = 0;
        _Vorx_CloseCOM(&Port);
        m_open = false;
        m_answerOwed = false;
    }
}

bool Vorxmaster::Held() const { return m_holder.load() != std::thread::id(); }

bool Vorxmaster::HeldByOtherThread() const
{
    const std::thread::id holder = m_holder;
    return holder != std::thread::id() && holder != std::this_thread::get_id();
}

bool Vorxmaster::OpenPort(const char16_t* portName)
{
    if (HeldByOtherThread())
        return false;
    std::lock_guard lock(m_exchange);
    if (HeldByOtherThread())
        return false;
    // A second open would lose the open port's handle, and with it the
    // port's lock for good: nothing could open that port again.
    if (m_open)
        return false;
    m_resync = false;
    m_answerOwed = false;
    const bool opened = _Vorx_OpenCOM(portName, &Port) != 0;
    m_open = opened;
    m_openPort = opened ? Port : 0;
    return opened;
}

uint8_t Vorxmaster::InitPort()
{
    if (HeldByOtherThread())
        return 0;
    std::lock_guard lock(m_exchange);
    if (HeldByOtherThread())
        return 0;
    return _Vorx_InitCOM(&Port);
}

void Vorxmaster::ClosePort()
{
    // The holder's series ends first (a download stops between objects, a
    // save stops waiting for its answer). Asked for without the exchange
    // lock, which the holder's save may keep for seconds.
    if (HeldByOtherThread()) {
        m_closePending = true;
        if (HeldByOtherThread())
            return;  // Release carries it out
        // The hold ended meanwhile: Release may have missed the request.
    }
    std::lock_guard lock(m_exchange);
    if (HeldByOtherThread()) {
        m_closePending = true;
        return;
    }
    m_closePending = false;
    // A second close (the monitor dropped the drive, then the user
    // disconnects) must not close a handle the library has since reused.
    if (!m_open)
        return;
    m_openPort = 0;
    _Vorx_CloseCOM(&Port);
    m_open = false;
    m_answerOwed = false;
}

bool Vorxmaster::IsOpen() const { return m_open; }

bool Vorxmaster::PortReplaced() const { return VComPortReplaced(m_openPort); }

void Vorxmaster::SetReceiveTimeout(int milliseconds)
{
    std::lock_guard lock(m_exchange);
    VComSetReceiveTimeout(Port, milliseconds);
}

int Vorxmaster::ReceiveTimeout() const
{
    std::lock_guard lock(m_exchange);
    return VComReceiveTimeout(Port);
}

uint8_t Vorxmaster::SendBytes(const void* bytes, uint8_t length)
{
    if (HeldByOtherThread())
        return 0;
    std::lock_guard lock(m_exchange);
    if (HeldByOtherThread())
        return 0;
    return _Vorx_Transmit(Port, static_cast<const uint8_t*>(bytes), length);
}

bool Vorxmaster::ReceiveBytes(void* buffer, uint8_t length)
{
    if (HeldByOtherThread())
        return false;
    std::lock_guard lock(m_exchange);
    if (HeldByOtherThread())
        return false;
    return Receive(buffer, length);
}

void Vorxmaster::Send(const void* bytes, uint8_t length)
{
    if (length == 0)
        return;
    _Vorx_Transmit(Port, static_cast<const uint8_t*>(bytes), length);
}

bool Vorxmaster::Receive(void* buffer, uint8_t length)
{
    if (length == 0)
        return true;
    const bool received = _Vorx_Receive(Port, static_cast<uint8_t*>(buffer), length) != 0;
    m_lastReceiveFailed = !received;
    return received;
}

bool Vorxmaster::ExpectAck()
{
    uint8_t answer = 0;
    return Receive(&answer, 1) && answer == Ack;
}

void Vorxmaster::SendCommand(uint8_t command)
{
    // A late answer to an exchange that already timed out would otherwise be
    // read as the first answer of this one.
    if (m_resync) {
        DrainUntilQuiet();
        m_resync = false;
    }
    // Stray input can only gather between exchanges: clearing it costs two
    // system calls, several per cent of an exchange on these machines, so a
    // command that follows the last exchange at once (a download, a tick's
    // reads) goes without.
    if (CoarseNow() - m_lastExchangeEnd >= BackToBack)
        VComDiscardInput(Port);
    m_commandSent = true;
    Send(&command, 1);
}

void Vorxmaster::DrainUntilQuiet()
{
    const int portTimeout = VComReceiveTimeout(Port);
    if (portTimeout < 0)
        return;
    VComSetReceiveTimeout(Port, resyncQuietMs);
    // Bounded, so a line that never falls quiet cannot hold the session.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(20 * resyncQuietMs + 1000);
    uint8_t scratch[MaxTransfer];
    while (std::chrono::steady_clock::now() < giveUp) {
        if (Receive(scratch, 1))
            continue;
        break;  // quiet for resyncQuietMs, or the port has gone
    }
    VComSetReceiveTimeout(Port, portTimeout);
    m_lastReceiveFailed = false;  // a quiet line is what the drain waits for
}

bool Vorxmaster::MayStart(Answer awaited)
{
    if (OwedAnswerSettled())
        return true;
    // A read's late blocks cannot pass for a read's answer: that needs an
    // Ack, another Ack, then a header whose sizes fit, and a stray block
    // shifts them. Anything else could take a stray Ack or block for its own.
    const bool readOwed = m_owedAnswer == Answer::Object || m_owedAnswer == Answer::SerialNumber;
    if (!readOwed)
        return false;
    if (awaited == Answer::Object)
        return true;
    // Anything else could take a stray Ack for its own. A read of the device
    // type, which every drive has, settles it first when it completes in
    // full; otherwise a write that follows a polled row the drive dropped
    // would be refused.
    TCOObject deviceType;
    return RunExchange(Answer::Object, [&] { return ReadObjectSteps(DeviceTypeIndex, 0, deviceType); });
}

bool Vorxmaster::OwedAnswerSettled()
{
    const int limitMs = m_owedAnswer == Answer::SaveAck ? lateAnswerLimitMs : lateShortAnswerLimitMs;
    if (std::chrono::steady_clock::now() - m_owedSince >= std::chrono::milliseconds(limitMs)) {
        m_answerOwed = false;  // the drive dropped it: the line is quiet for good
        return true;
    }
    // Whatever has come is the start of the late answer; the command's drain
    // takes the rest. Nothing yet: the drive is still busy with it.
    const int portTimeout = VComReceiveTimeout(Port);
    if (portTimeout < 0)
        return false;
    VComSetReceiveTimeout(Port, 0);
    uint8_t stale = 0;
    const bool arrived = Receive(&stale, 1);
    VComSetReceiveTimeout(Port, portTimeout);
    if (!arrived)
        return false;
    m_answerOwed = false;
    m_resync = true;
    return true;
}

bool Vorxmaster::OpenSession()
{
    return Exchange(Answer::Ack, [this] {
        SendCommand(CmdOpenSession);
        return ExpectAck();
    });
}

bool Vorxmaster::CloseSession()
{
    return Exchange(Answer::Ack, [this] {
        SendCommand(CmdCloseSession);
        return ExpectAck();
    });
}

bool Vorxmaster::ClearDictionary()
{
    return Exchange(Answer::Ack, [this] {
        SendCommand(CmdClearDictionary);
        return ExpectAck();
    });
}

bool Vorxmaster::ReadSerialNumber(uint8_t* buffer16)
{
    return Exchange(Answer::SerialNumber, [&] {
        SendCommand(CmdReadSerialNumber);
        uint8_t received[SerialNumberLength];
        // All 16 bytes share one receive time-out: the rest gets what the
        // first byte left of it. A clock read is affordable here, on a rare
        // operation.
        const int portTimeout = VComReceiveTimeout(Port);
        const auto start = std::chrono::steady_clock::now();
        if (!Receive(received, 1))
            return false;
        const auto spent = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        VComSetReceiveTimeout(Port, portTimeout - static_cast<int>(spent.count()));
        const bool rest = Receive(received + 1, SerialNumberLength - 1);
        VComSetReceiveTimeout(Port, portTimeout);
        // Without its rest the answer is owed, whatever its first byte: a
        // lone Nak is also the "P" a slow number may begin with, and its late
        // rest would shift into the next read.
        if (!rest)
            return false;
        // The number ends at its first NUL; what follows is padding.
        for (uint8_t byte : received) {
            if (byte == 0)
                break;
            if (!SerialNumberByte(byte))
                return false;
        }
        // Nothing frames the answer, so only the quiet after it tells a
        // number from a late rest followed by the start of this answer, or
        // from more bytes than a drive sends. The next command drains them.
        VComSetReceiveTimeout(Port, serialNumberQuietMs);
        uint8_t following = 0;
        const bool more = Receive(&following, 1);
        VComSetReceiveTimeout(Port, portTimeout);
        if (more)
            return false;
        std::memcpy(buffer16, received, SerialNumberLength);
        return true;
    });
}

bool Vorxmaster::WriteSerialNumber(const char* text)
{
    if (text == nullptr || std::strlen(text) != SerialNumberLength)
        return false;
    return Exchange(Answer::Ack, [&] {
        SendCommand(CmdWriteSerialNumber);
        if (!ExpectAck())
            return false;
        Send(text, SerialNumberLength);
        return ExpectAck();
    });
}

bool Vorxmaster::StartObjectCommand(uint8_t command, uint16_t index, uint8_t subIndex)
{
    SendCommand(command);
    if (!ExpectAck())
        return false;
    PutLE(HeaderBuffer, index, 2);
    HeaderBuffer[2] = subIndex;
    Send(HeaderBuffer, ObjectAddressLength);
    return true;
}

bool Vorxmaster::ReadObject(uint16_t index, uint8_t subIndex, TCOObject& entry)
{
    return Exchange(Answer::Object, [&] { return ReadObjectSteps(index, subIndex, entry); });
}

bool Vorxmaster::ReadObjectSteps(uint16_t index, uint8_t subIndex, TCOObject& entry)
{
    if (!StartObjectCommand(CmdReadObject, index, subIndex))
        return false;
    if (!ExpectAck())
        return false;

    const uint8_t ack = Ack;
    const uint8_t nak = Nak;
    Send(&ack, 1);
    if (!Receive(HeaderBuffer, ReadAnswerLength))
        return false;
    entry.Index = index;
    entry.SubIndex = subIndex;
    entry.DataSize = static_cast<uint32_t>(GetLE(HeaderBuffer, 4));
    entry.Attributes = static_cast<uint16_t>(GetLE(HeaderBuffer + 4, 2));
    ReceiveLength = static_cast<uint32_t>(GetLE(HeaderBuffer + 6, 4));

    // Each block must fit one transfer; a longer one is cancelled.
    if (ReceiveLength > static_cast<uint32_t>(MaxTransfer)) {
        Send(&nak, 1);
        return false;
    }
    const auto length = static_cast<uint8_t>(ReceiveLength);
    // The value and its limits land in the session's own buffer and are
    // stored once the drive has its last Ack: nothing is allocated
    // between an answer and the next byte, where it would slow a series.
    ReceiveBuffer = m_blocks;
    struct ClearOnExit {
        uint8_t*& pointer;
        ~ClearOnExit() { pointer = nullptr; }
    } clearOnExit{ReceiveBuffer};
    const int blocks = (entry.Attributes & Attr::Limits) ? 3 : 1;
    for (int block = 0; block < blocks; ++block) {
        Send(&ack, 1);
        if (!Receive(ReceiveBuffer + block * length, length))
            return false;
    }
    Send(&ack, 1);

    entry.Value.SetBytes(ReceiveBuffer, length);
    if (blocks == 3) {
        entry.LowLimit.SetBytes(ReceiveBuffer + length, length);
        entry.HighLimit.SetBytes(ReceiveBuffer + 2 * length, length);
    }
    return true;
}

bool Vorxmaster::WriteObject(uint16_t index, uint8_t subIndex, const COData& value)
{
    return WriteObject(index, subIndex, value, static_cast<uint32_t>(value.Size));
}

bool Vorxmaster::WriteObject(uint16_t index, uint8_t subIndex, const COData& value, uint32_t narrowestSize)
{
    if (!FitsOneTransfer(value))
        return false;
    return Exchange(Answer::Ack, [&]() -> bool {
        if (!StartObjectCommand(CmdWriteObject, index, subIndex))
            return false;
        if (!Receive(HeaderBuffer, SizeAnswerLength))
            return false;
        const uint32_t driveSize = static_cast<uint32_t>(GetLE(HeaderBuffer, 4));
        if (driveSize > static_cast<uint32_t>(value.Size) || driveSize < narrowestSize ||
            (driveSize == 0 && value.Size != 0)) {
            const uint8_t nak = Nak;
            Send(&nak, 1);
            return false;
        }
        const uint8_t ack = Ack;
        Send(&ack, 1);
        // Little-endian: the low bytes come first.
        Send(value.Data, static_cast<uint8_t>(driveSize));
        return ExpectAck();
    });
}

bool Vorxmaster::DownloadObject(const TCOObject& entry)
{
    const bool limits = (entry.Attributes & Attr::Limits) != 0;
    if (!FitsOneTransfer(entry.Value) ||
        (limits && (!FitsOneTransfer(entry.LowLimit) || !FitsOneTransfer(entry.HighLimit))))
        return false;
    return Exchange(Answer::Ack, [&]() -> bool {
        SendCommand(CmdDownloadObject);
        if (!ExpectAck())
            return false;
        PutLE(HeaderBuffer, entry.Index, 2);
        HeaderBuffer[2] = entry.SubIndex;
        PutLE(HeaderBuffer + 3, entry.DataSize, 4);
        PutLE(HeaderBuffer + 7, entry.Attributes, 2);
        PutLE(HeaderBuffer + 9, static_cast<uint32_t>(entry.Value.Size), 4);
        Send(HeaderBuffer, DownloadHeaderLength);
        if (!ExpectAck())
            return false;
        Send(entry.Value.Data, static_cast<uint8_t>(entry.Value.Size));
        if (limits) {
            if (!ExpectAck())
                return false;
            Send(entry.LowLimit.Data, static_cast<uint8_t>(entry.LowLimit.Size));
            if (!ExpectAck())
                return false;
            Send(entry.HighLimit.Data, static_cast<uint8_t>(entry.HighLimit.Size));
        }
        return ExpectAck();
    });
}

bool Vorxmaster::SaveDictionary()
{
    return Exchange(Answer::SaveAck, [&]() -> bool {
        SendCommand(CmdSaveDictionary);

        // Short receives, so a silent drive is given up after the attempts
        // rather than after attempts times the port's full time-out.
        const int portTimeout = VComReceiveTimeout(Port);
        VComSetReceiveTimeout(Port, saveTiming.attemptReceiveTimeoutMs);
        bool result = false;
        for (int attempt = 0; attempt < saveTiming.attempts; ++attempt) {
            uint8_t answer = 0;
            if (Receive(&answer, 1)) {
                result = answer == Ack;
                break;
            }
            // A drive that has gone will not answer, and a port about to be
            // closed has nobody waiting for its answer.
            if (VComPortGone(Port) || m_closePending)
                break;
            if (processMessages)
                processMessages();
            if (saveTiming.sleepBetweenAttemptsMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(saveTiming.sleepBetweenAttemptsMs));
        }
        VComSetReceiveTimeout(Port, portTimeout);
        return result;
    });
}

bool Vorxmaster::Reboot()
{
    return Exchange(Answer::Ack, [&]() -> bool {
        SendCommand(CmdReboot);
        if (!ExpectAck())
            return false;
        PutLE(HeaderBuffer, RebootConfirmation, 4);
        Send(HeaderBuffer, 4);
        return true;
    });
}
