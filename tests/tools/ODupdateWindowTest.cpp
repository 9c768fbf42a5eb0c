// The dictionary download window against the simulated drive and the real
// download thread: reading an EDS file through the file dialog, the log of
// each ending, the stop button, the locked windows and the held link that no
// other writer, store/restore, disconnect or language switch gets past, and
// the preview of the read dictionary.
#include <QAbstractItemView>
#include <QApplication>
#include <atomic>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "app/SaveParamWindow.h"
#include "link/LinkProtocol.h"
#include "pages/EditValWindow.h"
#include "pages/PageTestSupport.h"
#include "sim/DriveSim.h"
#include "tools/EDSloader.h"
#include "tools/ODpreviewWindow.h"
#include "tools/ODupdateWindow.h"

using namespace LinkProtocol;

namespace {

const char* SmallEds = "[DeviceInfo]\n"
                       "VendorName=Test maker\n"
                       "ProductName=Test drive\n"
                       "[1000]\n"
                       "DataType=0x0007\n"
                       "AccessType=ro\n"
                       "DefaultValue=0x00020192\n"
                       "[1018sub1]\n"
                       "DataType=0x0007\n"
                       "AccessType=ro\n"
                       "DefaultValue=0x1A2B\n"
                       "[2001]\n"
                       "DataType=0x0006\n"
                       "AccessType=rw\n"
                       "PDOMapping=1\n"
                       "DefaultValue=1500\n"
                       "LowLimit=100\n"
                       "HighLimit=3000\n";

QStringList MemoLines(QPlainTextEdit* memo) { return memo->toPlainText().split('\n'); }

int CommandCount(DriveSim& sim, uint8_t command)
{
    int count = 0;
    for (const SimExchange& exchange : sim.Transcript())
        count += exchange.Command == command;
    return count;
}

class ODupdate : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(drive.Started());
        program = std::make_unique<RunningProgram>();
        window = WindowODupdate;
        connection = ConnectToDrive();
        ASSERT_NE(connection, nullptr);
        window->ShowForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    void TearDown() override
    {
        // A download still running ends at its next entry.
        AbortRequest = true;
        EXPECT_TRUE(WaitUntil([] { return !LoaderBusy && !StartRequest; }, 20000));
        drive.Sim().ClearFaults();
        connection.reset();
        program.reset();
        Link.saveTiming = Vorxmaster::SaveTiming{};
        Link.processMessages = nullptr;
    }

    // Clicks PathButton and picks `path` in the file dialog that opens;
    // `onAccept` runs once the dialog has taken it.
    void ChooseFile(const std::string& path, std::function<void()> onAccept = {})
    {
        AnswerNextFileDialog(window, path, std::move(onAccept));
        QTest::mouseClick(window->PathButton, Qt::LeftButton);
    }

    void ReadSmallFile()
    {
        dir.Write("small.eds", SmallEds);
        ChooseFile(dir.File("small.eds"));
        ASSERT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
    }

    // The log lines after the summary of the reading, once `last` shows.
    QStringList LogAfterSummary(const QString& last)
    {
        EXPECT_TRUE(WaitUntil([&] { return MemoLines(window->FileInfo).contains(last); }, 20000))
            << window->FileInfo->toPlainText().toStdString();
        QStringList lines = MemoLines(window->FileInfo);
        const qsizetype count = lines.indexOf(QRegularExpression("Object count: \\d+"));
        return count < 0 ? lines : lines.mid(count + 1);
    }

    // Every end of a download: the flags clear, the buttons idle, polling
    // running again and the 35 windows enabled.
    void ExpectIdleAgain()
    {
        EXPECT_TRUE(WaitUntil([] { return !LoaderBusy && !StartRequest && !AbortRequest && PollingEnabled; }));
        EXPECT_TRUE(WaitUntil([] {
            for (QWidget* locked : LockableWindows())
                if (!locked->isEnabled())
                    return false;
            return true;
        }));
        EXPECT_EQ(LockableWindows().size(), 35u);
        EXPECT_EQ(window->LoadODButton->text(), window->LoadCaption);
        EXPECT_TRUE(window->PreViewButton->isEnabled());
        EXPECT_TRUE(window->PathButton->isEnabled());
        EXPECT_FALSE(Link.Held());
    }

