// The simulated drive's own behaviour where a host misbehaves: it must come
// back to waiting for a command, and refuse what it cannot take.
#include "tests/link/LinkTestSupport.h"

#include "link/LinkProtocol.h"
#include "od/EdsReader.h"

#include <chrono>
#include <limits>
#include <thread>

using namespace LinkProtocol;

namespace {

class DriveSimTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        Drive().SetInnerTimeout(100);
    }
};

}  // namespace

TEST_F(DriveSimTest, AHostThatStopsMidExchangeLeavesTheDriveWaitingAgain)
{
    const uint8_t command = CmdReadObject;
    link.SendBytes(&command, 1);
    const uint8_t partialAddress[] = {0x00, 0x20};
    link.SendBytes(partialAddress, 2);
    ASSERT_TRUE(Drive().WaitForFinished(1, 5000));  // the inner time-out ended it
    EXPECT_TRUE(link.OpenSession());
    const auto transcript = Finished(2);
    ASSERT_EQ(transcript.size(), 2u);
    EXPECT_EQ(transcript[0].Transfers, (std::vector<SimTransfer>{H({CmdReadObject}), D({Ack}), H({0x00, 0x20})}));
    EXPECT_EQ(transcript[1].Command, CmdOpenSession);
}

// A host that sends nothing more after the drive's answer (it gave up, or
// took the answer for another's) is given up too: the drive does not take
// the host's next command for the rest of the old one.
TEST_F(DriveSimTest, AHostThatFallsSilentIsGivenUpAfterTheInnerTimeOut)
{
    const uint8_t command = CmdReadObject;
    link.SendBytes(&command, 1);
    uint8_t answer = 0;
    ASSERT_TRUE(link.ReceiveBytes(&answer, 1));
    ASSERT_TRUE(Drive().WaitForFinished(1, 5000)) << "still waiting for the address";
    EXPECT_TRUE(link.OpenSession());
    const auto transcript = Finished(2);
    ASSERT_EQ(transcript.size(), 2u);
    EXPECT_EQ(transcript[0].Transfers, (std::vector<SimTransfer>{H({CmdReadObject}), D({Ack})}));
    EXPECT_EQ(transcript[1].Command, CmdOpenSession);
}

// A dropped read gets nothing after the address's bytes: no Ack, no
// refusal. The drive is then ready for the next command, and the fault
// goes with ClearFaults.
TEST_F(DriveSimTest, ADroppedReadGetsNoAnswerAfterItsAddress)
{
    Drive().DropRead(0x2000, 0);
    const uint8_t read[] = {CmdReadObject};
    const uint8_t address[] = {0x00, 0x20, 0x00};
    link.SendBytes(read, 1);
    uint8_t answer = 0;
    ASSERT_TRUE(link.ReceiveBytes(&answer, 1));
    link.SendBytes(address, 3);
    ASSERT_TRUE(Drive().WaitForFinished(1, 5000));
    EXPECT_EQ(Drive().Transcript()[0].Transfers,
              (std::vector<SimTransfer>{H({CmdReadObject}), D({Ack}), H({0x00, 0x20, 0x00})}));
    EXPECT_EQ(Drive().PendingToHost(), 0);

    TCOObject entry;
    EXPECT_TRUE(link.ReadObject(0x2001, 0, entry));
    Drive().ClearFaults();
    EXPECT_TRUE(link.ReadObject(0x2000, 0, entry));
    EXPECT_EQ(entry.Value.GetU8(), 7);
}

// A host that stops is given up after the inner time-out, not early and not
// at the default second, and the drive then takes the next command.
// Timed on the drive's own clock, from its acknowledgement to the end of the
// receive it gave up: the host's moments would add its own late wake-ups.
TEST_F(DriveSimTest, TheInnerTimeOutEndsAnExchangeOnTime)
{
    for (int timeoutMs : {60, 100, 250}) {
        SCOPED_TRACE(timeoutMs);
        Drive().SetInnerTimeout(timeoutMs);
        Drive().ClearTranscript();
        const uint8_t command = CmdReadObject;
        link.SendBytes(&command, 1);
        uint8_t answer = 0;
        ASSERT_TRUE(link.ReceiveBytes(&answer, 1));
        const uint8_t partialAddress[] = {0x00, 0x20};
        link.SendBytes(partialAddress, 2);
        ASSERT_TRUE(Drive().WaitForFinished(1, 5000));
        const auto transcript = Drive().Transcript();
        ASSERT_EQ(transcript.size(), 1u);
        const auto& transfers = transcript[0].Transfers;
        ASSERT_EQ(transfers, (std::vector<SimTransfer>{H({CmdReadObject}), D({Ack}), H({0x00, 0x20})}));
        const auto waited = transfers[2].At - transfers[1].At;
        EXPECT_GE(waited, std::chrono::milliseconds(timeoutMs));
        // Well below the default second, whatever a busy machine adds.
        EXPECT_LT(waited, std::chrono::milliseconds(timeoutMs + 500));
        // Idle for longer than the terminal's time-out: still listening.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(link.OpenSession());
        // The next round clears the transcript: let this exchange end first,
        // or its end would count as the next round's.
        ASSERT_TRUE(Drive().WaitForFinished(2, 5000));
    }
}

