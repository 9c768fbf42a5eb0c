// The link session's exchanges, byte for byte, against the simulated drive on
// a real pseudo-terminal.
#include "tests/link/LinkTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <unistd.h>

#include "link/LinkProtocol.h"

using namespace LinkProtocol;

namespace {

std::vector<uint8_t> Le(uint64_t v, int width)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return bytes;
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<uint8_t> ReadHeader(uint32_t dataSize, uint16_t attributes, uint32_t length)
{
    return Cat({Le(dataSize, 4), Le(attributes, 2), Le(length, 4)});
}

std::vector<uint8_t> Data(const COData& data) { return std::vector<uint8_t>(data.Data, data.Data + data.Size); }

const std::vector<uint8_t> AckByte{Ack};

}  // namespace

// --- main road --------------------------------------------------------------

TEST_F(LinkTest, OneByteCommandsAreAcknowledged)
{
    struct Case {
        const char* name;
        uint8_t command;
        bool (Vorxmaster::*operation)();
    };
    const Case cases[] = {
        {"OpenSession", CmdOpenSession, &Vorxmaster::OpenSession},
        {"CloseSession", CmdCloseSession, &Vorxmaster::CloseSession},
        {"ClearDictionary", CmdClearDictionary, &Vorxmaster::ClearDictionary},
    };
    size_t count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE((link.*c.operation)());
        ExpectExchange({H({c.command}), D(AckByte)}, ++count);
    }
    EXPECT_EQ(Drive().ObjectCount(), 0u);  // the clear emptied it
}

TEST_F(LinkTest, ReadObjectWithoutLimitsKeepsTheEntryLimits)
{
    TCOObject entry;
    entry.LowLimit.SetU8(1);
    entry.HighLimit.SetU8(2);
    ASSERT_TRUE(link.ReadObject(0x2000, 0, entry));
    EXPECT_EQ(entry.Index, 0x2000);
    EXPECT_EQ(entry.SubIndex, 0);
    EXPECT_EQ(entry.DataSize, 1u);
    EXPECT_EQ(entry.Attributes, Attr::ReadWrite | Attr::U8);
    EXPECT_EQ(Data(entry.Value), std::vector<uint8_t>{7});
    EXPECT_EQ(entry.LowLimit.GetU8(), 1);
    EXPECT_EQ(entry.HighLimit.GetU8(), 2);
    ExpectExchange({H({CmdReadObject}), D(AckByte), H({0x00, 0x20, 0x00}), D(AckByte), H(AckByte),
                    D(ReadHeader(1, 0x0021, 1)), H(AckByte), D({7}), H(AckByte)});
}

TEST_F(LinkTest, ReadObjectWithLimitsTakesThreeBlocksOfOneLength)
{
    TCOObject entry;
    ASSERT_TRUE(link.ReadObject(0x2001, 0, entry));
    EXPECT_EQ(entry.Attributes, Attr::ReadWrite | Attr::Mappable | Attr::Limits | Attr::U16);
    EXPECT_EQ(entry.Value.GetU16(), 1500);
    EXPECT_EQ(entry.LowLimit.GetU16(), 100);
    EXPECT_EQ(entry.HighLimit.GetU16(), 3000);
    ExpectExchange({H({CmdReadObject}), D(AckByte), H({0x01, 0x20, 0x00}), D(AckByte), H(AckByte),
                    D(ReadHeader(2, 0x0059, 2)), H(AckByte), D({0xDC, 0x05}), H(AckByte), D({0x64, 0x00}),
                    H(AckByte), D({0xB8, 0x0B}), H(AckByte)});
}

TEST_F(LinkTest, ReadObjectGivesEachTypeItsStoredBytes)
{
    struct Case {
        uint16_t index;
        uint32_t dataSize;
        uint16_t attributes;
        std::vector<uint8_t> value;
    };
    const Case cases[] = {
        {0x1000, 4, Attr::ReadOnly | Attr::U32, {0x92, 0x01, 0x02, 0x00}},
        {0x2002, 4, Attr::ReadWrite | Attr::I32, {0xFE, 0xFF, 0xFF, 0xFF}},
        {0x2003, 8, Attr::ReadWrite | Attr::U64, {8, 7, 6, 5, 4, 3, 2, 1}},
        {0x2004, 3, Attr::ReadWrite | Attr::U32, {0x56, 0x34, 0x12, 0x00}},  // 24 bits held in 4 bytes
        {0x2005, 8, Attr::ReadOnly | Attr::Text, {'S', 'i', 'm', 'D', 'r', 'i', 'v', 'e'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        TCOObject entry;
        ASSERT_TRUE(link.ReadObject(c.index, 0, entry));
        EXPECT_EQ(entry.DataSize, c.dataSize);
        EXPECT_EQ(entry.Attributes, c.attributes);
        EXPECT_EQ(Data(entry.Value), c.value);
    }
}

TEST_F(LinkTest, ReadObjectCutsOrPadsLimitsToTheValueLength)
{
    Drive().SetObject(0x2100, 0, {4, Attr::ReadWrite | Attr::Limits | Attr::U32, {1, 2, 3, 4}, {9, 9}, {8, 8, 8, 8, 8, 8}});
    TCOObject entry;
    ASSERT_TRUE(link.ReadObject(0x2100, 0, entry));
    EXPECT_EQ(Data(entry.LowLimit), (std::vector<uint8_t>{9, 9, 0, 0}));
    EXPECT_EQ(Data(entry.HighLimit), (std::vector<uint8_t>{8, 8, 8, 8}));
}

TEST_F(LinkTest, ReadObjectOfAMissingObjectFails)
{
    TCOObject entry;
    EXPECT_FALSE(link.ReadObject(0x6000, 0, entry));
    ExpectExchange({H({CmdReadObject}), D(AckByte), H({0x00, 0x60, 0x00}), D({DriveSim::Refused})});
}

TEST_F(LinkTest, WriteObjectSendsTheValueAfterTheSizeAnswer)
{
    struct Case {
        uint16_t index;
        uint8_t subIndex;
        std::function<void(COData&)> set;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {0x2000, 0, [](COData& v) { v.SetU8(9); }, {9}},
        {0x2001, 0, [](COData& v) { v.SetU16(2000); }, {0xD0, 0x07}},
        {0x2002, 0, [](COData& v) { v.SetI32(-5); }, {0xFB, 0xFF, 0xFF, 0xFF}},
        {0x2003, 0, [](COData& v) { v.SetU64(0x1122334455667788ull); }, {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}},
        {0x2004, 0, [](COData& v) { v.SetU32(0xABCDEF); }, {0xEF, 0xCD, 0xAB, 0x00}},  // a 24-bit object takes 4 bytes
        {0x1010, 1, [](COData& v) { v.SetText("save"); }, {0x73, 0x61, 0x76, 0x65}},
        {0x1011, 1, [](COData& v) { v.SetText("load"); }, {0x6C, 0x6F, 0x61, 0x64}},
    };
    size_t count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        COData value;
        c.set(value);
        EXPECT_TRUE(link.WriteObject(c.index, c.subIndex, value));
        const auto size = static_cast<uint32_t>(c.bytes.size());
        ExpectExchange({H({CmdWriteObject}), D(AckByte), H({static_cast<uint8_t>(c.index), static_cast<uint8_t>(c.index >> 8), c.subIndex}),
                        D(Le(size, 4)), H(AckByte), H(c.bytes), D(AckByte)},
                       ++count);
        EXPECT_EQ(Drive().Value(c.index, c.subIndex), c.bytes);
    }
}

TEST_F(LinkTest, WriteObjectOfAnotherSizeIsCancelledWithoutSendingTheValue)
{
    COData value;
    value.SetU32(1);  // 0x2001 holds 2 bytes
    EXPECT_FALSE(link.WriteObject(0x2001, 0, value));
    ExpectExchange({H({CmdWriteObject}), D(AckByte), H({0x01, 0x20, 0x00}), D(Le(2, 4)), H({Nak})});
    EXPECT_EQ(Drive().Value(0x2001, 0), (std::vector<uint8_t>{0xDC, 0x05}));

    // The store signature to a drive that reports another size than 4.
    Drive().SetWrongSize(0x1010, 1, 2);
    COData save;
    save.SetText("save");
    EXPECT_FALSE(link.WriteObject(0x1010, 1, save));
    ExpectExchange({H({CmdWriteObject}), D(AckByte), H({0x10, 0x10, 0x01}), D(Le(2, 4)), H({Nak})}, 2);
}

TEST_F(LinkTest, ANarrowingWriteSendsTheLowBytesOfTheSizeTheDriveAnswers)
{
    SimObject narrow;
    narrow.Attributes = Attr::ReadWrite | Attr::I32;
    narrow.DataSize = 3;
    narrow.Value = {0, 0, 0};
    Drive().SetObject(0x3000, 0, narrow); // a 24-bit object held in 3 bytes
    COData value;
    value.SetI32(-2);
    EXPECT_TRUE(link.WriteObject(0x3000, 0, value, 3));
    ExpectExchange({H({CmdWriteObject}), D(AckByte), H({0x00, 0x30, 0x00}), D(Le(3, 4)), H(AckByte),
                    H({0xFE, 0xFF, 0xFF}), D(AckByte)});
    EXPECT_EQ(Drive().Value(0x3000, 0), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF}));

    // The full size still goes whole; a size outside the range is cancelled.
    Drive().SetWrongSize(0x3000, 0, 4);
    EXPECT_FALSE(link.WriteObject(0x3000, 0, value, 3)); // the drive holds 3 and refuses 4
    ExpectExchange({H({CmdWriteObject}), D(AckByte), H({0x00, 0x30, 0x00}), D(Le(4, 4)), H(AckByte),
                    H({0xFE, 0xFF, 0xFF, 0xFF}), D({DriveSim::Refused})}, 2);
    for (uint32_t size : {2u, 5u, 0u}) {
        SCOPED_TRACE(size);
        Drive().SetWrongSize(0x3000, 0, size);
        Drive().ClearTranscript();
        EXPECT_FALSE(link.WriteObject(0x3000, 0, value, 3));
        ExpectExchange({H({CmdWriteObject}), D(AckByte), H({0x00, 0x30, 0x00}), D(Le(size, 4)), H({Nak})});
    }
    EXPECT_EQ(Drive().Value(0x3000, 0), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF}));
}