    // Slows every answer of the drive, so a download of the shipped
    // dictionary runs for seconds, then reads it and starts the download.
    void StartSlowDownload()
    {
        ChooseFile(std::string(TESSALINE_SOURCE_DIR) + "/data/dictionary/1A2B00C4.eds");
        ASSERT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
        drive.Sim().SetAnswerDelay(5);
        QTest::mouseClick(window->LoadODButton, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return MemoLines(window->FileInfo).contains("Clear SRAM - success"); }));
    }

    TempAppDir dir;
    MessageRecorder boxes;
    KillRecorder kills;
    SimulatedDrive drive;
    std::unique_ptr<RunningProgram> program;
    std::unique_ptr<DriveConnection> connection;
    TWindowODupdate* window = nullptr;
};

}  // namespace

TEST_F(ODupdate, AWholeDownloadLogsEveryStepAndLeavesTheDriveWithTheDictionary)
{
    ReadSmallFile();
    EXPECT_EQ(window->EDSPathEdit->text(), QString::fromStdString(dir.File("small.eds")));
    EXPECT_EQ(MemoLines(window->FileInfo),
              (QStringList{"File name: small.eds", "Lines: 18", "Vendor Name: Test maker",
                           "Product Name: Test drive", "Object count: 3"}));

    drive.Sim().ClearTranscript();
    QTest::mouseClick(window->LoadODButton, Qt::LeftButton);
    EXPECT_EQ(LogAfterSummary("Ok!"),
              (QStringList{"Clear SRAM - success", "Transmit -> [1000][00] - success",
                           "Transmit -> [1018][01] - success", "Transmit -> [2001][00] - success",
                           "Transmission completely", "Saving... Wait...", "Save to EEPROM success", "Reboot...",
                           "Ok!"}));
    ExpectIdleAgain();
    const std::optional<SimObject> limited = drive.Sim().Object(0x2001, 0);
    ASSERT_TRUE(limited.has_value());
    EXPECT_EQ(limited->Value, (std::vector<uint8_t>{0xDC, 0x05}));
    EXPECT_EQ(limited->LowLimit, (std::vector<uint8_t>{100, 0}));
    EXPECT_EQ(limited->HighLimit, (std::vector<uint8_t>{0xB8, 0x0B}));
    EXPECT_EQ(drive.Sim().SavedObjectCount(), 3u);
    EXPECT_TRUE(WaitUntil([&] { return drive.Sim().RebootCount() == 1; }));

    // The same dictionary goes again.
    QTest::mouseClick(window->LoadODButton, Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return MemoLines(window->FileInfo).count("Ok!") == 2; }, 20000));
    ExpectIdleAgain();
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
}

TEST_F(ODupdate, WhileADownloadRunsTheWindowsAreLockedAndAStopClickEndsItAfterTheEntry)
{
    StartSlowDownload();
    EXPECT_TRUE(WaitUntil([&] { return !WindowSaveParam->isEnabled(); }));
    for (QWidget* locked : LockableWindows())
        EXPECT_EQ(locked->isEnabled(), locked == window) << locked->objectName().toStdString();
    for (QWidget* free : std::initializer_list<QWidget*>{MainWindow, WindowODpreview, WindowEditVal})
        EXPECT_TRUE(free->isEnabled());
    EXPECT_EQ(window->LoadODButton->text(), window->StopCaption);
    EXPECT_FALSE(window->PreViewButton->isEnabled());
    EXPECT_FALSE(window->PathButton->isEnabled());  // the dictionary stays as it is
    EXPECT_FALSE(PollingEnabled);
    EXPECT_TRUE(LoaderBusy);

    QTest::mouseClick(window->LoadODButton, Qt::LeftButton);
    const QStringList log = LogAfterSummary("Transmission abort");
    ASSERT_GE(log.size(), 3);
    EXPECT_TRUE(log[log.size() - 2].startsWith("Transmit -> [")) << log.join("|").toStdString();
    ExpectIdleAgain();
    EXPECT_EQ(CommandCount(drive.Sim(), CmdSaveDictionary), 0);
    EXPECT_EQ(drive.Sim().RebootCount(), 0);
}

