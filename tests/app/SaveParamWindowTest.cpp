// Store and restore of the drive's parameters against the simulated drive:
// the exact bytes written, the messages, the polling hand-over.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "app/Globals.h"
#include "app/SaveParamWindow.h"
#include "link/LinkProtocol.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "sim/DriveSim.h"
#include "support/TestSupport.h"

using namespace LinkProtocol;

namespace {
// The four bytes a store must leave in object 0x1010, subindex 1; the tests compare them byte for
// byte with the drive's value and with the bytes sent.
const std::vector<uint8_t> SaveSignature{0x73, 0x61, 0x76, 0x65};
// The four bytes a restore must leave in object 0x1011, subindex 1, checked in the same way as the
// store's.
const std::vector<uint8_t> LoadSignature{0x6C, 0x6F, 0x61, 0x64};

// Opens the link to the simulated drive as a connect does; always closes it.
class LinkToDrive {
public:
    // Connected is raised only when both the port and the session open. A port that fails to open
    // leaves m_open false, so the destructor does not try to close anything.
    LinkToDrive()
    {
        m_open = Link.OpenPort(u"vsim0");
        // This 2000 ms timeout applies to the exchanges that follow. A test can shorten it, as the
        // failing-link test does with 200 ms.
        Link.SetReceiveTimeout(2000);
        if (!m_open)
            return;
        Link.InitPort();
        if (Link.OpenSession())
            Connected = true;
    }
    ~LinkToDrive()
    {
        // Polling is suspended before the session and port close, so no poll is sent on a link
        // that is going away. Connected is dropped in every case, even when a test has already
        // lowered it.
        SuspendPolling();
        if (m_open) {
            Link.CloseSession();
            Link.ClosePort();
        }
        Connected = false;
    }

private:
    // Whether OpenPort succeeded. The destructor closes the session and port only when this is
    // true.
    bool m_open = false;
};

// The write exchanges to object `index` in the drive's transcript.
std::vector<SimExchange> Writes(DriveSim& sim, uint16_t index)
{
    std::vector<SimExchange> writes;
    for (const SimExchange& exchange : sim.Transcript()) {
        const std::vector<uint8_t> received = exchange.Received();
        // Matches the command and the address bytes: received[1] is the low byte and received[2]
        // the high byte of the index, so 0x1011 must arrive as 0x11 then 0x10. Exchanges with
        // fewer than three received bytes are skipped, which keeps the indexing in range.
        if (exchange.Command == CmdWriteObject && received.size() >= 3 && received[1] == (index & 0xFF) &&
            received[2] == (index >> 8))
            writes.push_back(exchange);
    }
    return writes;
}

class SaveParam : public testing::Test {
protected:
    void SetUp() override
    {
        LanguagePack = "English";
        Connected = false;
        // Polling starts resumed, so each test can see whether a click leaves it on or suspends
        // it.
        ResumePolling();
        window = std::make_unique<TWindowSaveParam>();
        // FormCreate runs before ShowForm. The wait for exposure lets the mouse clicks later in
        // the tests reach the buttons.
        window->FormCreate();
        window->ShowForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Clears the global flag, so the next test does not start with polling still on.
    void TearDown() override { PollingEnabled = false; }

    TempAppDir appDir;
    MessageRecorder boxes;
    KillRecorder kills;
    // Members are destroyed in reverse order of declaration, so the window goes before the
    // recorders and the temporary folder.
    std::unique_ptr<TWindowSaveParam> window;
};

struct Command {
    const char* name;
    // A pointer to member lets one loop click either button on whichever window the fixture
    // created.
    QPushButton* TWindowSaveParam::*button;
    uint16_t index;
    const std::vector<uint8_t>* signature;
};
const Command Commands[] = {
    {"store", &TWindowSaveParam::SaveButton, 0x1010, &SaveSignature},
    {"restore", &TWindowSaveParam::LoadButton, 0x1011, &LoadSignature},
};
}  // namespace

TEST_F(SaveParam, FormAndTextsFollowTheLanguage)
{
    // Fixed pixel geometry and the disabled memo are checked before any language switch.
    EXPECT_EQ(window->size(), QSize(361, 216));
    EXPECT_EQ(window->SavePanel->geometry(), QRect(8, 8, 345, 97));
    EXPECT_EQ(window->LoadButton->geometry(), QRect(256, 56, 75, 25));
    EXPECT_FALSE(window->SaveMemo->isEnabled());
    EXPECT_EQ(window->windowTitle(), "Store and restore parameters");
    EXPECT_EQ(window->SaveButton->text(), "Store");
    EXPECT_EQ(window->LoadButton->text(), "Restore");
    EXPECT_TRUE(window->SaveMemo->toPlainText().startsWith("Stores the drive's current parameters"));

    LanguagePack = "Deutsch";
    // Reloading after the pack changes retranslates the window that is already open.
    window->LoadLanguage();
    EXPECT_EQ(window->windowTitle(), "Parameter sichern/zurücksetzen");
    EXPECT_EQ(window->SaveButton->text(), "Speichern");
    EXPECT_EQ(window->LoadButton->text(), "Rücksetzen");
    EXPECT_TRUE(window->LoadMemo->toPlainText().startsWith("Setzt die Parameter"));

    // Keys missing from a section keep the texts in place.
    appDir.Write("settings/SaveParamConfig.cfg", "Language.Deutsch\n{\nSaveButton = \"Sichern\";\n}\n");
    window->LoadLanguage();
    EXPECT_EQ(window->SaveButton->text(), "Sichern");
    EXPECT_EQ(window->LoadButton->text(), "Rücksetzen");
    // Neither reload, including the one from a file with a single key, requests the application to
    // end.
    EXPECT_EQ(kills.Count, 0);
}

TEST_F(SaveParam, MissingLanguageFileIsFatal)
{
    appDir.Remove("settings/SaveParamConfig.cfg");
    // With the file gone, the reload shows one box naming the full path and requests exactly one
    // kill.
    window->LoadLanguage();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text,
              QString::fromStdString(appDir.Path()) + "settings/SaveParamConfig.cfg not found. Application will be closed.");
    EXPECT_EQ(kills.Count, 1);
}

