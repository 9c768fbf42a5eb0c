// The simulated drive's own behaviour where a host misbehaves: it must come
// back to waiting for a command, and refuse what it cannot take.
#include "tests/link/LinkTestSupport.h"

#include "link/LinkProtocol.h"
#include "od/EdsReader.h"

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

TEST(DriveSimEdsTest, ServesTheProjectDictionary)
{
    const std::string eds = std::string(TESSALINE_SOURCE_DIR) + "/data/dictionary/1A2B00C4.eds";
    Dictionary dictionary;
    const EdsReadResult expected = ParseEdsFile(eds, dictionary);
    if (!expected.Loaded)
        GTEST_SKIP() << "the project's EDS file is not there yet";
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
