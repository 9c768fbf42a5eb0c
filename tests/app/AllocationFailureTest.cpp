// An allocation that fails while a data file is read: every reader whose
// failure is fatal ends with "Memory allocation error. Application will be
// closed." from the one shared place, and never through the exception
// display; the download window's EDS reading shows "Memory allocation
// error." and leaves nothing usable behind. This binary's operator new
// refuses any single allocation from a set size on, and the file under test
// is made bigger than that; or one allocation of a given size part way.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <thread>

#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/WinMain.h"
#include "app/Windows.h"
#include "link/Polling.h"
#include "od/CODictionary.h"
#include "platform/ProcessExit.h"
#include "support/TestSupport.h"
#include "tools/ODupdateWindow.h"

namespace {
std::atomic<size_t> s_refuseFrom{0};  // 0: every allocation is served
// Besides: the n-th allocation of exactly this size made by one thread fails
// (a reading cut short part way, where every allocation is small).
std::atomic<size_t> s_refuseSize{0};
std::atomic<int> s_sizedAllocationsLeft{0};
std::atomic<std::thread::id> s_refusingThread{};
}  // namespace

void* operator new(size_t size)
{
    const size_t limit = s_refuseFrom.load(std::memory_order_relaxed);
    if (limit != 0 && size >= limit)
        throw std::bad_alloc();
    if (size == s_refuseSize.load(std::memory_order_relaxed) && std::this_thread::get_id() == s_refusingThread.load() &&
        --s_sizedAllocationsLeft == 0) {
        s_refuseSize = 0;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }

namespace {
constexpr size_t Limit = 4u << 20;

// A data file that no line list of the program can hold under the limit.
std::string Bloated(const std::string& text) { return text + "\r\n" + std::string(Limit + 1024, 'x') + "\r\n"; }

class AllocationFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetStartUpState();
    }
    void TearDown() override
    {
        s_refuseFrom = 0;
        DestroyAllWindows();
    }

    void StartRefusing()
    {
        s_refuseFrom = Limit;
        CreateAllWindows();
        s_refuseFrom = 0;
    }

    TempAppDir dir;
    MessageRecorder boxes;
    KillRecorder kills;
};
}  // namespace

TEST_F(AllocationFailure, ALanguageFileOfAnotherWindowEndsTheProgramWithTheMessage)
{
    struct Case {
        const char* file;
        const char* window;
        bool ownedByMainWindow;
    };
    for (const Case& c : {Case{"settings/SaveParamConfig.cfg", "WindowSaveParam", true},
                          Case{"settings/LowCommDenominatorConfig.cfg", "LowCommD", true},
                          Case{"settings/CfgDriverConfig.cfg", "WindowCfgDriver", true},
                          Case{"settings/DevListConfig.cfg", "WindowDevList", false}}) {
        SCOPED_TRACE(c.file);
        TempAppDir own;
        MessageRecorder recorder;
        KillRecorder killed;
        own.Write(c.file, Bloated(own.Read(c.file)));
        StartRefusing();
        ASSERT_EQ(recorder.Boxes.size(), 1u) << recorder.Texts().join("\n").toStdString();
        EXPECT_EQ(recorder.Boxes[0].Text, "Memory allocation error. Application will be closed.");
        EXPECT_EQ(recorder.Boxes[0].Caption, "Error");
        EXPECT_EQ(recorder.Boxes[0].Icon, MessageIcon::Error);
        EXPECT_EQ(recorder.Boxes[0].Owner, c.ownedByMainWindow ? static_cast<QWidget*>(MainWindow) : nullptr);
        EXPECT_EQ(killed.Count, 1);
        EXPECT_EQ(CreatedWindowNames().last(), c.window);
        DestroyAllWindows();
    }
}

TEST_F(AllocationFailure, AFileOfTheMainWindowAsksTheProgramToEndAndStopsTheHandler)
{
    dir.Write("settings/StartConfig.cfg", Bloated(dir.Read("settings/StartConfig.cfg")));
    StartRefusing();
    ASSERT_EQ(boxes.Boxes.size(), 1u) << boxes.Texts().join("\n").toStdString();
    EXPECT_EQ(boxes.Boxes[0].Text, "Memory allocation error. Application will be closed.");
    EXPECT_EQ(boxes.Boxes[0].Owner, nullptr);
    EXPECT_EQ(kills.Count, 0);
    EXPECT_TRUE(ApplicationEndRequested());
    EXPECT_EQ(CreatedWindowNames().size(), 41);
    // The handler stopped before the language was applied.
    EXPECT_TRUE(MainWindow->MenuItem("Connection")->text().isEmpty());
    EXPECT_FALSE(PollingEnabled);
}