TEST_F(ODupdate, NoOtherWriterGetsBetweenTheEntriesAndNobodyResumesPollingMeanwhile)
{
    // The value editor open on a page before the download starts.
    ParameterPage* page = Page("WindowCfgDriver");
    page->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    ASSERT_TRUE(WaitUntil([&] { return page->Rows().RowCount() > 2 && Cell(page, ColIndex, 1) == "2000"; }));
    DoubleClickRow(page, 1);
    ASSERT_TRUE(WaitUntil([] { return WindowEditVal->isVisible(); }));
    const std::vector<uint8_t> before = drive.Sim().Value(0x2000, 0);

    StartSlowDownload();
    const int writesBefore = CommandCount(drive.Sim(), CmdWriteObject);

    // The editor's Write: the page's write routine is refused by the held link.
    WindowEditVal->EditValue->setText("15000");
    QTest::mouseClick(WindowEditVal->Write, Qt::LeftButton);
    // Store and restore.
    WindowSaveParam->SaveButtonClick();
    // A language switch resumes polling on its way: not now.
    MainWindow->LanguageClick(1);
    EXPECT_EQ(window->LoadODButton->text(), "Abbrechen");
    MainWindow->LanguageClick(0);
    EXPECT_EQ(window->LoadODButton->text(), window->StopCaption);
    EXPECT_FALSE(PollingEnabled);
    EXPECT_TRUE(LoaderBusy);
    EXPECT_EQ(boxes.Texts(), (QStringList{"Edit value metod fail.", "Save metod fail."}));
    EXPECT_EQ(CommandCount(drive.Sim(), CmdWriteObject), writesBefore);

    // Let it end: then polling runs and the editor's write would go through.
    drive.Sim().SetAnswerDelay(0);
    LogAfterSummary("Ok!");
    ExpectIdleAgain();
    EXPECT_EQ(drive.Sim().Value(0x2000, 0), before);
}

// A stop click that landed after the thread had cleared the last download's
// stop request and before it lowered LoaderBusy is not taken by the next.
TEST_F(ODupdate, AStopClickThatCameAfterADownloadDoesNotStopTheNextOne)
{
    ReadSmallFile();
    QTest::mouseClick(window->LoadODButton, Qt::LeftButton);
    LogAfterSummary("Ok!");
    ExpectIdleAgain();
    AbortRequest = true;  // what that click leaves behind

    QTest::mouseClick(window->LoadODButton, Qt::LeftButton);
    EXPECT_TRUE(WaitUntil(
        [&] {
            const QStringList lines = MemoLines(window->FileInfo);
            return lines.count("Ok!") == 2 || lines.contains("Transmission abort");
        },
        20000));
    EXPECT_FALSE(MemoLines(window->FileInfo).contains("Transmission abort"));
    ExpectIdleAgain();
    EXPECT_EQ(CommandCount(drive.Sim(), CmdSaveDictionary), 2);
}

// Closing the program while the save waits for a silent drive: the wait ends
// at its next attempt instead of after its 15 s, and the port is let go.
TEST_F(ODupdate, ClosingTheProgramWhileASilentDriveSavesEndsTheWait)
{
    ReadSmallFile();
    Link.saveTiming = Vorxmaster::SaveTiming{};
    drive.Sim().AddStepFault({CmdSaveDictionary, 1, SimFaultAction::Silence});
    std::atomic<int> attempts{0};
    std::atomic<int> attemptsAfterClose{0};
    std::atomic<bool> closed{false};
    Link.processMessages = [&] {
        ++attempts;
        attemptsAfterClose += closed ? 1 : 0;
    };
    QTest::mouseClick(window->LoadODButton, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return attempts > 0; }, 20000));

    MainWindow->close();
    closed = true;
    EXPECT_FALSE(Connected);
    // The download ends, and then lets go of the link, which closes the
    // port that the disconnect left to it.
    EXPECT_TRUE(WaitUntil([] { return !LoaderBusy && !Link.IsOpen(); }, 20000));
    Link.processMessages = nullptr;
    EXPECT_LT(attempts, Link.saveTiming.attempts);
    EXPECT_LE(attemptsAfterClose, 1);
    EXPECT_FALSE(Link.IsOpen());
    const QStringList log = LogAfterSummary("Error!");
    EXPECT_EQ(log.mid(log.size() - 3), (QStringList{"Save to EEPROM fail", "Reboot...", "Error!"}));
    EXPECT_EQ(CommandCount(drive.Sim(), CmdReboot), 0);
}