TEST_F(SaveParam, NotConnectedSendsNothingAndLeavesPollingAlone)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.Started());
    // The port is open but the connection flag is down: the flag decides.
    LinkToDrive link;
    ASSERT_TRUE(Connected);
    Connected = false;
    // Waits until the simulated drive has finished the connect's exchanges, so the count taken
    // next is stable.
    ASSERT_TRUE(drive.Sim().WaitForFinished(drive.Sim().Transcript().size(), 5000));
    const size_t exchangesBefore = drive.Sim().Transcript().size();
    for (const Command& command : Commands) {
        SCOPED_TRACE(command.name);
        boxes.Clear();
        // Polling is set on before each click, so the check after the click shows that the
        // not-connected path leaves it untouched.
        PollingEnabled = true;
        QTest::mouseClick(window.get()->*command.button, Qt::LeftButton);
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Text, "Device not connected.");
        EXPECT_EQ(boxes.Boxes[0].Caption, "Connect information");
        EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Error);
        EXPECT_EQ(boxes.Boxes[0].Owner, window.get());
        EXPECT_TRUE(PollingEnabled);
    }
    // Gives any late send 100 ms to reach the transcript before the exchange count is compared.
    ProcessEventsFor(100);
    EXPECT_EQ(drive.Sim().Transcript().size(), exchangesBefore);
    EXPECT_TRUE(Writes(drive.Sim(), 0x1010).empty());
    EXPECT_TRUE(Writes(drive.Sim(), 0x1011).empty());
}

