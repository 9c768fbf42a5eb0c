// An allocation that fails while a data file is read: every reader whose
// failure is fatal ends with "Memory allocation error. Application will be
// closed." from the one shared place, and never through the exception
// display. This binary's operator new refuses any single allocation from a
// set size on, and the file under test is made bigger than that.
#include <QAction>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/WinMain.h"
#include "app/Windows.h"
#include "link/Polling.h"
#include "platform/ProcessExit.h"
#include "support/TestSupport.h"

namespace {
std::atomic<size_t> s_refuseFrom{0};  // 0: every allocation is served
}  // namespace

void* operator new(size_t size)
{
    const size_t limit = s_refuseFrom.load(std::memory_order_relaxed);
    if (limit != 0 && size >= limit)
        throw std::bad_alloc();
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