TEST_F(ODupdate, ADisconnectDuringADownloadStopsItThenClosesThePort)
{
    StartSlowDownload();
    MainWindow->DisconnectClick();
    EXPECT_FALSE(Connected);
    const QStringList log = LogAfterSummary("Transmission abort");
    ExpectIdleAgain();
    EXPECT_FALSE(Link.IsOpen());
    EXPECT_EQ(CommandCount(drive.Sim(), CmdSaveDictionary), 0);
    EXPECT_EQ(CommandCount(drive.Sim(), CmdCloseSession), 0);  // refused while held
}

TEST_F(ODupdate, FailedClearFailedEntryAndAVanishedDriveAreLoggedAndNothingIsSaved)
{
    ReadSmallFile();
    drive.Sim().AddStepFault({CmdClearDictionary, 1, SimFaultAction::WrongByte, DriveSim::Refused});
    QTest::mouseClick(window->LoadODButton, Qt::LeftButton);
    EXPECT_EQ(LogAfterSummary("Clear SRAM - fail"), QStringList{"Clear SRAM - fail"});
    ExpectIdleAgain();

    // The drive refuses the first entry.
    drive.Sim().AddStepFault({CmdDownloadObject, 1, SimFaultAction::WrongByte, DriveSim::Refused});
    QTest::mouseClick(window->LoadODButton, Qt::LeftButton);
    const QString incomplete = "Transmission incomplete: 1 of 3 objects failed";
    const QStringList log = LogAfterSummary(incomplete);
    EXPECT_EQ(log.mid(1), (QStringList{"Clear SRAM - success", "Transmit -> [1000][00] - fail",
                                       "Transmit -> [1018][01] - success", "Transmit -> [2001][00] - success",
                                       incomplete, "Not saved to EEPROM, no reboot"}));
    ExpectIdleAgain();
    EXPECT_EQ(CommandCount(drive.Sim(), CmdSaveDictionary), 0);

    // The drive vanishes at the save: it fails at once, and the reboot too.
    drive.Sim().AddStepFault({CmdSaveDictionary, 1, SimFaultAction::HangUp});
    QTest::mouseClick(window->LoadODButton, Qt::LeftButton);
    const QStringList last = LogAfterSummary("Error!");
    EXPECT_EQ(last.mid(last.size() - 5), (QStringList{"Transmission completely", "Saving... Wait...",
                                                      "Save to EEPROM fail", "Reboot...", "Error!"}));
    ExpectIdleAgain();
}

TEST_F(ODupdate, StartAndFileMessages)
{
    // Connected, but no file read yet.
    QTest::mouseClick(window->LoadODButton, Qt::LeftButton);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Can't found EDS-file.");
    EXPECT_EQ(boxes.Boxes[0].Caption, "Warning");
    EXPECT_EQ(boxes.Boxes[0].Owner, MainWindow);

    // A file that has gone when it is read: the path shows, nothing else changes.
    boxes.Clear();
    dir.Write("gone.eds", SmallEds);
    ChooseFile(dir.File("gone.eds"), [this] { dir.Remove("gone.eds"); });
    EXPECT_EQ(boxes.Texts(), QStringList{"Can not found EDS-file. Try again."});
    EXPECT_EQ(window->EDSPathEdit->text(), QString::fromStdString(dir.File("gone.eds")));
    EXPECT_EQ(LoadedDictionary, nullptr);

    // A file without objects: an empty dictionary, reported by the thread.
    boxes.Clear();
    dir.Write("empty.eds", "[FileInfo]\nFileName=empty.eds\n");
    ChooseFile(dir.File("empty.eds"));
    EXPECT_TRUE(boxes.Boxes.empty());
    QTest::mouseClick(window->LoadODButton, Qt::LeftButton);
    EXPECT_EQ(LogAfterSummary("Object Dictionary is empty"), QStringList{"Object Dictionary is empty"});
    ExpectIdleAgain();

    // A file with an error: its line is reported and its partial dictionary never sent.
    dir.Write("broken.eds", "[2000]\nDataType=0x0005\n[2001]\nDefaultValue=3\nDataType=0x0005\n");
    ChooseFile(dir.File("broken.eds"));
    EXPECT_EQ(boxes.Texts(), QStringList{"Error in line: 4 - type value is not exist."});
    boxes.Clear();
    drive.Sim().ClearTranscript();
    QTest::mouseClick(window->LoadODButton, Qt::LeftButton);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_TRUE(boxes.Boxes[0].Text.startsWith("The EDS-file has errors")) << boxes.Boxes[0].Text.toStdString();
    ProcessEventsFor(100);
    EXPECT_FALSE(LoaderBusy);
    EXPECT_TRUE(drive.Sim().Transcript().empty());

    // Not connected: the connection is tested first.
    boxes.Clear();
    connection->Close();
    QTest::mouseClick(window->LoadODButton, Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), QStringList{"Device removed. Try again."});
    EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
}