TEST_F(LinkTest, WriteObjectRefusedByTheDriveFails)
{
    COData value;
    value.SetU32(5);
    EXPECT_FALSE(link.WriteObject(0x1000, 0, value));  // read-only
    ExpectExchange({H({CmdWriteObject}), D(AckByte), H({0x00, 0x10, 0x00}), D(Le(4, 4)), H(AckByte),
                    H({5, 0, 0, 0}), D({DriveSim::Refused})});
    EXPECT_EQ(Drive().Value(0x1000, 0), (std::vector<uint8_t>{0x92, 0x01, 0x02, 0x00}));

    EXPECT_FALSE(link.WriteObject(0x6000, 0, value));  // missing: size 0
    ExpectExchange({H({CmdWriteObject}), D(AckByte), H({0x00, 0x60, 0x00}), D(Le(0, 4)), H({Nak})}, 2);
}

TEST_F(LinkTest, DownloadObjectWithoutLimitsSendsHeaderAndValue)
{
    TCOObject entry;
    entry.Index = 0x3000;
    entry.SubIndex = 2;
    entry.DataSize = 2;
    entry.Attributes = Attr::ReadWrite | Attr::U16;
    entry.Value.SetU16(0x1234);
    entry.LowLimit.SetU16(1);  // not sent: no limits bit
    ASSERT_TRUE(link.DownloadObject(entry));
    const std::vector<uint8_t> header = Cat({{0x00, 0x30, 0x02}, Le(2, 4), Le(0x0041, 2), Le(2, 4)});
    ExpectExchange({H({CmdDownloadObject}), D(AckByte), H(header), D(AckByte), H({0x34, 0x12}), D(AckByte)});
    const auto stored = Drive().Object(0x3000, 2);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Attributes, 0x0041);
    EXPECT_EQ(stored->Value, (std::vector<uint8_t>{0x34, 0x12}));
}

TEST_F(LinkTest, DownloadObjectWithLimitsSendsTwoMoreBlocks)
{
    TCOObject entry;
    entry.Index = 0x3001;
    entry.DataSize = 3;
    entry.Attributes = Attr::ReadWrite | Attr::Limits | Attr::U32;
    entry.Value.SetU32(50);
    entry.LowLimit.SetU32(10);
    entry.HighLimit.SetU32(90);
    ASSERT_TRUE(link.DownloadObject(entry));
    const std::vector<uint8_t> header = Cat({{0x01, 0x30, 0x00}, Le(3, 4), Le(0x0091, 2), Le(4, 4)});
    ExpectExchange({H({CmdDownloadObject}), D(AckByte), H(header), D(AckByte), H(Le(50, 4)), D(AckByte),
                    H(Le(10, 4)), D(AckByte), H(Le(90, 4)), D(AckByte)});
    TCOObject back;
    ASSERT_TRUE(link.ReadObject(0x3001, 0, back));
    EXPECT_EQ(back.DataSize, 3u);
    EXPECT_EQ(back.HighLimit.GetU32(), 90u);
}

TEST_F(LinkTest, SerialNumberIsReadWithoutASessionAndWritten)
{
    uint8_t serial[16] = {};
    ASSERT_TRUE(link.ReadSerialNumber(serial));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(serial), 16), DriveSim::DefaultSerialNumber);
    EXPECT_FALSE(Drive().SessionOpen());
    const std::string sent = DriveSim::DefaultSerialNumber;
    ExpectExchange({H({CmdReadSerialNumber}), D(std::vector<uint8_t>(sent.begin(), sent.end()))});

    const std::string written = "ABC1234567890XYZ";
    ASSERT_TRUE(link.WriteSerialNumber(written.c_str()));
    ExpectExchange({H({CmdWriteSerialNumber}), D(AckByte), H(std::vector<uint8_t>(written.begin(), written.end())),
                    D(AckByte)},
                   2);
    EXPECT_EQ(Drive().SerialNumber(), written);
}

TEST_F(LinkTest, SaveDictionaryTakesTheAnswerOfTheFifthAttempt)
{
    Drive().AddStepFault({CmdSaveDictionary, 1, SimFaultAction::Hold});
    link.saveTiming = {1000, 20, 1};
    int failedAttempts = 0;
    link.processMessages = [&] {
        if (++failedAttempts == 4) {
            Drive().ReleaseHold();
            // The answer is waiting before the fifth attempt starts.
            ASSERT_TRUE(WaitUntil([&] { return Drive().PendingToHost() > 0; }));
        }
    };
    const int portTimeout = link.ReceiveTimeout();
    EXPECT_TRUE(link.SaveDictionary());
    EXPECT_EQ(failedAttempts, 4);
    EXPECT_EQ(link.ReceiveTimeout(), portTimeout);
    ExpectExchange({H({CmdSaveDictionary}), D(AckByte)});
}