TEST_F(DriveSimTest, StrayBytesAndBadConfirmationsAreIgnored)
{
    const uint8_t stray = 0x99;
    link.SendBytes(&stray, 1);
    const uint8_t reboot = CmdReboot;
    link.SendBytes(&reboot, 1);
    uint8_t answer = 0;
    ASSERT_TRUE(link.ReceiveBytes(&answer, 1));
    EXPECT_EQ(answer, Ack);
    const uint8_t wrongConfirmation[] = {0x3C, 0xC3, 0xA5, 0x00};
    link.SendBytes(wrongConfirmation, 4);
    EXPECT_TRUE(link.OpenSession());
    const auto transcript = Finished(3);
    ASSERT_EQ(transcript.size(), 3u);
    EXPECT_EQ(transcript[0].Transfers, std::vector<SimTransfer>{H({0x99})});  // no answer
    EXPECT_EQ(Drive().RebootCount(), 0);
}

TEST_F(DriveSimTest, ADownloadHeaderWithAnAbsurdLengthIsRefused)
{
    const uint8_t command = CmdDownloadObject;
    link.SendBytes(&command, 1);
    uint8_t answer = 0;
    ASSERT_TRUE(link.ReceiveBytes(&answer, 1));
    const uint8_t header[] = {0x00, 0x30, 0x00, 4, 0, 0, 0, 0x81, 0x00, 0xFF, 0xFF, 0xFF, 0x7F};
    link.SendBytes(header, sizeof header);
    ASSERT_TRUE(link.ReceiveBytes(&answer, 1));
    EXPECT_EQ(answer, DriveSim::Refused);
    EXPECT_FALSE(Drive().HasObject(0x3000, 0));
}

TEST_F(DriveSimTest, RepeatedFaultsFireEveryTimeAndOneShotsOnce)
{
    Drive().AddStepFault({CmdOpenSession, 1, SimFaultAction::WrongByte, 0x0F, 0, true});
    Drive().AddStepFault({CmdCloseSession, 1, SimFaultAction::WrongByte, 0x0F});
    EXPECT_FALSE(link.OpenSession());
    EXPECT_FALSE(link.OpenSession());
    EXPECT_FALSE(link.CloseSession());
    EXPECT_TRUE(link.CloseSession());
    Drive().ClearFaults();
    EXPECT_TRUE(link.OpenSession());
}

