// A whole dictionary download against the simulated drive: the log of every
// ending, what the drive received, and that a failed or stopped download is
// never saved.
#include "tests/link/LinkTestSupport.h"

#include "link/DictionaryDownload.h"
#include "link/LinkProtocol.h"
#include "od/EdsReader.h"

using namespace LinkProtocol;

namespace {

// Three EDS sections in the ParseEdsLines format. The section names give the index and sub-index
// shown in the log, e.g. [1018sub1] becomes "[1018][01]". Only [2001] has limits.
const char* ThreeObjects = R"([1000]
DataType=0x0007
AccessType=ro
DefaultValue=0x00020192
[1018sub1]
DataType=0x0007
AccessType=ro
DefaultValue=0x1A2B
[2001]
DataType=0x0006
AccessType=rw
PDOMapping=1
DefaultValue=1500
LowLimit=100
HighLimit=3000
)";

// Splits on '\n'. Characters after the last newline are dropped, so ThreeObjects ends in a newline
// to keep its last line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

// Log lines of a clear followed by three successful sends, in dictionary order. The tests extend
// or cut this list for each ending.
const std::vector<std::string> SentLines{"Clear SRAM - success", "Transmit -> [1000][00] - success",
                                         "Transmit -> [1018][01] - success", "Transmit -> [2001][00] - success"};

class DownloadTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        ASSERT_TRUE(ParseEdsLines(Lines(ThreeObjects), "three.eds", dictionary).Ok);
        // The link's save timing and resync quiet time are fixed per test here. The save test
        // shortens saveTiming again so an unanswered save gives up quickly.
        link.saveTiming = {200, 5, 1};
        link.resyncQuietMs = 10;
    }

    // By default the download is never stopped. Every log line it reports is appended to `log`.
    DownloadOutcome Download(std::function<bool()> stop = [] { return false; })
    {
        return DownloadDictionary(
            link, dictionary, [this](const std::string& line) { log.push_back(line); }, std::move(stop));
    }

    // Command byte of each exchange the drive saw, in order.
    std::vector<uint8_t> Commands()
    {
        std::vector<uint8_t> commands;
        for (const SimExchange& exchange : Drive().Transcript())
            commands.push_back(exchange.Command);
        return commands;
    }

    // Takes `lines` by value, so the shared list such as SentLines is left unchanged.
    static std::vector<std::string> Plus(std::vector<std::string> lines, std::initializer_list<std::string> more)
    {
        lines.insert(lines.end(), more);
        return lines;
    }

    Dictionary dictionary;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(DownloadTest, AWholeDownloadClearsSendsSavesAndReboots)
{
    // Moves the dictionary's shared cursor to its first object. After the download the cursor must
    // still point there.
    TCOObject* walked = nullptr;
    ASSERT_TRUE(dictionary.First(walked));
    const DownloadOutcome outcome = Download();

    EXPECT_EQ(outcome.Ended, DownloadOutcome::End::Completed);
    EXPECT_EQ(outcome.Sent, 3);
    // The "\r\n" sits inside a single log line, not between two.
    EXPECT_EQ(log, Plus(SentLines, {"Transmission completely\r\nSaving... Wait...", "Save to EEPROM success",
                                    "Reboot...", "Ok!"}));
    EXPECT_EQ(dictionary.Cursor, walked);  // the shared cursor is not the download's

    // One clear, one exchange per object, then a save and a reboot: six exchanges in all.
    EXPECT_EQ(Commands(), (std::vector<uint8_t>{CmdClearDictionary, CmdDownloadObject, CmdDownloadObject,
                                                CmdDownloadObject, CmdSaveDictionary, CmdReboot}));
    // The object with limits: header, value and both limits, each after an Ack.
    const SimExchange limited = Drive().Transcript()[3];
    // Index 3 is the third object: exchange 0 is the clear, 1 and 2 are the first two objects.
    EXPECT_EQ(limited.Transfers,
              (std::vector<SimTransfer>{H({CmdDownloadObject}), D({Ack}),
                                        H({0x01, 0x20, 0x00, 2, 0, 0, 0, 0x59, 0x00, 2, 0, 0, 0}), D({Ack}),
                                        H({0xDC, 0x05}), D({Ack}), H({100, 0}), D({Ack}), H({0xB8, 0x0B}), D({Ack})}))
        << Describe(limited.Transfers);
    EXPECT_TRUE(WaitUntil([&] { return Drive().RebootCount() == 1; }));  // no answer follows the reboot
    EXPECT_EQ(Drive().ObjectCount(), 3u);
    // All three objects reached the drive and were saved.
    EXPECT_EQ(Drive().SavedObjectCount(), 3u);
}

// The stop callback is asked once after each entry. With stopAfter 1 the log is the clear, one
// send, then "Transmission abort", over 2 exchanges. With 3 the last entry is sent and only the
// save is skipped.
TEST_F(DownloadTest, AStopTakesEffectAfterTheEntryBeingSent)
{
    for (int stopAfter : {1, 3}) {  // between entries, and on the last one
        SCOPED_TRACE(stopAfter);
        log.clear();
        // The last round's last exchange ended first, or it would count as this round's.
        ASSERT_TRUE(Drive().WaitForFinished(Drive().Transcript().size(), 5000));
        Drive().ClearTranscript();
        int sent = 0;
        // `sent` counts calls, so the callback answers true on exactly the stopAfter-th entry.
        const DownloadOutcome outcome = Download([&] { return ++sent == stopAfter; });
        EXPECT_EQ(outcome.Ended, DownloadOutcome::End::Aborted);
        // The clear line plus the first stopAfter send lines.
        std::vector<std::string> expected(SentLines.begin(), SentLines.begin() + 1 + stopAfter);
        expected.push_back("Transmission abort");
        EXPECT_EQ(log, expected);
        EXPECT_EQ(Commands().size(), 1u + stopAfter);  // no save, no reboot
    }
    // Neither round reached a reboot.
    EXPECT_EQ(Drive().RebootCount(), 0);
}

