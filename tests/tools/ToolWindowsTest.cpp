// What the core needs of the later subsystems' windows: their language
// files and captions in both languages, the serial number field where the
// core keeps the connected drive's number, and the Save button.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/WinMain.h"
#include "app/Windows.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "pages/PageRows.h"
#include "pages/ParameterPage.h"
#include "pages/AddRequest.h"
#include "pages/PageTestSupport.h"
#include "support/TestSupport.h"
#include "tools/BEMFcompensationWindow.h"
#include "tools/DictionaryViewWindow.h"
#include "tools/EditSNWindow.h"
#include "tools/ODpreviewWindow.h"
#include "tools/ODupdateWindow.h"

namespace {
class ToolWindows : public testing::Test {
protected:
    // LanguagePack is a global that CaptionsInBothLanguages switches to "Deutsch", so each test
    // sets it back to English before it creates any window.
    void SetUp() override { LanguagePack = "English"; }
    void TearDown() override
    {
        // AddRequest is a process-wide array of marks, so marks a test leaves raised would be
        // lowered here rather than seen by the next test.
        for (bool& mark : AddRequest)
            mark = false;
    }

    template <typename Window>
    std::unique_ptr<Window> Create()
    {
        // The window is built first and loads its language file only in FormCreate, as the
        // missing-file test shows by reporting on that call.
        auto window = std::make_unique<Window>();
        window->FormCreate();
        return window;
    }

    // Tests read, remove and rewrite the windows' language files through appDir, and appDir.File
    // gives the full path that an error message names.
    TempAppDir appDir;
    // Each message box shown is kept in boxes.Boxes with its Text and Caption, so a test can check
    // for exactly one box or for none.
    MessageRecorder boxes;
    // kills.Count counts the program's ends; a language file that cannot be read must raise it to
    // exactly 1.
    KillRecorder kills;
};

struct LanguageCase {
    // The language file's path, relative to the application directory.
    const char* file;
    // Builds the window without calling FormCreate, so the file can be removed before the window
    // loads it.
    std::function<std::unique_ptr<TForm>()> create;
};
}  // namespace

TEST_F(ToolWindows, EachLanguageFileThatCannotBeReadEndsTheProgram)
{
    const LanguageCase cases[] = {
        {"settings/ODcontentsConfig.cfg", [] { return std::make_unique<TWindowDictionaryView>(); }},
        {"settings/SNViewConfig.cfg", [] { return std::make_unique<TWindowEditSN>(); }},
        {"settings/ODupdateConfig.cfg", [] { return std::make_unique<TWindowODupdate>(); }},
        {"settings/BEMFcompensationConfig.cfg", [] { return std::make_unique<TWindowBEMF>(); }},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = appDir.Read(c.file);
        ASSERT_FALSE(text.empty());
        appDir.Remove(c.file);
        // Both recorders are cleared per case, so the counts checked below belong to this window
        // alone.
        boxes.Clear();
        kills.Count = 0;
        std::unique_ptr<TForm> window = c.create();
        window->FormCreate();
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        // The message is the full path from appDir.File followed by the fixed sentence, e.g.
        // "<dir>/settings/SNViewConfig.cfg not found. Application will be closed."
        EXPECT_EQ(boxes.Boxes[0].Text, QString::fromStdString(appDir.File(c.file)) + " not found. Application will be closed.");
        EXPECT_EQ(boxes.Boxes[0].Caption, "Error");
        EXPECT_EQ(kills.Count, 1);
        appDir.Write(c.file, text);
    }
}