TEST_F(LinkTest, SaveDictionaryFailsAtOnceOnANegativeAnswer)
{
    Drive().AddStepFault({CmdSaveDictionary, 1, SimFaultAction::WrongByte, 0x0F});
    link.saveTiming = {1000, 2000, 1};
    int failedAttempts = 0;
    link.processMessages = [&] { ++failedAttempts; };
    EXPECT_FALSE(link.SaveDictionary());
    EXPECT_EQ(failedAttempts, 0);
}

TEST_F(LinkTest, DownloadSaveAndRebootLeaveTheDriveWithTheNewDictionary)
{
    COData value;
    value.SetU8(42);
    ASSERT_TRUE(link.WriteObject(0x2000, 0, value));
    ASSERT_TRUE(link.Reboot());  // not saved: the reboot brings back the old value
    ExpectExchange({H({CmdReboot}), D(AckByte), H({0x3C, 0xC3, 0xA5, 0x5A})}, 2);
    EXPECT_EQ(Drive().RebootCount(), 1);
    EXPECT_EQ(Drive().Value(0x2000, 0), std::vector<uint8_t>{7});

    ASSERT_TRUE(link.ClearDictionary());
    TCOObject entry;
    entry.Index = 0x3000;
    entry.DataSize = 1;
    entry.Attributes = Attr::ReadWrite | Attr::U8;
    entry.Value.SetU8(5);
    ASSERT_TRUE(link.DownloadObject(entry));
    link.saveTiming = {100, 50, 1};
    ASSERT_TRUE(link.SaveDictionary());
    ASSERT_TRUE(link.Reboot());
    Finished(6);
    EXPECT_EQ(Drive().RebootCount(), 2);
    EXPECT_EQ(Drive().ObjectCount(), 1u);
    EXPECT_EQ(Drive().Value(0x3000, 0), std::vector<uint8_t>{5});
}

// --- failures ----------------------------------------------------------------

namespace {

// One operation of the session with arguments that succeed on the test drive.
struct Operation {
    const char* name;
    uint8_t command;
    std::function<bool(Vorxmaster&)> run;
};

std::vector<Operation> AllOperations()
{
    return {
        {"OpenSession", CmdOpenSession, [](Vorxmaster& l) { return l.OpenSession(); }},
        {"CloseSession", CmdCloseSession, [](Vorxmaster& l) { return l.CloseSession(); }},
        {"ClearDictionary", CmdClearDictionary, [](Vorxmaster& l) { return l.ClearDictionary(); }},
        {"ReadSerialNumber", CmdReadSerialNumber,
         [](Vorxmaster& l) {
             uint8_t serial[16];
             return l.ReadSerialNumber(serial);
         }},
        {"WriteSerialNumber", CmdWriteSerialNumber, [](Vorxmaster& l) { return l.WriteSerialNumber("0123456789ABCDEF"); }},
        {"ReadObject", CmdReadObject,
         [](Vorxmaster& l) {
             TCOObject entry;
             return l.ReadObject(0x2001, 0, entry);
         }},
        {"WriteObject", CmdWriteObject,
         [](Vorxmaster& l) {
             COData value;
             value.SetU16(7);
             return l.WriteObject(0x2001, 0, value);
         }},
        {"DownloadObject", CmdDownloadObject,
         [](Vorxmaster& l) {
             TCOObject entry;
             entry.Index = 0x3000;
             entry.Attributes = Attr::ReadWrite | Attr::Limits | Attr::U8;
             entry.Value.SetU8(1);
             entry.LowLimit.SetU8(0);
             entry.HighLimit.SetU8(2);
             return l.DownloadObject(entry);
         }},
        {"SaveDictionary", CmdSaveDictionary, [](Vorxmaster& l) { return l.SaveDictionary(); }},
        {"Reboot", CmdReboot, [](Vorxmaster& l) { return l.Reboot(); }},
    };
}

}  // namespace

class LinkFailureTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        link.saveTiming = {10, 5, 1};
    }
};