TEST_F(AllocationFailure, TheDriveTypesFileEndsTheProgramWithTheMessage)
{
    dir.Write("devices/UnitID.cfg", Bloated(dir.Read("devices/UnitID.cfg")));
    s_refuseFrom = Limit;
    CreateAllWindows();
    // The device monitor reads the file on its own thread.
    ASSERT_TRUE(WaitUntil([&] { return kills.Count == 1; }));
    s_refuseFrom = 0;
    ASSERT_EQ(boxes.Boxes.size(), 1u) << boxes.Texts().join("\n").toStdString();
    EXPECT_EQ(boxes.Boxes[0].Text, "Memory allocation error. Application will be closed.");
    EXPECT_EQ(boxes.Boxes[0].Owner, MainWindow);
}

TEST_F(AllocationFailure, TheSerialNumberEditorsListsEndTheProgramWithTheMessage)
{
    for (const char* file : {"settings/ModelItemList.cfg", "settings/LineItemList.cfg"}) {
        SCOPED_TRACE(file);
        TempAppDir own;
        MessageRecorder recorder;
        KillRecorder killed;
        own.Write(file, Bloated(own.Read(file)));
        StartRefusing();
        ASSERT_EQ(recorder.Boxes.size(), 1u) << recorder.Texts().join("\n").toStdString();
        EXPECT_EQ(recorder.Boxes[0].Text, "Memory allocation error. Application will be closed.");
        EXPECT_EQ(recorder.Boxes[0].Caption, "Error");
        EXPECT_EQ(recorder.Boxes[0].Icon, MessageIcon::Error);
        EXPECT_EQ(recorder.Boxes[0].Owner, static_cast<QWidget*>(MainWindow));
        EXPECT_EQ(killed.Count, 1);
        EXPECT_EQ(CreatedWindowNames().last(), "WindowEditSN");
        DestroyAllWindows();
    }
}

namespace {
// Clicks the download window's PathButton and picks `path` in its file
// dialog; `onAccept` runs once the dialog has taken it, before the reading.
void ReadEdsFile(const std::string& path, const std::function<void()>& onAccept = {})
{
    AnswerNextFileDialog(WindowODupdate, path, onAccept);
    WindowODupdate->PathButtonClick();
}

std::string ManyObjects(int count)
{
    std::string text = "[DeviceInfo]\nVendorName=Big maker\nProductName=Big drive\n";
    for (int i = 0; i < count; ++i)
        text += "[" + std::to_string(3000 + i) + "]\nDataType=0x0006\nAccessType=rw\nDefaultValue=" + std::to_string(i) + "\n";
    return text;
}
}  // namespace

// A reading cut short after it had emptied the dictionary leaves nothing
// usable and no summary of the file before it; one cut short while the file
// is loaded (its line list cannot be made) changes nothing.
TEST_F(AllocationFailure, AnEdsReadingCutShortLeavesNothingUsable)
{
    CreateAllWindows();
    ASSERT_NE(WindowODupdate, nullptr);
    QPlainTextEdit* summary = WindowODupdate->FileInfo;
    dir.Write("small.eds", "[1000]\nDataType=0x0007\nDefaultValue=1\n");
    dir.Write("big.eds", ManyObjects(400));
    dir.Write("huge.eds", Bloated(ManyObjects(2)));
    const QString smallSummary = "File name: small.eds\nLines: 3\nObject count: 1";

    ReadEdsFile(dir.File("small.eds"));
    ASSERT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
    ASSERT_EQ(summary->toPlainText(), smallSummary);

    s_refuseFrom = Limit;
    ReadEdsFile(dir.File("huge.eds"));
    s_refuseFrom = 0;
    EXPECT_EQ(boxes.Texts(), QStringList{"Memory allocation error."});
    EXPECT_EQ(summary->toPlainText(), smallSummary);
    ASSERT_NE(LoadedDictionary, nullptr);
    EXPECT_TRUE(LoadedDictionary->Usable);

    // Cut short at the fiftieth object of four hundred.
    boxes.Clear();
    ReadEdsFile(dir.File("big.eds"), [] {
        s_sizedAllocationsLeft = 50;
        s_refusingThread = std::this_thread::get_id();
        s_refuseSize = sizeof(TCOObject);
    });
    const bool cut = s_refuseSize == 0;
    s_refuseSize = 0;
    ASSERT_TRUE(cut) << "the reading was not cut short";
    ASSERT_EQ(boxes.Boxes.size(), 1u) << boxes.Texts().join("|").toStdString();
    EXPECT_EQ(boxes.Boxes[0].Text, "Memory allocation error.");
    EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
    EXPECT_EQ(boxes.Boxes[0].Owner, static_cast<QWidget*>(MainWindow));
    EXPECT_EQ(WindowODupdate->EDSPathEdit->text(), QString::fromStdString(dir.File("big.eds")));
    ASSERT_NE(LoadedDictionary, nullptr);
    EXPECT_FALSE(LoadedDictionary->Usable);
    EXPECT_TRUE(summary->toPlainText().isEmpty()) << summary->toPlainText().toStdString();

    // Read again whole, it is usable.
    boxes.Clear();
    ReadEdsFile(dir.File("big.eds"));
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_TRUE(LoadedDictionary->Usable);
    EXPECT_TRUE(summary->toPlainText().endsWith("Object count: 400"));
}