TEST_F(ToolWindows, CaptionsInBothLanguages)
{
    auto view = Create<TWindowDictionaryView>();
    auto sn = Create<TWindowEditSN>();
    auto update = Create<TWindowODupdate>();
    auto bemf = Create<TWindowBEMF>();
    auto preview = Create<TWindowODpreview>();

    EXPECT_EQ(view->windowTitle(), "Object dictionary");
    EXPECT_EQ(sn->windowTitle(), "Serial number");
    EXPECT_EQ(sn->CurrentSN->title(), "Current serial number");
    EXPECT_EQ(sn->SaveButton->text(), "Write to drive");
    EXPECT_EQ(update->windowTitle(), "Object dictionary download");
    EXPECT_EQ(update->LoadODButton->text(), "Download");
    EXPECT_EQ(update->LoadCaption, "Download");
    EXPECT_EQ(update->StopCaption, "Stop");
    EXPECT_EQ(bemf->windowTitle(), "BEMF compensation");
    EXPECT_EQ(bemf->CalcResult->title(), "Register values");
    EXPECT_EQ(bemf->Calc->text(), "Calculate");  // the later Calc line wins over CalcResult's
    EXPECT_EQ(preview->windowTitle(), "EDS-file preview");
    EXPECT_EQ(preview->ODpreviewGrid->horizontalHeaderItem(7)->text(), "Flags");

    // The windows are not recreated: LoadLanguage re-reads captions from the new language into the
    // existing widgets, and the preview window is left out of this reload.
    LanguagePack = "Deutsch";
    for (TForm* window : std::initializer_list<TForm*>{view.get(), sn.get(), update.get(), bemf.get()})
        window->LoadLanguage();
    EXPECT_EQ(view->windowTitle(), "Objektverzeichnis");
    EXPECT_EQ(sn->windowTitle(), "Seriennummer");
    EXPECT_EQ(sn->NewNumber->text(), "Nummer:");
    EXPECT_EQ(update->Titel->title(), "Objektverzeichnis des Antriebs");
    EXPECT_EQ(update->StopCaption, "Abbrechen");
    EXPECT_EQ(bemf->windowTitle(), "BEMF compensation");  // not translated
    EXPECT_EQ(bemf->__IND->text(), "Induktivität");
    EXPECT_EQ(bemf->Calc->text(), "Berechnen");
    // Neither language load may show a box or end the program.
    EXPECT_EQ(kills.Count, 0);
    EXPECT_TRUE(boxes.Boxes.empty());
}

// The serial number field is where the core keeps the connected drive's
// number: a connect puts it there and the status bar shows what the field
// holds; the user's keys change nothing; a disconnect empties it.
TEST_F(ToolWindows, TheSerialNumberFieldHoldsTheConnectedDrivesNumberOnly)
{
    // Runs the whole program, which creates the global windows WindowEditSN and MainWindow used
    // below.
    RunningProgram program;
    TWindowEditSN* sn = WindowEditSN;
    ASSERT_TRUE(sn && MainWindow);
    EXPECT_EQ(sn->size(), QSize(453, 210));
    EXPECT_TRUE(sn->CurrentSNEdit->text().isEmpty());
    EXPECT_FALSE(sn->SaveButton->isEnabled());

    // The number is set before the connect is marked, so the connect has a number to put into the
    // field.
    ConnectedSerialNumber = "0010020DC1A00641";
    MarkConnected(0x1A2B, 0x0110);
    // snprintf cuts the name to the buffer's size and always ends it with a NUL.
    std::snprintf(ConnectedDevice.DeviceName, sizeof ConnectedDevice.DeviceName, "%s", "BS2-12 Stepper Drive");
    // The connect takes effect later, so the test waits until the Save button is enabled, which
    // happens together with the field being filled.
    ASSERT_TRUE(WaitUntil([sn] { return sn->SaveButton->isEnabled(); }));
    EXPECT_EQ(sn->CurrentSNEdit->text(), "0010020DC1A00641");
    EXPECT_EQ(MainWindow->StatusText(), "Comm status: BS2-12 Stepper Drive online, S/N: 0010020DC1A00641");

    // The window must be shown and exposed before it can take focus and key events.
    sn->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sn));
    sn->CurrentSNEdit->setFocus();
    QTest::keyClicks(sn->CurrentSNEdit, "typed");
    QTest::keyClick(sn->CurrentSNEdit, Qt::Key_Backspace);
    QTest::keyClick(sn->CurrentSNEdit, Qt::Key_Delete);
    // Typing, Backspace and Delete all leave the number exactly as the connect set it.
    EXPECT_EQ(sn->CurrentSNEdit->text(), "0010020DC1A00641");

    MarkDisconnected();
    // After the disconnect the test again waits, this time for Save to be disabled, before
    // checking that the field is empty and the status is offline.
    ASSERT_TRUE(WaitUntil([sn] { return !sn->SaveButton->isEnabled(); }));
    EXPECT_TRUE(sn->CurrentSNEdit->text().isEmpty());
    EXPECT_EQ(MainWindow->StatusText(), "Comm status: offline");
    // ConnectedSerialNumber is global, so it is cleared for later tests.
    ConnectedSerialNumber.clear();
    // On failure, the texts of any boxes shown are printed joined by "|".
    EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Texts().join("|").toStdString();
}