TEST_F(LinkFailureTest, ASilentDriveFailsEveryOperationInBoundedTime)
{
    Drive().SetSilentAfter(0);
    link.SetReceiveTimeout(100);
    for (const auto& op : AllOperations()) {
        SCOPED_TRACE(op.name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(op.run(link));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

TEST_F(LinkFailureTest, AWrongAnswerByteEndsTheOperationWithNothingMoreSent)
{
    struct Case {
        uint8_t command;
        int step;  // the drive's answers counted from 1
    };
    const Case cases[] = {
        {CmdOpenSession, 1},      {CmdCloseSession, 1},     {CmdWriteSerialNumber, 1},
        {CmdWriteSerialNumber, 2}, {CmdReadObject, 1},      {CmdReadObject, 2},
        {CmdWriteObject, 1},      {CmdWriteObject, 3},      {CmdDownloadObject, 1},
        {CmdDownloadObject, 2},   {CmdDownloadObject, 3},   {CmdDownloadObject, 4},
        {CmdDownloadObject, 5},   {CmdSaveDictionary, 1},   {CmdReboot, 1},
        {CmdClearDictionary, 1},  // last: the drive empties its dictionary before it answers
    };
    const auto operations = AllOperations();
    for (const auto& c : cases) {
        const auto op = std::find_if(operations.begin(), operations.end(),
                                     [&](const Operation& o) { return o.command == c.command; });
        ASSERT_NE(op, operations.end());
        SCOPED_TRACE(std::string(op->name) + " answer " + std::to_string(c.step));
        Drive().ClearTranscript();
        Drive().AddStepFault({c.command, c.step, SimFaultAction::WrongByte, 0x0F});
        EXPECT_FALSE(op->run(link));
        // A following operation starts cleanly: the host sent nothing in between.
        EXPECT_TRUE(link.OpenSession());
        const auto transcript = Finished(2);
        ASSERT_EQ(transcript.size(), 2u);
        ASSERT_FALSE(transcript[0].Transfers.empty());
        EXPECT_EQ(transcript[0].Transfers.back(), D({0x0F})) << Describe(transcript[0].Transfers);
        EXPECT_EQ(transcript[1].Command, CmdOpenSession);
    }
}

TEST_F(LinkFailureTest, AHangUpMidExchangeFailsQuickly)
{
    Drive().AddStepFault({CmdReadObject, 3, SimFaultAction::HangUp});
    TCOObject entry;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.ReadObject(0x2001, 0, entry));
    EXPECT_FALSE(link.OpenSession());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(Drive().HungUp());
    EXPECT_NE(::access(port.LinkPath().c_str(), F_OK), 0) << "the port stays listed";
    link.ClosePort();
    EXPECT_FALSE(link.IsOpen());
    link.ClosePort();  // a second close is harmless
}

TEST_F(LinkFailureTest, AHangUpWhileTheHostWaitsFailsTheReceive)
{
    Drive().AddStepFault({CmdSaveDictionary, 1, SimFaultAction::Hold});
    link.SetReceiveTimeout(10000);
    link.saveTiming = {1, 10000, 0};
    std::atomic<bool> saveSent{false};
    std::thread vanish([&] {
        // Hangs up even when the save was not seen: the save must not wait on.
        saveSent = WaitUntil([&] { return !Drive().Transcript().empty(); });
        Drive().HangUp();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.SaveDictionary());
    vanish.join();
    EXPECT_TRUE(saveSent) << "the save never reached the drive";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// --- mended faults ------------------------------------------------------------

TEST_F(LinkFailureTest, BlocksLongerThanOneTransferAreRefusedBeforeSending)
{
    std::vector<uint8_t> big(256, 0x55);
    COData value;
    value.SetBytes(big.data(), 256);
    EXPECT_FALSE(link.WriteObject(0x2000, 0, value));

    TCOObject entry;
    entry.Index = 0x3000;
    entry.Attributes = Attr::Text;
    entry.Value.SetBytes(big.data(), 256);
    EXPECT_FALSE(link.DownloadObject(entry));

    TCOObject limited;
    limited.Index = 0x3001;
    limited.Attributes = Attr::Limits | Attr::Text;
    limited.Value.SetText("x");
    limited.LowLimit.SetText("a");
    limited.HighLimit.SetBytes(big.data(), 256);
    EXPECT_FALSE(link.DownloadObject(limited));

    // Nothing reached the drive: the next operation is its first.
    EXPECT_TRUE(link.OpenSession());
    const auto transcript = Finished(1);
    ASSERT_EQ(transcript.size(), 1u);
    EXPECT_EQ(transcript[0].Command, CmdOpenSession);
}

TEST_F(LinkFailureTest, TheLongestBlockOfOneTransferStillTravels)
{
    std::vector<uint8_t> longest(255, 'a');
    Drive().SetObject(0x2100, 0, {255, Attr::ReadWrite | Attr::Text, longest, {}, {}});
    std::vector<uint8_t> written(255, 'b');
    COData value;
    value.SetBytes(written.data(), 255);
    ASSERT_TRUE(link.WriteObject(0x2100, 0, value));
    TCOObject entry;
    ASSERT_TRUE(link.ReadObject(0x2100, 0, entry));
    EXPECT_EQ(Data(entry.Value), written);
}

TEST_F(LinkFailureTest, AnAnnouncedLengthAboveOneTransferIsCancelled)
{
    Drive().SetObject(0x2100, 0, {300, Attr::ReadOnly | Attr::Text, std::vector<uint8_t>(300, 'z'), {}, {}});
    TCOObject entry;
    EXPECT_FALSE(link.ReadObject(0x2100, 0, entry));
    ExpectExchange({H({CmdReadObject}), D(AckByte), H({0x00, 0x21, 0x00}), D(AckByte), H(AckByte),
                    D(ReadHeader(300, Attr::ReadOnly | Attr::Text, 300)), H({Nak})});
    EXPECT_EQ(entry.Value.Size, 0);
}

TEST_F(LinkFailureTest, ALateAnswerIsNotTakenByTheNextOperation)
{
    Drive().AddStepFault({CmdOpenSession, 1, SimFaultAction::Delay, 0, 400});
    link.SetReceiveTimeout(100);
    EXPECT_FALSE(link.OpenSession());
    link.SetReceiveTimeout(2000);
    // The late Ack waits in the host's input when the next operation starts.
    ASSERT_TRUE(WaitUntil([&] { return Drive().PendingToHost() > 0; }));
    uint8_t serial[16] = {};
    ASSERT_TRUE(link.ReadSerialNumber(serial));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(serial), 16), DriveSim::DefaultSerialNumber);
}

// Reads that follow one another at once go without clearing the input; after
// a pause, bytes nobody asked for are cleared before the next command.
TEST_F(LinkFailureTest, UnaskedBytesWaitingAfterAPauseAreNotTakenAsAnAnswer)
{
    TCOObject entry;
    ASSERT_TRUE(link.ReadObject(0x2000, 0, entry));
    ASSERT_TRUE(link.ReadObject(0x2000, 0, entry));
    for (const std::vector<uint8_t>& unasked : {std::vector<uint8_t>{0x55}, std::vector<uint8_t>{Ack, Ack, 0, 0}}) {
        SCOPED_TRACE(Hex(unasked));
        ASSERT_TRUE(Drive().SendUnasked(unasked));
        ASSERT_TRUE(WaitUntil([&] { return Drive().PendingToHost() == static_cast<int>(unasked.size()); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        TCOObject read;
        ASSERT_TRUE(link.ReadObject(0x2000, 0, read));
        EXPECT_EQ(Data(read.Value), std::vector<uint8_t>{7});
        EXPECT_EQ(read.Attributes, Attr::ReadWrite | Attr::U8);
    }
}

TEST_F(LinkFailureTest, ASilentSaveIsGivenUpAfterItsAttempts)
{
    Drive().SetSilentAfter(0);
    link.saveTiming = {30, 5, 2};
    int failedAttempts = 0;
    link.processMessages = [&] { ++failedAttempts; };
    const int portTimeout = link.ReceiveTimeout();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.SaveDictionary());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(failedAttempts, 30);
    EXPECT_GE(elapsed, std::chrono::milliseconds(30 * 5));
    EXPECT_LT(elapsed, std::chrono::seconds(2));  // not 30 times the port's time-out
    EXPECT_EQ(link.ReceiveTimeout(), portTimeout);
}

TEST_F(LinkFailureTest, DefaultSaveTimingGivesASilentDriveUpWithinTwentySeconds)
{
    const Vorxmaster::SaveTiming timing;
    const int worstMs = timing.attempts * (timing.attemptReceiveTimeoutMs + timing.sleepBetweenAttemptsMs);
    EXPECT_GE(worstMs, 10000);
    EXPECT_LE(worstMs, 20000);
}

TEST_F(LinkFailureTest, SerialNumbersOfAnotherLengthAreRefusedBeforeSending)
{
    for (const char* text : {"0123456789ABCDE", "0123456789ABCDEFG", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(text ? text : "null");
        EXPECT_FALSE(link.WriteSerialNumber(text));
    }
    EXPECT_TRUE(link.OpenSession());
    const auto transcript = Finished(1);
    ASSERT_EQ(transcript.size(), 1u);
    EXPECT_EQ(transcript[0].Command, CmdOpenSession);
    EXPECT_EQ(Drive().SerialNumber(), DriveSim::DefaultSerialNumber);
}

TEST_F(LinkFailureTest, OperationsOnAClosedSessionFail)
{
    link.ClosePort();
    for (const auto& op : AllOperations()) {
        SCOPED_TRACE(op.name);
        EXPECT_FALSE(op.run(link));
    }
    EXPECT_TRUE(Drive().Transcript().empty());
}

// Opening again while the port is open (a connect that follows a failed one
// that never closed its port) keeps the open port: its session goes on, and
// once it is closed, the port opens again for anyone.
TEST_F(LinkFailureTest, OpeningAnOpenSessionAgainKeepsItsPort)
{
    EXPECT_FALSE(link.OpenPort(port.Name16()));
    EXPECT_TRUE(link.IsOpen());
    TCOObject entry;
    EXPECT_TRUE(link.ReadObject(0x2000, 0, entry));
    link.ClosePort();
    Vorxmaster probe;
    EXPECT_TRUE(probe.OpenPort(port.Name16())) << "the port stays locked by a lost handle";
    probe.ClosePort();
}

// --- late answers and a vanished drive ---------------------------------------

// A save answered long after the host gave up, while reads of the serial
// number go on (as the device monitor's probes do): the late Ack arrives in
// the middle of a read and must not shift the number.
TEST_F(LinkFailureTest, ALateSaveAnswerNeverShiftsASerialNumber)
{
    Drive().AddStepFault({CmdSaveDictionary, 1, SimFaultAction::Delay, 0, 800});
    link.SetReceiveTimeout(100);
    link.resyncQuietMs = 30;  // shorter than the delay: the number's own check must hold
    link.saveTiming = {20, 5, 5};
    ASSERT_FALSE(link.SaveDictionary());

    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    int reads = 0;
    int taken = 0;
    while (std::chrono::steady_clock::now() < end) {
        uint8_t serial[16] = {};
        if (link.ReadSerialNumber(serial)) {
            ++taken;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(serial), 16), DriveSim::DefaultSerialNumber)
                << "read " << reads;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(reads++ % 4 * 5));
    }
    EXPECT_GT(taken, 0);
    uint8_t serial[16] = {};
    ASSERT_TRUE(link.ReadSerialNumber(serial));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(serial), 16), DriveSim::DefaultSerialNumber);
}

// A save answered after the host gave up, and at once another operation,
// whose own answer from the drive is a refusal: a true could only be built
// on the save's late Ack. The drive's line falls quiet long before it
// answers, as a drive busy with its EEPROM does.
TEST_F(LinkFailureTest, NothingAfterALateSaveTakesItsAckForItsOwnAnswer)
{
    link.saveTiming = {10, 5, 1};
    link.resyncQuietMs = 20;
    for (const auto& op : AllOperations()) {
        SCOPED_TRACE(op.name);
        Drive().ClearFaults();
        Drive().ClearTranscript();
        Drive().AddStepFault({CmdSaveDictionary, 1, SimFaultAction::Delay, 0, 300});
        Drive().AddStepFault({op.command, 1, SimFaultAction::WrongByte, DriveSim::Refused});
        ASSERT_FALSE(link.SaveDictionary());
        EXPECT_TRUE(link.AnswerOwed());
        EXPECT_FALSE(op.run(link));

        // Once the late answer has come, the next operation has its own.
        Drive().ClearFaults();
        ASSERT_TRUE(Drive().WaitForFinished(1, 5000));
        ASSERT_TRUE(WaitUntil([&] { return Drive().Transcript().back().Finished; }));
        TCOObject entry;
        ASSERT_TRUE(link.ReadObject(0x2000, 0, entry));
        EXPECT_EQ(Data(entry.Value), std::vector<uint8_t>{7});
        EXPECT_FALSE(link.AnswerOwed());
    }
}

// A drive that never answers: until it does, nothing is sent to it; it is
// taken to have dropped the answer after the limit, or on a new opening.
TEST_F(LinkFailureTest, AnAnswerNeverGivenHoldsTheLinkUntilTheLimitOrAReopening)
{
    link.saveTiming = {10, 5, 1};
    TCOObject entry;
    for (const bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "reopened" : "limit");
        Drive().ClearTranscript();
        Drive().AddStepFault({CmdSaveDictionary, 1, SimFaultAction::Silence});
        ASSERT_FALSE(link.SaveDictionary());
        EXPECT_FALSE(link.ReadObject(0x2000, 0, entry));
        EXPECT_FALSE(link.OpenSession());
        ASSERT_TRUE(WaitUntil([&] { return Drive().Transcript().back().Finished; }));
        EXPECT_EQ(Drive().Transcript().back().Command, CmdSaveDictionary) << "sent to a drive that still owes an answer";

        if (reopen) {
            link.ClosePort();
            ASSERT_TRUE(link.OpenPort(port.Name16()));
            link.SetReceiveTimeout(2000);
        } else {
            link.lateAnswerLimitMs = 0;
        }
        EXPECT_TRUE(link.ReadObject(0x2000, 0, entry));
        EXPECT_FALSE(link.AnswerOwed());
        link.lateAnswerLimitMs = 60000;
    }
}