TEST_F(ODupdate, ThePreviewShowsTheDictionaryInBothRadicesAndNoStaleRows)
{
    TWindowODpreview* preview = WindowODpreview;
    QTableWidget* grid = preview->ODpreviewGrid;
    QTest::mouseClick(window->PreViewButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    preview->activateWindow();
    EXPECT_EQ(grid->rowCount(), 1);  // no file yet: the headers and one empty row

    ReadSmallFile();
    auto row = [grid](int r) {
        QStringList texts;
        for (int column = 0; column < grid->columnCount(); ++column)
            texts << (grid->item(r, column) ? grid->item(r, column)->text() : QString());
        return texts;
    };
    window->activateWindow();
    QTest::mouseClick(window->PreViewButton, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return grid->rowCount() == 3; }));
    EXPECT_EQ(row(0), (QStringList{"1000", "00", "UNDIGNED32", "4", "131474", "", "", "-RO-"}));
    EXPECT_EQ(row(2), (QStringList{"2001", "00", "UNDIGNED16", "2", "1500", "100", "3000", "-PDO--CMP--RW-"}));

    preview->HEX->trigger();
    EXPECT_TRUE(preview->HEX->isChecked());
    EXPECT_EQ(row(0)[4], "20192");
    EXPECT_EQ(row(2).mid(4, 3), (QStringList{"5dc", "64", "bb8"}));
    preview->DEC->trigger();
    EXPECT_EQ(row(0)[4], "131474");

    // A one-entry file after it: the rows stay, emptied.
    dir.Write("one.eds", "[2000]\nDataType=0x0002\nDefaultValue=-1\n");
    ChooseFile(dir.File("one.eds"));
    preview->HEX->trigger();
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(row(0), (QStringList{"2000", "00", "INTEGER8", "1", "ffffffffffffffff", "", "", ""}));
    EXPECT_EQ(row(1), QStringList(8, QString()));
    EXPECT_EQ(row(2), QStringList(8, QString()));
}

// The dictionary being sent stays as it is: during a download the path
// button is disabled, and its handler, reached all the same (a click queued
// before the thread disabled it), opens no file dialog and reads nothing.
TEST_F(ODupdate, ThePathButtonIsRefusedDuringADownload)
{
    StartSlowDownload();
    auto entries = [] {
        size_t count = 0;
        for (const TCOObject* entry = LoadedDictionary ? LoadedDictionary->Head : nullptr; entry; entry = entry->NextObject)
            ++count;
        return count;
    };
    const size_t sent = entries();
    ASSERT_GT(sent, 3u);
    const QString path = window->EDSPathEdit->text();
    ASSERT_TRUE(WaitUntil([&] { return !window->PathButton->isEnabled(); }));

    // Any file dialog that opens is answered at once and counted.
    int dialogs = 0;
    QTimer picker;
    QObject::connect(&picker, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            ++dialogs;
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(dir.File("small.eds")));
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
    dir.Write("small.eds", SmallEds);
    picker.start(10);
    QTest::mouseClick(window->PathButton, Qt::LeftButton);
    ASSERT_TRUE(LoaderBusy);  // still downloading: the refusal below is the busy one
    window->PathButtonClick();
    picker.stop();

    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(window->EDSPathEdit->text(), path);
    EXPECT_EQ(entries(), sent);
    EXPECT_FALSE(MemoLines(window->FileInfo).contains("File name: small.eds"));

    QTest::mouseClick(window->LoadODButton, Qt::LeftButton);  // stop it
    LogAfterSummary("Transmission abort");
    ExpectIdleAgain();
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
}