// A split answer's first byte goes out alone, and its rest only with the
// next answer, in one write ahead of it, even in a new session of the port;
// trailing bytes go out with their answer, or after it in a write of their
// own.
TEST_F(DriveSimTest, ALateRestGoesWithTheNextAnswerAndTrailingBytesWithTheirOwn)
{
    Drive().SetSerialNumber("ABCDEFGHIJKLMNOP");
    Drive().AddStepFault({CmdReadSerialNumber, 1, SimFaultAction::RestWithNextAnswer});
    const uint8_t readSerial = CmdReadSerialNumber;
    link.SendBytes(&readSerial, 1);
    uint8_t first = 0;
    ASSERT_TRUE(link.ReceiveBytes(&first, 1));
    EXPECT_EQ(first, 'A');
    ASSERT_TRUE(Drive().WaitForFinished(1, 5000));
    EXPECT_EQ(Drive().PendingToHost(), 0);

    link.ClosePort();
    ASSERT_TRUE(link.OpenPort(port.Name16()));
    const uint8_t openSession = CmdOpenSession;
    link.SendBytes(&openSession, 1);
    uint8_t received[16] = {};
    ASSERT_TRUE(link.ReceiveBytes(received, 16));
    const std::vector<uint8_t> restAndAck{'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I',
                                          'J', 'K', 'L', 'M', 'N', 'O', 'P', Ack};
    EXPECT_EQ(std::vector<uint8_t>(received, received + 16), restAndAck);
    ExpectExchange({H({CmdOpenSession}), D(restAndAck)}, 2);

    Drive().ClearTranscript();
    Drive().AddStepFault({CmdReadSerialNumber, 1, SimFaultAction::ByteAlone, Nak, 0, false, {'x', 'y'}});
    link.SendBytes(&readSerial, 1);
    uint8_t answer[3] = {};
    ASSERT_TRUE(link.ReceiveBytes(answer, 3));
    EXPECT_EQ(std::vector<uint8_t>(answer, answer + 3), (std::vector<uint8_t>{Nak, 'x', 'y'}));
    ExpectExchange({H({CmdReadSerialNumber}), D({Nak, 'x', 'y'})});

    Drive().ClearTranscript();
    Drive().AddStepFault({CmdReadSerialNumber, 1, SimFaultAction::TrailLate, 0, 20, false, {'x', 'y'}});
    link.SendBytes(&readSerial, 1);
    uint8_t numberAndMore[18] = {};
    ASSERT_TRUE(link.ReceiveBytes(numberAndMore, 18));
    const std::vector<uint8_t> number{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'};
    std::vector<uint8_t> joined = number;
    joined.insert(joined.end(), {'x', 'y'});
    EXPECT_EQ(std::vector<uint8_t>(numberAndMore, numberAndMore + 18), joined);
    ExpectExchange({H({CmdReadSerialNumber}), D(number), D({'x', 'y'})});
}

TEST_F(DriveSimTest, TheTranscriptKeepsOnlyTheLatestExchangesButCountsAll)
{
    Drive().SetTranscriptLimit(3);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(link.OpenSession());
    ASSERT_TRUE(link.CloseSession());
    ASSERT_TRUE(Drive().WaitForFinished(11, 5000));
    auto transcript = Drive().Transcript();
    ASSERT_EQ(transcript.size(), 3u);
    EXPECT_EQ(transcript[0].Command, CmdOpenSession);
    EXPECT_EQ(transcript[2].Command, CmdCloseSession);
    EXPECT_EQ(transcript[2].Transfers, (std::vector<SimTransfer>{H({CmdCloseSession}), D({Ack})}));

    Drive().SetTranscriptLimit(0);
    EXPECT_TRUE(Drive().Transcript().empty());
    ASSERT_TRUE(link.OpenSession());
    EXPECT_TRUE(Drive().WaitForFinished(12, 5000));
    EXPECT_TRUE(Drive().Transcript().empty());
}

// A drive refuses a value outside the object's limits and keeps the old one;
// the limits themselves and everything between are taken.
TEST_F(DriveSimTest, WritesOutsideTheLimitsAreRefused)
{
    auto limited = [](uint16_t typeClass, std::vector<uint8_t> low, std::vector<uint8_t> high) {
        SimObject object;
        object.Attributes = Attr::ReadWrite | Attr::Limits | typeClass;
        object.DataSize = static_cast<uint32_t>(low.size());
        object.Value.assign(low.size(), 0);
        object.LowLimit = std::move(low);
        object.HighLimit = std::move(high);
        return object;
    };
    auto f32 = [](float v) {
        COData d;
        d.SetF32(v);
        return std::vector<uint8_t>(d.Data, d.Data + d.Size);
    };
    auto f64 = [](double v) {
        COData d;
        d.SetF64(v);
        return std::vector<uint8_t>(d.Data, d.Data + d.Size);
    };
    auto u16 = [](uint16_t v) { return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; };
    Drive().SetObject(0x3000, 0, limited(Attr::I16, u16(static_cast<uint16_t>(-500)), u16(500)));
    Drive().SetObject(0x3001, 0, limited(Attr::F32, f32(0.01f), f32(100.0f)));
    Drive().SetObject(0x3002, 0, limited(Attr::F64, f64(-1.5), f64(1.5)));
    Drive().SetObject(0x3003, 0, limited(Attr::U32, {0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}));
    Drive().SetObject(0x3004, 0, limited(Attr::I32, {0xFE, 0xFF, 0xFF}, {0x02, 0, 0}));  // INTEGER24 of 3 bytes
    ASSERT_TRUE(link.OpenSession());

    struct Case {
        uint16_t Index;
        std::vector<uint8_t> Value;
        bool Taken;
    } cases[] = {
        {0x2001, u16(30000), false},  // UNSIGNED16 limited to 100..3000 in the EDS file
        {0x2001, u16(99), false},
        {0x2001, u16(100), true},
        {0x2001, u16(3000), true},
        {0x3000, u16(static_cast<uint16_t>(-501)), false},  // signed: -501 is not 65035
        {0x3000, u16(static_cast<uint16_t>(-500)), true},
        {0x3000, u16(501), false},
        {0x3001, f32(1e3f), false},
        {0x3001, f32(0.0f), false},
        {0x3001, f32(std::numeric_limits<float>::quiet_NaN()), false},
        {0x3001, f32(42.5f), true},
        {0x3002, f64(-1.6), false},
        {0x3002, f64(1.5), true},
        {0x3003, {0xFF, 0xFF, 0xFF, 0xFF}, true},  // the whole unsigned range
        {0x3004, {0xFD, 0xFF, 0xFF}, false},       // -3
        {0x3004, {0xFE, 0xFF, 0xFF}, true},        // -2
        {0x3004, {0x03, 0x00, 0x00}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.Index << " " << Hex(c.Value));
        const std::vector<uint8_t> before = Drive().Value(c.Index, 0);
        COData value;
        value.SetBytes(c.Value.data(), static_cast<int32_t>(c.Value.size()));
        EXPECT_EQ(link.WriteObject(c.Index, 0, value), c.Taken);
        EXPECT_EQ(Drive().Value(c.Index, 0), c.Taken ? c.Value : before);
    }
}

// A drive refuses to read a write-only object as it refuses to read one it
// does not have: the negative answer comes right after the address. Writing
// the object is still taken.
TEST_F(DriveSimTest, ReadsOfWriteOnlyObjectsAreRefusedAndWritesTaken)
{
    Drive().SetObject(0x3010, 0, {1, Attr::WriteOnly | Attr::U8, {0}, {}, {}});
    Drive().SetObject(0x3011, 0, {1, Attr::ReadWrite | Attr::U8, {7}, {}, {}});
    ASSERT_TRUE(link.OpenSession());
    // The drive ends the exchange after the host has its answer: let it end,
    // or it would count as the read's.
    ASSERT_TRUE(Drive().WaitForFinished(1, 5000));
    Drive().ClearTranscript();

    TCOObject entry;
    EXPECT_FALSE(link.ReadObject(0x3010, 0, entry));
    auto transcript = Finished(1);
    ASSERT_EQ(transcript.size(), 1u);
    EXPECT_EQ(transcript[0].Transfers,
              (std::vector<SimTransfer>{H({CmdReadObject}), D({Ack}), H({0x10, 0x30, 0x00}), D({DriveSim::Refused})}))
        << Describe(transcript[0].Transfers);

    // The drive waits for the next command: a readable object reads.
    ASSERT_TRUE(link.ReadObject(0x3011, 0, entry));
    EXPECT_EQ(entry.Value.GetU8(), 7);

    COData one;
    one.SetU8(1);
    EXPECT_TRUE(link.WriteObject(0x3010, 0, one));
    EXPECT_EQ(Drive().Value(0x3010, 0), std::vector<uint8_t>{1});
}

TEST(DriveSimEdsTest, ServesTheProjectDictionaryAndEveryValueWidth)
{
    // The shipped servo dictionary, and the fixture that holds every data
    // type's width (24- and 40- to 56-bit ones too).
    for (const char* file : {"/data/dictionary/1A2B00C4.eds", "/tests/od/fixtures/ValueWidths.eds"}) {
        SCOPED_TRACE(file);
        const std::string eds = std::string(TESSALINE_SOURCE_DIR) + file;
        Dictionary dictionary;
        const EdsReadResult expected = ParseEdsFile(eds, dictionary);
        ASSERT_TRUE(expected.Loaded);
        DriveSim drive;
        std::string message;
        ASSERT_TRUE(drive.LoadEdsFile(eds, &message)) << message;
        EXPECT_EQ(drive.ObjectCount(), static_cast<size_t>(expected.ObjectCount));
        for (const TCOObject* entry = dictionary.Head; entry != nullptr; entry = entry->NextObject) {
            const auto object = drive.Object(entry->Index, entry->SubIndex);
            ASSERT_TRUE(object);
            EXPECT_EQ(object->Attributes, entry->Attributes);
            EXPECT_EQ(object->DataSize, entry->DataSize);
            EXPECT_EQ(static_cast<int32_t>(object->Value.size()), entry->Value.Size);
        }
    }
}

TEST(DriveSimEdsTest, RefusesAMissingOrBrokenFile)
{
    DriveSim drive;
    std::string message;
    EXPECT_FALSE(drive.LoadEdsFile("/nonexistent/drive.eds", &message));
    EXPECT_FALSE(message.empty());

    char path[] = "/tmp/tessaline-eds-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string broken = "[2000]\nDefaultValue=1\nDataType=0x0005\n";
    ASSERT_EQ(::write(fd, broken.data(), broken.size()), static_cast<ssize_t>(broken.size()));
    ::close(fd);
    EXPECT_FALSE(drive.LoadEdsFile(path, &message));
    EXPECT_NE(message.find("Error in line: 2"), std::string::npos) << message;
    ::unlink(path);
}