// A read or any other quick operation that a drive leaves unanswered holds
// the link only for the short limit: such an answer comes at once or never,
// and a minute of failed exchanges after one lost byte would be a minute of
// "#ERROR" cells. A save keeps the long limit.
TEST_F(LinkFailureTest, OnlyASavesUnansweredAnswerHoldsTheLinkForTheLongLimit)
{
    link.saveTiming = {10, 5, 1};
    link.lateAnswerLimitMs = 60000;
    link.lateShortAnswerLimitMs = 0;
    TCOObject entry;

    Drive().AddStepFault({CmdReadObject, 1, SimFaultAction::Silence});
    ASSERT_FALSE(link.ReadObject(0x2000, 0, entry));
    EXPECT_TRUE(link.AnswerOwed());
    Drive().ClearFaults();
    EXPECT_TRUE(link.ReadObject(0x2000, 0, entry)) << "held by a quick operation's unanswered answer";
    EXPECT_FALSE(link.AnswerOwed());

    Drive().AddStepFault({CmdSaveDictionary, 1, SimFaultAction::Silence});
    ASSERT_FALSE(link.SaveDictionary());
    Drive().ClearFaults();
    EXPECT_FALSE(link.ReadObject(0x2000, 0, entry)) << "sent to a drive that may still answer its save";
    EXPECT_TRUE(link.AnswerOwed());
}

// A drive that never answers one object's read (an object its firmware
// lacks): later reads go out after the drain, and the first that completes
// shows the drive answering in order again. Anything a stray Ack could make
// succeed waits for such a read: its own read of the device type when no
// other came, and nothing of it is sent while that read cannot complete.
TEST_F(LinkFailureTest, AnUnansweredReadHoldsBackOnlyWhatAStrayAckCouldPass)
{
    TCOObject entry;
    const auto dropRead = [&] {
        // The last operation's end reached the transcript before it is cleared.
        ASSERT_TRUE(WaitUntil([&] {
            const auto transcript = Drive().Transcript();
            return Drive().PendingFromHost() == 0 && (transcript.empty() || transcript.back().Finished);
        }));
        Drive().ClearTranscript();
        link.SetReceiveTimeout(500);
        ASSERT_FALSE(link.ReadObject(0x2000, 0, entry));
        link.SetReceiveTimeout(2000);
        ASSERT_TRUE(link.AnswerOwed());
    };
    const auto commandsSent = [&](size_t count) {
        EXPECT_TRUE(Drive().WaitForFinished(count, 5000));
        std::vector<uint8_t> commands;
        for (const SimExchange& exchange : Drive().Transcript())
            commands.push_back(exchange.Transfers.empty() ? 0 : exchange.Transfers.front().Bytes.front());
        return commands;
    };
    Drive().DropRead(0x2000, 0);

    // The next read goes out and settles it.
    dropRead();
    ASSERT_TRUE(link.ReadObject(0x2001, 0, entry));
    EXPECT_EQ(entry.Value.GetU16(), 1500);
    EXPECT_FALSE(link.AnswerOwed());
    EXPECT_TRUE(link.OpenSession());

    // Without a read that completes, the short limit settles it.
    dropRead();
    link.lateShortAnswerLimitMs = 0;
    EXPECT_TRUE(link.CloseSession());
    EXPECT_FALSE(link.AnswerOwed());
    EXPECT_EQ(commandsSent(2), (std::vector<uint8_t>{CmdReadObject, CmdCloseSession}));
    link.lateShortAnswerLimitMs = 60000;

    // Operations other than a read, each one the drive takes (a write within
    // the object's limits), the clear last since it empties the drive.
    std::vector<Operation> others;
    for (auto op : AllOperations()) {
        if (op.command == CmdWriteObject) {
            op.run = [](Vorxmaster& l) {
                COData value;
                value.SetU16(700);
                return l.WriteObject(0x2001, 0, value);
            };
        }
        if (op.command != CmdReadObject && op.command != CmdClearDictionary)
            others.push_back(op);
    }
    for (const auto& op : AllOperations())
        if (op.command == CmdClearDictionary)
            others.push_back(op);

    // A device type read that cannot complete sends nothing of the operation.
    Drive().DropRead(0x1000, 0);
    for (const auto& op : others) {
        SCOPED_TRACE(op.name);
        dropRead();
        link.SetReceiveTimeout(500);
        EXPECT_FALSE(op.run(link));
        link.SetReceiveTimeout(2000);
        EXPECT_TRUE(link.AnswerOwed());
        EXPECT_EQ(commandsSent(2), (std::vector<uint8_t>{CmdReadObject, CmdReadObject}));
    }

    // One that completes settles it, and the operation goes.
    Drive().ClearFaults();
    Drive().DropRead(0x2000, 0);
    for (const auto& op : others) {
        SCOPED_TRACE(op.name);
        dropRead();
        EXPECT_TRUE(op.run(link));
        EXPECT_FALSE(link.AnswerOwed());
        EXPECT_EQ(commandsSent(3), (std::vector<uint8_t>{CmdReadObject, CmdReadObject, op.command}));
        const auto transcript = Drive().Transcript();
        ASSERT_GE(transcript.size(), 2u);
        ASSERT_GE(transcript[1].Transfers.size(), 3u);
        EXPECT_EQ(transcript[1].Transfers[2].Bytes, (std::vector<uint8_t>{0x00, 0x10, 0x00}))
            << Describe(transcript[1].Transfers);
    }
}