TEST_F(SaveParam, WritesTheFourSignatureBytesAndReportsSuccess)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.Started());
    LinkToDrive link;
    ASSERT_TRUE(Connected);
    for (const Command& command : Commands) {
        SCOPED_TRACE(command.name);
        boxes.Clear();
        QTest::mouseClick(window.get()->*command.button, Qt::LeftButton);

        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Text, "Save metod success.");
        EXPECT_EQ(boxes.Boxes[0].Caption, "Success");
        EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Information);
        EXPECT_EQ(boxes.Boxes[0].Owner, window.get());

        // The drive's stored value must equal the signature right after the click returns.
        EXPECT_EQ(drive.Sim().Value(command.index, 1), *command.signature);
        // The transcript can lag behind the stored value, so the test waits until the write shows
        // up there.
        ASSERT_TRUE(WaitUntil([&] { return !Writes(drive.Sim(), command.index).empty(); }));
        const std::vector<SimExchange> writes = Writes(drive.Sim(), command.index);
        ASSERT_EQ(writes.size(), 1u);
        // Command, address (index little-endian, subindex 1), go-on, the value.
        std::vector<uint8_t> expected{CmdWriteObject, uint8_t(command.index & 0xFF), uint8_t(command.index >> 8), 1, Ack};
        // For the restore the whole expected exchange is CmdWriteObject, 0x11, 0x10, 1, Ack,
        // followed by the four signature bytes.
        expected.insert(expected.end(), command.signature->begin(), command.signature->end());
        EXPECT_EQ(writes[0].Received(), expected);
        // The value travels as one block of exactly four bytes, no NUL after it.
        std::vector<SimTransfer> fromHost;
        // Only the host-to-drive transfers are kept. The last of these must be the signature
        // alone.
        for (const SimTransfer& transfer : writes[0].Transfers)
            if (transfer.FromHost)
                fromHost.push_back(transfer);
        ASSERT_FALSE(fromHost.empty());
        EXPECT_EQ(fromHost.back().Bytes, *command.signature);
    }
}

TEST_F(SaveParam, ADriveReportingAnotherSizeGivesFail)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.Started());
    LinkToDrive link;
    ASSERT_TRUE(Connected);
    // Each object is made to report a size other than four, one with 5 and the other with 2, so
    // both commands must end in the fail message.
    drive.Sim().SetWrongSize(0x1010, 1, 5);
    drive.Sim().SetWrongSize(0x1011, 1, 2);
    // The values are recorded before the clicks, to show that a failed command leaves them
    // unchanged.
    const std::vector<uint8_t> before1010 = drive.Sim().Value(0x1010, 1);
    const std::vector<uint8_t> before1011 = drive.Sim().Value(0x1011, 1);
    for (const Command& command : Commands) {
        SCOPED_TRACE(command.name);
        boxes.Clear();
        QTest::mouseClick(window.get()->*command.button, Qt::LeftButton);
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Text, "Save metod fail.");
        EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
        EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Error);
        EXPECT_EQ(boxes.Boxes[0].Owner, window.get());
        // Polling is back on after a failure as well.
        EXPECT_TRUE(PollingEnabled);
    }
    EXPECT_EQ(drive.Sim().Value(0x1010, 1), before1010);
    EXPECT_EQ(drive.Sim().Value(0x1011, 1), before1011);
}

TEST_F(SaveParam, PollingStaysSuspendedWhileTheResultBoxIsOpen)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.Started());
    LinkToDrive link;
    ASSERT_TRUE(Connected);
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "fail" : "success");
        if (failing)
            drive.Sim().SetWrongSize(0x1010, 1, 8);
        ResumePolling();
        bool pollingWhileOpen = true;
        boxes.Clear();
        // The hook runs while the box is being shown, so it records PollingEnabled at that moment:
        // false while the box is open, and true again after it returns.
        boxes.OnBox = [&](const MessageBoxRequest&) { pollingWhileOpen = PollingEnabled; };
        QTest::mouseClick(window->SaveButton, Qt::LeftButton);
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Text, failing ? "Save metod fail." : "Save metod success.");
        EXPECT_FALSE(pollingWhileOpen);
        EXPECT_TRUE(PollingEnabled);
    }
}

TEST_F(SaveParam, ALinkThatFailsGivesFailAndResumesPolling)
{
    SimulatedDrive drive;
    ASSERT_TRUE(drive.Started());
    LinkToDrive link;
    ASSERT_TRUE(Connected);
    // A 200 ms timeout makes the silent drive's exchange fail quickly instead of waiting 2000 ms.
    Link.SetReceiveTimeout(200);
    drive.Sim().SetSilentAfter(0);
    QTest::mouseClick(window->LoadButton, Qt::LeftButton);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Save metod fail.");
    EXPECT_TRUE(PollingEnabled);
}