TEST_F(DownloadTest, AFailedClearSendsNothing)
{
    // Only the first clear exchange is refused. The download must stop right there.
    Drive().AddStepFault({CmdClearDictionary, 1, SimFaultAction::WrongByte, DriveSim::Refused});
    EXPECT_EQ(Download().Ended, DownloadOutcome::End::ClearFailed);
    EXPECT_EQ(log, std::vector<std::string>{"Clear SRAM - fail"});
    EXPECT_EQ(Commands(), std::vector<uint8_t>{CmdClearDictionary});
}

TEST_F(DownloadTest, AFailedEntryIsNeitherSavedNorRebooted)
{
    // The stop callback doubles as a hook after each entry: after the first entry it arms a
    // refusal for the next object exchange.
    int sent = 0;
    const DownloadOutcome outcome = Download([&] {
        if (++sent == 1)  // the drive refuses the second entry
            Drive().AddStepFault({CmdDownloadObject, 1, SimFaultAction::WrongByte, DriveSim::Refused});
        return false;
    });
    EXPECT_EQ(outcome.Ended, DownloadOutcome::End::ObjectsFailed);
    // A refused entry does not end the download: the third object is still sent, and only the save
    // and reboot are skipped.
    EXPECT_EQ(outcome.Failed, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"Clear SRAM - success", "Transmit -> [1000][00] - success",
                                             "Transmit -> [1018][01] - fail", "Transmit -> [2001][00] - success",
                                             "Transmission incomplete: 1 of 3 objects failed\r\n"
                                             "Not saved to EEPROM, no reboot"}));
    // Clear and three objects, with no save or reboot.
    EXPECT_EQ(Commands().size(), 4u);
    EXPECT_EQ(Drive().RebootCount(), 0);
}

TEST_F(DownloadTest, TheSaveAnsweredLateSucceedsAndAnUnansweredOneFailsWithoutAReboot)
{
    // The save's answer comes 300 ms late and is still taken as a success.
    Drive().AddStepFault({CmdSaveDictionary, 1, SimFaultAction::Delay, 0, 300});
    Download();
    EXPECT_EQ(log, Plus(SentLines, {"Transmission completely\r\nSaving... Wait...", "Save to EEPROM success",
                                    "Reboot...", "Ok!"}));
    EXPECT_TRUE(WaitUntil([&] { return Drive().RebootCount() == 1; }));

    // A drive silent after the save may still be saving: an Ack to the
    // reboot command could be the save's, so the reboot is not sent.
    log.clear();
    Drive().ClearTranscript();
    Drive().AddStepFault({CmdSaveDictionary, 1, SimFaultAction::Silence});
    // Shortens saveTiming so the wait for the silent save ends soon.
    link.saveTiming = {20, 5, 1};
    Download();
    EXPECT_EQ(log, Plus(SentLines, {"Transmission completely\r\nSaving... Wait...", "Save to EEPROM fail",
                                    "Reboot...", "Error!"}));
    // Five exchanges: the clear, three objects and the save.
    ASSERT_TRUE(Drive().WaitForFinished(5, 5000));
    EXPECT_EQ(Commands().back(), CmdSaveDictionary);
    // The count is still the first round's one reboot, so this round sent none.
    EXPECT_EQ(Drive().RebootCount(), 1);
}

TEST_F(DownloadTest, ADriveRemovedMidDownloadFailsTheRestQuicklyAndIsNotSaved)
{
    // The default save timing applies here, so the 3-second bound also covers the real waits.
    link.saveTiming = Vorxmaster::SaveTiming{};
    int sent = 0;
    const auto start = std::chrono::steady_clock::now();
    const DownloadOutcome outcome = Download([&] {
        // After the first entry the drive goes away. Each remaining entry must fail fast instead
        // of waiting out a full timeout.
        if (++sent == 1)
            Drive().HangUp();
        return false;
    });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(outcome.Ended, DownloadOutcome::End::ObjectsFailed);
    EXPECT_EQ(log, (std::vector<std::string>{"Clear SRAM - success", "Transmit -> [1000][00] - success",
                                             "Transmit -> [1018][01] - fail", "Transmit -> [2001][00] - fail",
                                             "Transmission incomplete: 2 of 3 objects failed\r\n"
                                             "Not saved to EEPROM, no reboot"}));
}

TEST_F(DownloadTest, AnEmptyDictionarySendsNothing)
{
    dictionary.Clear();
    EXPECT_EQ(Download().Ended, DownloadOutcome::End::Empty);
    EXPECT_EQ(log, std::vector<std::string>{"Object Dictionary is empty"});
    // An empty dictionary sends no command at all, not even the clear.
    EXPECT_TRUE(Drive().Transcript().empty());
}
