/*
 * Builds a fixed 361 by 216 window holding two sunken panels, each with a read-only explanation
 * and a button. Save writes "save" to 0x1010 sub 1 and Load writes "load" to 0x1011 sub 1 of the
 * connected drive through the shared Link. Polling is suspended around each write. FormCreate
 * fills the title, memos and buttons from the language file by their object names.
 */
#include "app/SaveParamWindow.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "od/CODictionary.h"
#include "platform/MessageBox.h"

namespace {
// These are the CANopen store-parameters and restore-default-parameters objects; both take the
// signature at sub-index 1.
constexpr uint16_t StoreParameters = 0x1010;
constexpr uint16_t RestoreDefaultParameters = 0x1011;

// Each panel is 345 by 97. Tops of 8 and 111 leave a 6 pixel gap between them and end at 208,
// which is 8 short of the window's 216 height.
QFrame* MakePanel(QWidget* parent, const char* name, int top)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(8, top, 345, 97);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

// The memo starts out showing its object name until LoadLanguage replaces it. Its base colour is
// set to the button colour so it blends with the panel.
QPlainTextEdit* MakeMemo(QFrame* panel, const char* name)
{
    auto* memo = new QPlainTextEdit(name, panel);
    memo->setObjectName(name);
    memo->setGeometry(16, 8, 217, 73);
    memo->setReadOnly(true);
    memo->setEnabled(false);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Button));
    // Disabled only so it takes no focus; the explanation must stay legible.
    palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::Active, QPalette::Text));
    memo->setPalette(palette);
    return memo;
}

// The button sits at the panel's bottom right. 56 + 25 = 81 matches the memo's bottom edge (8 +
// 73), and 256 + 75 = 331 keeps it inside the 345 pixel width.
QPushButton* MakeButton(QFrame* panel, const char* name)
{
    auto* button = new QPushButton(name, panel);
    button->setObjectName(name);
    button->setGeometry(256, 56, 75, 25);
    return button;
}
}  // namespace

TWindowSaveParam::TWindowSaveParam(QWidget* owner) : TForm("WindowSaveParam", "TWindowSaveParam", owner)
{
    SetFixedBorder(361, 216);
    CenterOverMainFormOnFirstShow();

    SavePanel = MakePanel(this, "SavePanel", 8);
    SaveMemo = MakeMemo(SavePanel, "SaveMemo");
    SaveButton = MakeButton(SavePanel, "SaveButton");
    LoadPanel = MakePanel(this, "LoadPanel", 111);
    LoadMemo = MakeMemo(LoadPanel, "LoadMemo");
    LoadButton = MakeButton(LoadPanel, "LoadButton");

    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
    connect(LoadButton, &QPushButton::clicked, this, [this] { LoadButtonClick(); });
}

void TWindowSaveParam::FormCreate() { LoadLanguage(); }

// Each key is an object name given in the constructor (or the window's own name), paired with the
// setter that places its translated text.
void TWindowSaveParam::LoadLanguage()
{
    LoadWindowLanguage("settings/SaveParamConfig.cfg",
                       {{"WindowSaveParam", [this](const QString& text) { setWindowTitle(text); }},
                        {"SaveMemo", [this](const QString& text) { SaveMemo->setPlainText(text); }},
                        {"LoadMemo", [this](const QString& text) { LoadMemo->setPlainText(text); }},
                        {"SaveButton", [this](const QString& text) { SaveButton->setText(text); }},
                        {"LoadButton", [this](const QString& text) { LoadButton->setText(text); }}},
                       MainWindow);
}


void TWindowSaveParam::SaveButtonClick() { WriteSignature(StoreParameters, "save"); }

void TWindowSaveParam::LoadButtonClick() { WriteSignature(RestoreDefaultParameters, "load"); }

// When there is no connection, the method shows an error and returns before polling or the link is
// touched. Otherwise the write runs with polling off, and one message box reports whether
// WriteObject succeeded.
void TWindowSaveParam::WriteSignature(uint16_t index, const char* signature)
{
    if (!Connected) {
        ShowMessageBox(this, "Device not connected.", "Connect information", MessageIcon::Error);
        return;
    }
    SuspendPolling();
    COData value;
    value.SetText(signature);  // the four characters, no terminating NUL
    if (Link.WriteObject(index, 1, value))
        ShowMessageBox(this, "Save metod success.", "Success", MessageIcon::Information);
    else
        ShowMessageBox(this, "Save metod fail.", "Error", MessageIcon::Error);
    // Polling stays off until the result has been seen.
    ResumePolling();
}