namespace {

// The drive has read every byte the host sent and ended its operation.
bool DriveIdle(DriveSim& drive)
{
    const auto transcript = drive.Transcript();
    return !drive.Holding() && drive.PendingFromHost() == 0 && (transcript.empty() || transcript.back().Finished);
}

}  // namespace

// A serial number read that got less than its 16 bytes leaves the rest
// owed, whatever came first: a Nak alone is also the "P" a number may begin
// with. The next operation settles it as for any dropped answer: no later
// read returns a number made of a late answer's bytes, and the drive's own
// number comes through. A drive that sent nothing more costs one read of
// the device type.
TEST_F(LinkFailureTest, AFailedSerialNumberReadNeverShiftsTheNextOne)
{
    constexpr int timeoutMs = 300;
    const std::string plainNumber = DriveSim::DefaultSerialNumber;
    struct Case {
        const char* what;
        std::string number;
        SimStepFault fault;
        bool restComes;
    };
    const Case cases[] = {
        {"a number beginning with P, its rest late", "PQRSTUVWXYZ01234",
         {CmdReadSerialNumber, 1, SimFaultAction::DelayRest, 0, 2 * timeoutMs}, true},
        {"a Nak, then late bytes", plainNumber,
         {CmdReadSerialNumber, 1, SimFaultAction::DelayRest, Nak, 2 * timeoutMs}, true},
        {"the rest with the drive's next answer", plainNumber,
         {CmdReadSerialNumber, 1, SimFaultAction::RestWithNextAnswer}, true},
        {"a lone Nak", plainNumber, {CmdReadSerialNumber, 1, SimFaultAction::ByteAlone, Nak}, false},
        {"silence", plainNumber, {CmdReadSerialNumber, 1, SimFaultAction::Silence}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drive().SetSerialNumber(c.number);
        ASSERT_TRUE(WaitUntil([&] { return DriveIdle(Drive()); }));
        Drive().ClearTranscript();
        link.SetReceiveTimeout(timeoutMs);
        Drive().AddStepFault(c.fault);
        uint8_t serial[16] = {};
        EXPECT_FALSE(link.ReadSerialNumber(serial));
        EXPECT_TRUE(link.AnswerOwed());

        if (!c.restComes) {
            // Settled by a read of the device type that completes in full.
            EXPECT_TRUE(link.ReadSerialNumber(serial));
            EXPECT_EQ(std::string(reinterpret_cast<char*>(serial), 16), c.number);
            std::vector<uint8_t> commands;
            for (const SimExchange& exchange : Finished(3))
                commands.push_back(exchange.Transfers.front().Bytes.front());
            EXPECT_EQ(commands, (std::vector<uint8_t>{CmdReadSerialNumber, CmdReadObject, CmdReadSerialNumber}));
        } else {
            // The late rest upsets what follows for a while; each read
            // fails or returns the drive's own number.
            bool read = false;
            for (int attempt = 1; attempt <= 10 && !read; ++attempt) {
                std::memset(serial, 0, sizeof serial);
                read = link.ReadSerialNumber(serial);
                if (read) {
                    EXPECT_EQ(std::string(reinterpret_cast<char*>(serial), 16), c.number) << "read " << attempt;
                }
            }
            EXPECT_TRUE(read) << "the drive's own number never came through";
        }
        EXPECT_FALSE(link.AnswerOwed());
    }
}

// A serial number has no frame, so 16 bytes followed at once by more are a
// late rest with the start of the drive's next answer, or garbage: the read
// fails, and the next one, once the line has been drained, returns the
// drive's own number. The drive here answers in order: a late rest goes out
// only together with its next answer, however long after, in whichever
// session of the port.
TEST_F(LinkFailureTest, ASerialNumberWithMoreBytesRightAfterItIsNeverRead)
{
    const std::string number = "ABCDEFGHIJKLMNOP";
    constexpr int timeoutMs = 300;
    link.lateShortAnswerLimitMs = 200;
    const SimStepFault split{CmdReadSerialNumber, 1, SimFaultAction::RestWithNextAnswer};
    std::vector<uint8_t> twenty(number.begin() + 1, number.end());  // the number shifted, then more of it
    twenty.insert(twenty.end(), number.begin() + 1, number.begin() + 6);
    const SimStepFault nakAndMore{CmdReadSerialNumber, 1, SimFaultAction::ByteAlone, Nak, 0, false, twenty};
    enum class Then { Nothing, OutwaitTheOwedAnswer, OpenThePortAgain };
    struct Case {
        const char* what;
        SimStepFault fault;
        Then then;  // between the first read and the next ones
        std::vector<bool> reads;
    };
    const Case cases[] = {
        {"the rest after the owed answer's limit", split, Then::OutwaitTheOwedAnswer, {false, false, true}},
        {"the rest in a new session of the port", split, Then::OpenThePortAgain, {false, false, true}},
        {"a Nak and 20 more bytes, then a read at once", nakAndMore, Then::Nothing, {false, true}},
    };
    Drive().SetSerialNumber(number);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WaitUntil([&] { return DriveIdle(Drive()); }));
        link.SetReceiveTimeout(timeoutMs);
        Drive().AddStepFault(c.fault);
        for (size_t i = 0; i < c.reads.size(); ++i) {
            SCOPED_TRACE("read " + std::to_string(i + 1));
            if (i == 1 && c.then == Then::OutwaitTheOwedAnswer) {
                ASSERT_TRUE(link.AnswerOwed());
                std::this_thread::sleep_for(std::chrono::milliseconds(link.lateShortAnswerLimitMs + 50));
            } else if (i == 1 && c.then == Then::OpenThePortAgain) {
                link.ClosePort();
                ASSERT_TRUE(link.OpenPort(port.Name16()));
                link.InitPort();
                link.SetReceiveTimeout(timeoutMs);
            }
            uint8_t serial[16] = {};
            const bool read = link.ReadSerialNumber(serial);
            EXPECT_EQ(read, c.reads[i]) << std::string(reinterpret_cast<char*>(serial), 16);
            if (read) {
                EXPECT_EQ(std::string(reinterpret_cast<char*>(serial), 16), number);
            }
        }
        EXPECT_FALSE(link.AnswerOwed());
        Drive().ClearFaults();
    }
}

// A USB serial bridge holds what it has for its latency timer (16 ms), so
// bytes that follow a number may come that much after it: they fail the read
// too. A try counts only where the drive's own clock shows that it sent them
// within 45 ms of starting the number, well inside the 50 ms of quiet; a
// drive starved for longer than that is tried again. Once the line is quiet
// again, the drive's own number is read.
TEST_F(LinkFailureTest, ASerialNumberWithMoreBytesAsLateAsABridgeHoldsThemIsNeverRead)
{
    const std::string number = "ABCDEFGHIJKLMNOP";
    Drive().SetSerialNumber(number);
    const SimStepFault bridge{CmdReadSerialNumber, 1, SimFaultAction::TrailLate, 0, 25, false, {'Q', 'R', 'S', 'T'}};
    int counted = 0;
    for (int attempt = 0; attempt < 20 && counted < 3; ++attempt) {
        ASSERT_TRUE(WaitUntil([&] { return DriveIdle(Drive()); }));
        Drive().ClearTranscript();
        Drive().AddStepFault(bridge);
        uint8_t serial[16] = {};
        const bool read = link.ReadSerialNumber(serial);
        ASSERT_TRUE(WaitUntil([&] { return DriveIdle(Drive()); }));
        const std::vector<SimExchange> transcript = Drive().Transcript();
        ASSERT_EQ(transcript.size(), 1u);
        const std::vector<SimTransfer>& transfers = transcript[0].Transfers;  // the command, the number, the rest
        ASSERT_EQ(transfers.size(), 3u) << Describe(transfers);
        if (transfers[2].At - transfers[1].At >= std::chrono::milliseconds(45))
            continue;
        ++counted;
        EXPECT_FALSE(read) << std::string(reinterpret_cast<char*>(serial), 16);
    }
    EXPECT_EQ(counted, 3) << "the drive never sent the bytes within 45 ms";
    uint8_t serial[16] = {};
    EXPECT_TRUE(link.ReadSerialNumber(serial));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(serial), 16), number);
}

// The serial number's 16 bytes share one receive time-out, however they
// arrive: a first byte at 0.65 of it and the rest as late again is too late,
// though neither part alone is. The late rest, which comes after the host
// gave up, is owed and then drained: the next read takes its own number.
TEST_F(LinkFailureTest, TheSerialNumberGetsOneReceiveTimeOutForAllItsBytes)
{
    ASSERT_EQ(link.ReceiveTimeout(), 2000);
    struct Case {
        const char* what;
        int firstByteMs;  // after the command
        int restMs;       // after the first byte
        bool read;
    };
    const Case cases[] = {
        {"at once", 0, 0, true},
        {"the first byte late, the rest as late again", 1300, 1300, false},
        {"the first byte late, the rest with it", 1300, 0, true},
    };
    size_t finished = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drive().SetAnswerDelay(c.firstByteMs);
        if (c.restMs > 0)
            Drive().AddStepFault({CmdReadSerialNumber, 1, SimFaultAction::DelayRest, 0, c.restMs});
        uint8_t serial[16] = {};
        EXPECT_EQ(link.ReadSerialNumber(serial), c.read);
        if (c.read) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(serial), 16), DriveSim::DefaultSerialNumber);
        } else {
            EXPECT_TRUE(link.AnswerOwed());
        }
        // The whole answer has gone out before the next case.
        ASSERT_TRUE(Drive().WaitForFinished(++finished, 10000));
        Drive().ClearFaults();
    }
    EXPECT_FALSE(link.AnswerOwed());
}

// A read given up at any of its answers, whose answer then comes late: before
// the next read starts (in the input when it begins) or while the next read
// waits for its first answer (the drive still busy with the old read takes
// the new command for its own). The next read never takes it for its value,
// and once the drive has finished, reads go on.
TEST_F(LinkFailureTest, ALateReadAnswerIsNeverTakenByTheNextRead)
{
    link.resyncQuietMs = 30;
    // 0x2001 has limits: the drive answers six times.
    for (int step = 1; step <= 6; ++step) {
        for (const bool beforeTheNextRead : {true, false}) {
            SCOPED_TRACE("answer " + std::to_string(step) + (beforeTheNextRead ? ", before" : ", during"));
            Drive().AddStepFault({CmdReadObject, step, SimFaultAction::Hold});
            // Short waits on both sides: neither read below can complete.
            Drive().SetInnerTimeout(300);
            link.SetReceiveTimeout(150);
            TCOObject entry;
            EXPECT_FALSE(link.ReadObject(0x2001, 0, entry));
            Drive().ClearFaults();
            EXPECT_TRUE(link.AnswerOwed());

            std::atomic<bool> commandWaited{false};
            std::thread release;
            if (beforeTheNextRead) {
                Drive().ReleaseHold();
                ASSERT_TRUE(WaitUntil([&] { return Drive().PendingToHost() > 0; }));
            } else {
                release = std::thread([&] {
                    // The next read's command waits at the drive: the late
                    // answer goes out while the host waits for its first.
                    commandWaited = WaitUntil([&] { return Drive().PendingFromHost() > 0; });
                    Drive().ReleaseHold();
                });
            }
            TCOObject next;
            const bool taken = link.ReadObject(0x2000, 0, next);
            if (release.joinable())
                release.join();
            if (!beforeTheNextRead) {
                EXPECT_TRUE(commandWaited);
            }
            if (taken) {
                EXPECT_EQ(Data(next.Value), std::vector<uint8_t>{7});
                EXPECT_EQ(next.Attributes, Attr::ReadWrite | Attr::U8);
            }

            ASSERT_TRUE(WaitUntil([&] { return DriveIdle(Drive()); }));
            Drive().SetInnerTimeout(2000);
            link.SetReceiveTimeout(2000);
            TCOObject after;
            ASSERT_TRUE(link.ReadObject(0x2000, 0, after));
            EXPECT_EQ(Data(after.Value), std::vector<uint8_t>{7});
            EXPECT_FALSE(link.AnswerOwed());
        }
    }
}

// Blocks of a read's answer that a drive had given up on, arriving just
// before its first answer to the next read, as bytes held up on the way
// would: a stray Ack shifts the header by one byte, and its sizes no longer
// fit; any other block fails the first Ack.
TEST_F(LinkFailureTest, AReadShiftedByABlockOfAnEarlierAnswerIsRefused)
{
    Drive().SetInnerTimeout(300);  // a refused read leaves the drive waiting
    struct Case {
        std::vector<uint8_t> stray;
        uint16_t index;
    };
    const std::vector<uint8_t> strayAck{Ack};
    const Case cases[] = {
        {strayAck, 0x2000}, {strayAck, 0x2001}, {strayAck, 0x1000}, {strayAck, 0x2003}, {strayAck, 0x2005},
        {{DriveSim::Refused}, 0x2000}, {ReadHeader(2, 0x0059, 2), 0x2000}, {{0xDC, 0x05}, 0x2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.stray) + "before reading " + std::to_string(c.index));
        const auto expected = Drive().Object(c.index, 0);
        ASSERT_TRUE(expected);
        Drive().AddStepFault({CmdReadObject, 1, SimFaultAction::Hold});
        std::atomic<bool> sent{false};
        std::thread stray([&] {
            sent = WaitUntil([&] { return Drive().Holding(); }) && Drive().SendUnasked(c.stray);
            Drive().ReleaseHold();
        });
        TCOObject entry;
        const bool taken = link.ReadObject(c.index, 0, entry);
        stray.join();
        EXPECT_TRUE(sent);
        if (taken) {
            EXPECT_EQ(Data(entry.Value), expected->Value);
            EXPECT_EQ(entry.Attributes, expected->Attributes);
        }
        ASSERT_TRUE(WaitUntil([&] { return DriveIdle(Drive()); }));
    }
}

// A save answered after the host gave up: its Ack is in the input when the
// next operation starts, and the drive refuses that operation. The Ack is
// drained before the command, so nothing takes it for its own answer.
TEST_F(LinkFailureTest, ALateSaveAnswerWaitingBeforeTheNextCommandIsDrained)
{
    link.resyncQuietMs = 20;
    const auto operations = AllOperations();
    for (const uint8_t command : {CmdCloseSession, CmdWriteObject, CmdSaveDictionary}) {
        const auto op = std::find_if(operations.begin(), operations.end(),
                                     [&](const Operation& o) { return o.command == command; });
        ASSERT_NE(op, operations.end());
        SCOPED_TRACE(op->name);
        Drive().AddStepFault({CmdSaveDictionary, 1, SimFaultAction::Hold});
        ASSERT_FALSE(link.SaveDictionary());
        Drive().ClearFaults();
        EXPECT_TRUE(link.AnswerOwed());
        Drive().ReleaseHold();
        ASSERT_TRUE(WaitUntil([&] { return Drive().PendingToHost() > 0 && DriveIdle(Drive()); }));

        // The drive refuses the operation at its last answer.
        const int lastAnswer = command == CmdWriteObject ? 3 : 1;
        Drive().AddStepFault({command, lastAnswer, SimFaultAction::WrongByte, DriveSim::Refused});
        link.saveTiming = {400, 5, 5};  // a save waits for its refusal
        EXPECT_FALSE(op->run(link));
        link.saveTiming = {10, 5, 1};
        EXPECT_FALSE(link.AnswerOwed());
        Drive().ClearFaults();
        ASSERT_TRUE(WaitUntil([&] { return DriveIdle(Drive()); }));
    }
}

// A disconnect (or the program ending) while the download thread's save
// waits for a silent drive: the close does not wait behind the save, and
// the save stops waiting at its next attempt.
TEST_F(LinkFailureTest, ACloseFromAnotherThreadEndsTheSavesWait)
{
    Drive().AddStepFault({CmdSaveDictionary, 1, SimFaultAction::Silence});
    link.saveTiming = Vorxmaster::SaveTiming{};  // about 15 s
    std::atomic<bool> closeReturned{false};
    int attempts = 0;
    int attemptsAfterClose = 0;
    link.processMessages = [&] {
        ++attempts;
        attemptsAfterClose += closeReturned;
    };
    std::atomic<bool> saveSent{false};
    std::thread disconnect([&] {
        // Closes even when the save was not seen: the save must not wait on.
        saveSent = WaitUntil([&] { return !Drive().Transcript().empty(); });
        link.ClosePort();
        closeReturned = true;
    });
    link.Hold();
    EXPECT_FALSE(link.SaveDictionary());
    disconnect.join();
    EXPECT_TRUE(saveSent) << "the save never reached the drive";
    EXPECT_LT(attempts, link.saveTiming.attempts);
    EXPECT_LE(attemptsAfterClose, 1);
    EXPECT_TRUE(link.IsOpen());  // until the hold ends
    link.Release();
    EXPECT_FALSE(link.IsOpen());
}

TEST_F(LinkFailureTest, ASerialNumberWithControlBytesIsNotTaken)
{
    const std::string cases[] = {std::string("\xA0") + "TSL000000000000", "TSL00000\x06" "0000000", "TSL0000000000\x7F" "01"};
    for (const std::string& sent : cases) {
        SCOPED_TRACE(Hex(std::vector<uint8_t>(sent.begin(), sent.end())));
        Drive().SetSerialNumber(sent);
        uint8_t serial[16] = {'x'};
        EXPECT_FALSE(link.ReadSerialNumber(serial));
        EXPECT_EQ(serial[0], 'x');  // the caller's buffer is left alone
    }
    Drive().SetSerialNumber("0010020DC1A00641");
    uint8_t serial[16] = {};
    ASSERT_TRUE(link.ReadSerialNumber(serial));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(serial), 16), "0010020DC1A00641");
}

TEST_F(LinkFailureTest, AHangUpEndsTheSaveAtOnce)
{
    // The drive vanishes while the host waits for its answer.
    Drive().AddStepFault({CmdSaveDictionary, 1, SimFaultAction::Hold});
    link.saveTiming = Vorxmaster::SaveTiming{};  // 1000 attempts
    int failedAttempts = 0;
    link.processMessages = [&] {
        if (++failedAttempts == 5)
            Drive().HangUp();
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.SaveDictionary());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_LT(failedAttempts, 50) << failedAttempts;
}

// --- threads --------------------------------------------------------------------

TEST_F(LinkTest, TwoThreadsNeverInterleaveTheirBytes)
{
    constexpr int rounds = 150;
    std::atomic<int> failures{0};
    std::thread reader([&] {
        for (int i = 0; i < rounds; ++i) {
            TCOObject entry;
            if (!link.ReadObject(0x2001, 0, entry) || entry.Value.GetU16() == 0)
                ++failures;
        }
    });
    std::thread writer([&] {
        for (int i = 0; i < rounds; ++i) {
            COData value;
            value.SetU8(static_cast<uint8_t>(i));
            uint8_t serial[16];
            if (!link.WriteObject(0x2000, 0, value) || !link.ReadSerialNumber(serial))
                ++failures;
        }
    });
    reader.join();
    writer.join();
    EXPECT_EQ(failures, 0);

    const auto transcript = Finished(3 * rounds);
    ASSERT_EQ(transcript.size(), 3u * rounds);
    const std::vector<uint8_t> readBytes{CmdReadObject, 0x01, 0x20, 0x00, Ack, Ack, Ack, Ack, Ack};
    for (const auto& exchange : transcript) {
        ASSERT_TRUE(exchange.Finished);
        const auto received = exchange.Received();
        switch (exchange.Command) {
        case CmdReadObject:
            EXPECT_EQ(received, readBytes);
            break;
        case CmdWriteObject:
            ASSERT_EQ(received.size(), 6u);
            EXPECT_EQ(std::vector<uint8_t>(received.begin(), received.begin() + 5),
                      (std::vector<uint8_t>{CmdWriteObject, 0x00, 0x20, 0x00, Ack}));
            EXPECT_EQ(exchange.Sent().back(), Ack);
            break;
        case CmdReadSerialNumber:
            EXPECT_EQ(received, std::vector<uint8_t>{CmdReadSerialNumber});
            break;
        default:
            ADD_FAILURE() << "unexpected command " << int(exchange.Command);
        }
    }
}

TEST_F(LinkTest, ShortLivedProbesReadTheSerialNumberOneAfterAnother)
{
    link.ClosePort();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Vorxmaster probe;
        ASSERT_TRUE(probe.OpenPort(port.Name16()));
        probe.InitPort();
        probe.SetReceiveTimeout(2000);
        uint8_t serial[16] = {};
        EXPECT_TRUE(probe.ReadSerialNumber(serial));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(serial), 16), DriveSim::DefaultSerialNumber);
        probe.ClosePort();
    }
    EXPECT_FALSE(Drive().SessionOpen());
}

TEST_F(LinkTest, WhileAThreadHoldsTheSessionOtherThreadsAreRefusedAndTheirCloseWaits)
{
    std::atomic<int> step{0};
    std::thread holder([&] {
        link.Hold();
        step = 1;
        WaitUntil([&] { return step == 2; });
        EXPECT_TRUE(link.OpenSession());  // the holder's own exchanges go on
        EXPECT_TRUE(link.IsOpen());
        link.Release();
        step = 3;
    });
    ASSERT_TRUE(WaitUntil([&] { return step == 1; }));
    EXPECT_TRUE(link.HeldByOtherThread());
    COData value;
    value.SetU8(42);
    EXPECT_FALSE(link.WriteObject(0x2000, 0, value));
    uint8_t serial[16];
    EXPECT_FALSE(link.ReadSerialNumber(serial));
    EXPECT_FALSE(link.CloseSession());
    link.ClosePort();  // waits for the hold to end
    EXPECT_TRUE(link.ClosePending());
    step = 2;
    ASSERT_TRUE(WaitUntil([&] { return step == 3; }));
    holder.join();
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.ClosePending());
    const auto transcript = Finished(1);
    ASSERT_EQ(transcript.size(), 1u);  // only the holder's exchange reached the drive
    EXPECT_EQ(transcript[0].Command, CmdOpenSession);
    EXPECT_EQ(Drive().Value(0x2000, 0), std::vector<uint8_t>{7});
}
