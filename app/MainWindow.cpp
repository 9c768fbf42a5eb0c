/*
 * Builds the main window with its named menus, tool buttons, logo and status bar, and routes menu
 * commands to pages and tool windows. Start-up in FormCreate sets the program folder, then reads
 * StartConfig for logos and languages, then TmpConfig for the language in use. ApplyLanguage then
 * captions the menus, starts polling and passes the language on to the other windows. Choosing a
 * language repeats ApplyLanguage and writes the choice back to TmpConfig. A helper thread creates
 * the device watcher, whose notices come back to the GUI thread as WMDeviceChange, and the
 * destructor joins that thread and stops polling.
 */
#include "app/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <stdexcept>

#include "app/AboutWindow.h"
#include "app/CommDenominator.h"
#include "app/Globals.h"
#include "app/LanguageLoader.h"
#include "app/SaveParamWindow.h"
#include "app/Windows.h"
#include "link/ConnectionWindow.h"
#include "link/GetValThread.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "link/StateTimers.h"
#include "pages/EditValWindow.h"
#include "pages/PageTable.h"
#include "pages/ParameterPage.h"
#include "platform/Form.h"
#include "platform/MessageBox.h"
#include "platform/ProcessExit.h"
#include "tools/BEMFcompensationWindow.h"
#include "tools/DictionaryViewWindow.h"
#include "tools/EditSNWindow.h"
#include "tools/ODpreviewWindow.h"
#include "tools/ODupdateWindow.h"
#include "vcom/VComLink.h"

// Set from StartConfig by ReadStartConfig. Languages is the list LanguageClick indexes by menu
// item number.
int LanguageCount = 0;
std::vector<TLANGUAGE> Languages;

namespace {
// The main window's 27 keys, each the name of the menu item it captions,
// matched at the start of a line in this order.
const std::vector<std::string> MainWindowKeys{
    "Connection", "Driver", "Motor", "OperationMode", "UpDate", "Language", "Help",
    "ConnectList", "Disconnect", "BasicOperations", "IOPorts", "ObjectDictionary", "DriverConfig",
    "CANopenConfig", "Errors", "InitSave", "PropertiesDriver", "MotorConfig", "HomingMode",
    "MultiVelocityMode", "MultiPositionMode", "PulseMode", "MCUsUpDate", "SNview", "ODUpDate",
    "About", "CommDenominator"};
}  // namespace

// A file of the main window that cannot be read: the message, and the
// program is asked to end.
static void MainWindowFileMissing(const std::string& relativePath)
{
    // Unlike LanguageFileMissing, this asks the application to end rather than killing it, and the
    // box has no owner.
    ShowMessageBox(nullptr, QString::fromStdString(AppPath(relativePath)) + " not found. Application will be closed.",
                   "Error", MessageIcon::Error);
    RequestApplicationEnd();
}

TMainWindow::TMainWindow()
{
    setObjectName("MainWindow");
    // Registers this window as the main form before any other form can look it up.
    TForm::SetMainForm(this);
    setWindowTitle("Tessaline :: Brivel");
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    resize(888, 594);
    // The window starts maximized; 888 by 594 is the size it returns to when restored.
    setWindowState(Qt::WindowMaximized);

    BuildMenu();
    BuildToolBar();

    Logo = new QLabel(this);
    Logo->setObjectName("Logo");
    Logo->setScaledContents(true);
    Logo->setMinimumSize(1, 1);
    // The logo fills the central area and scales with it. The 1 by 1 minimum lets a large picture
    // shrink with the window.
    setCentralWidget(Logo);

    StatusPanel = new QLabel("Comm status: offline", this);
    StatusPanel->setObjectName("StatusBar");
    StatusPanel->setMinimumWidth(100);
    statusBar()->setObjectName("StatusBarBar");
    // A stretch of 1 lets the status text take the whole width of the bar.
    statusBar()->addWidget(StatusPanel, 1);
    statusBar()->setSizeGripEnabled(false);

    ProgrammTimer = new QTimer(this);
    ProgrammTimer->setObjectName("ProgrammTimer");
    ProgrammTimer->setInterval(50);
    connect(ProgrammTimer, &QTimer::timeout, this, &TMainWindow::ProgrammTimerTimer);
    // The timer starts at once so its first tick sets the display. It is also handed to
    // StartOnStateChange so that a later change can restart it after its tick handler has stopped
    // it.
    ProgrammTimer->start();
    StartOnStateChange(ProgrammTimer);
    // Runs only while the lamp blinks.
    FlashTimer = new QTimer(this);
    FlashTimer->setObjectName("FlashTimer");
    FlashTimer->setInterval(500);
    connect(FlashTimer, &QTimer::timeout, this, &TMainWindow::FlashTimerTimer);

    // The polling thread stays idle until the language is applied.
    m_pollingThread = std::make_unique<GetVal>();
    m_pollingThread->Start();

    // Device changes reach the main window through the GUI thread. The
    // watcher's first listing of the ports is slow, so it is taken beside
    // the creation of the windows; the device monitor's first scan waits for
    // it, so a drive plugged in between the two is still seen as a change.
    const bool firstScan = DeviceChanged.exchange(false);
    // The flag taken just above is set again only after m_watcherReady. A change that arrived
    // before the watcher existed is therefore not lost, and it is seen after the wait for
    // readiness ends.
    m_watcherStart = std::thread([this, firstScan] {
        try {
            m_deviceWatcher = std::make_unique<VComDeviceWatcher>([this] {
                QMetaObject::invokeMethod(this, [this] { WMDeviceChange(WM_DEVICECHANGE); }, Qt::QueuedConnection);
            });
        } catch (...) {
            // Without notifications the list still gets its first scan.
        }
        // This is set even when creating the watcher throws, so anything waiting for readiness
        // does not wait forever.
        m_watcherReady = true;
        if (firstScan)
            DeviceChanged = true;
    });
}

TMainWindow::~TMainWindow() { StopWorkers(); }

void TMainWindow::StopWorkers()
{
    // The thread is joined before the reset because the thread itself assigns m_deviceWatcher;
    // resetting first could race with that assignment.
    if (m_watcherStart.joinable())
        m_watcherStart.join();
    m_deviceWatcher.reset();
    if (m_pollingThread)
        m_pollingThread->Stop();
}

// The action is filed under its name in m_items, where MenuItem and the language captions find it;
// a second item with the same name replaces the first in the map.
QAction* TMainWindow::AddItem(QMenu* menu, const QString& name, const QString& caption, int picture)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    if (picture >= 0)
        item->setIcon(MenuPicture(picture));
    m_items[name] = item;
    return item;
}

// A submenu is filed under its name in both maps, its own action included, so a language key such
// as "Connection" can caption a top-level menu through MenuItem.
QMenu* TMainWindow::AddSubmenu(QMenu* parent, const QString& name, const QString& caption, int picture)
{
    QMenu* menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    if (picture >= 0)
        menu->menuAction()->setIcon(MenuPicture(picture));
    m_menus[name] = menu;
    m_items[name] = menu->menuAction();
    return menu;
}

// Gives null for a name that was never added.
QAction* TMainWindow::MenuItem(const QString& name) const
{
    const auto found = m_items.find(name);
    return found == m_items.end() ? nullptr : found->second;
}

QMenu* TMainWindow::Menu(const QString& name) const
{
    const auto found = m_menus.find(name);
    return found == m_menus.end() ? nullptr : found->second;
}

// Every table entry with this form name shows its page, provided PageAtOrder has one for the
// entry's order.
void TMainWindow::ShowPage(const char* formName)
{
    for (const PageDescriptor& descriptor : PageTable)
        if (descriptor.FormName == formName)
            if (ParameterPage* page = PageAtOrder(descriptor.PageOrder))
                page->ShowForm();
}

void TMainWindow::BuildMenu()
{
    menuBar()->setObjectName("MainMenu");
    // Most captions start empty and are filled from the language file by ApplyLanguage. A null
    // handler adds the item with no action connected to it.
    auto item = [this](QMenu* menu, const QString& name, const QString& caption, void (TMainWindow::*handler)(),
                       int picture = -1) {
        QAction* added = AddItem(menu, name, caption, picture);
        if (handler)
            connect(added, &QAction::triggered, this, handler);
        return added;
    };

    QMenu* connection = AddSubmenu(nullptr, "Connection", "");
    item(connection, "ConnectList", "", &TMainWindow::ConnectListClick, 1);
    item(connection, "Disconnect", "", &TMainWindow::DisconnectClick, 30);

    QMenu* driver = AddSubmenu(nullptr, "Driver", "");
    item(driver, "BasicOperations", "", &TMainWindow::BasicOperationsClick);
    item(driver, "IOPorts", "", &TMainWindow::IOPortsClick);
    item(driver, "ObjectDictionary", "", &TMainWindow::ObjectDictionaryClick);
    item(driver, "DriverConfig", "", &TMainWindow::DriverConfigClick);
    QMenu* canopen = AddSubmenu(driver, "CANopenConfig", "");
    QMenu* rpdo = AddSubmenu(canopen, "RPDO", "RPDO");
    // Item RPDOn is connected to the handler at index n-1.
    void (TMainWindow::*const rpdoHandlers[])() = {
        &TMainWindow::RPDO1Click, &TMainWindow::RPDO2Click, &TMainWindow::RPDO3Click, &TMainWindow::RPDO4Click,
        &TMainWindow::RPDO5Click, &TMainWindow::RPDO6Click, &TMainWindow::RPDO7Click, &TMainWindow::RPDO8Click};
    for (int i = 1; i <= 8; ++i)
        item(rpdo, QString("RPDO%1").arg(i), QString("RPDO%1").arg(i), rpdoHandlers[i - 1]);
    QMenu* tpdo = AddSubmenu(canopen, "TPDO", "TPDO");
    void (TMainWindow::*const tpdoHandlers[])() = {
        &TMainWindow::TPDO1Click, &TMainWindow::TPDO2Click, &TMainWindow::TPDO3Click, &TMainWindow::TPDO4Click,
        &TMainWindow::TPDO5Click, &TMainWindow::TPDO6Click, &TMainWindow::TPDO7Click, &TMainWindow::TPDO8Click};
    for (int i = 1; i <= 8; ++i)
        item(tpdo, QString("TPDO%1").arg(i), QString("TPDO%1").arg(i), tpdoHandlers[i - 1]);
    item(canopen, "Others", "Others...", &TMainWindow::OthersClick);
    item(driver, "Errors", "", &TMainWindow::ErrorsClick);
    item(driver, "InitSave", "", &TMainWindow::InitSaveClick);
    item(driver, "PropertiesDriver", "", &TMainWindow::PropertiesDriverClick);

    QMenu* motor = AddSubmenu(nullptr, "Motor", "");
    item(motor, "MotorConfig", "", &TMainWindow::MotorConfigClick);
    item(motor, "BEMF", "BEMF compensation", &TMainWindow::BEMFClick, 32);

    QMenu* modes = AddSubmenu(nullptr, "OperationMode", "");
    item(modes, "HomingMode", "", &TMainWindow::HomingModeClick);
    item(modes, "MultiVelocityMode", "", &TMainWindow::MultiVelocityModeClick);
    item(modes, "MultiPositionMode", "", &TMainWindow::MultiPositionModeClick);
    item(modes, "PulseMode", "", &TMainWindow::PulseModeClick);

    // The service menu exists with its captions but is never shown or enabled.
    QMenu* update = AddSubmenu(nullptr, "UpDate", "");
    update->menuAction()->setVisible(false);
    update->menuAction()->setEnabled(false);
    QMenu* mcus = AddSubmenu(update, "MCUsUpDate", "", 9);
    item(mcus, "DownLoad", "Programm...", &TMainWindow::DownLoadClick, 4);
    item(mcus, "ConvertToDFU", "Convert to DFU-file", &TMainWindow::ConvertToDFUClick, 33);
    // This item has no handler and is disabled.
    item(mcus, "Origin", "Origin", nullptr)->setEnabled(false);
    item(update, "ODUpDate", "", &TMainWindow::ODUpDateClick, 3);
    item(update, "SNview", "", &TMainWindow::SNviewClick, 2);

    QMenu* language = AddSubmenu(nullptr, "Language", "");
    m_languageGroup = new QActionGroup(this);
    m_languageGroup->setExclusive(true);
    // Only five handlers exist here, so the loop below relies on MaxLanguageItems being no more
    // than five.
    void (TMainWindow::*const languageHandlers[])() = {&TMainWindow::L0Click, &TMainWindow::L1Click,
                                                       &TMainWindow::L2Click, &TMainWindow::L3Click,
                                                       &TMainWindow::L4Click};
    for (int k = 0; k < MaxLanguageItems; ++k) {
        QAction* added = item(language, QString("L%1").arg(k), "", languageHandlers[k]);
        // Checkable items in an exclusive group act as radio buttons, so checking one language
        // unchecks the others.
        added->setCheckable(true);
        m_languageGroup->addAction(added);
    }

    QMenu* help = AddSubmenu(nullptr, "Help", "");
    item(help, "CommDenominator", "", &TMainWindow::CommDenominatorClick);
    item(help, "About", "", &TMainWindow::AboutClick);
}

namespace {
// A window that has not been created yet is skipped, so its menu command does nothing.
template <typename Window>
void ShowWindow(Window* window)
{
    if (window)
        window->ShowForm();
}
}  // namespace

void TMainWindow::BasicOperationsClick() { ShowPage("WindowBasicOperations"); }
void TMainWindow::IOPortsClick() { ShowPage("InputOutputWindow"); }
void TMainWindow::ObjectDictionaryClick() { ShowWindow(WindowDictionaryView); }
void TMainWindow::DriverConfigClick() { ShowPage("WindowCfgDriver"); }
void TMainWindow::RPDO1Click() { ShowPage("WindowRPDO1"); }
void TMainWindow::RPDO2Click() { ShowPage("WindowRPDO2"); }
void TMainWindow::RPDO3Click() { ShowPage("WindowRPDO3"); }
void TMainWindow::RPDO4Click() { ShowPage("WindowRPDO4"); }
void TMainWindow::RPDO5Click() { ShowPage("WindowRPDO5"); }
void TMainWindow::RPDO6Click() { ShowPage("WindowRPDO6"); }
void TMainWindow::RPDO7Click() { ShowPage("WindowRPDO7"); }
void TMainWindow::RPDO8Click() { ShowPage("WindowRPDO8"); }
void TMainWindow::TPDO1Click() { ShowPage("WindowTPDO1"); }
void TMainWindow::TPDO2Click() { ShowPage("WindowTPDO2"); }
void TMainWindow::TPDO3Click() { ShowPage("WindowTPDO3"); }
void TMainWindow::TPDO4Click() { ShowPage("WindowTPDO4"); }
void TMainWindow::TPDO5Click() { ShowPage("WindowTPDO5"); }
void TMainWindow::TPDO6Click() { ShowPage("WindowTPDO6"); }
void TMainWindow::TPDO7Click() { ShowPage("WindowTPDO7"); }
void TMainWindow::TPDO8Click() { ShowPage("WindowTPDO8"); }
void TMainWindow::OthersClick() { ShowPage("WindowOthers"); }
void TMainWindow::ErrorsClick() { ShowPage("WindowError"); }
void TMainWindow::InitSaveClick() { ShowWindow(WindowSaveParam); }
void TMainWindow::PropertiesDriverClick() { ShowPage("WindowPropertyDriver"); }
void TMainWindow::MotorConfigClick() { ShowPage("WindowCfgMotor"); }
void TMainWindow::BEMFClick() { ShowWindow(WindowBEMF); }
void TMainWindow::HomingModeClick() { ShowPage("WindowHomingMode"); }
void TMainWindow::MultiVelocityModeClick() { ShowPage("WindowVelocityMode"); }
void TMainWindow::MultiPositionModeClick() { ShowPage("WindowPositionMode"); }
void TMainWindow::PulseModeClick() { ShowPage("WindowPulseMode"); }
void TMainWindow::DownLoadClick() {}
void TMainWindow::ConvertToDFUClick() {}
void TMainWindow::ODUpDateClick() { ShowWindow(WindowODupdate); }
void TMainWindow::SNviewClick() {}
void TMainWindow::L0Click() { LanguageClick(0); }
void TMainWindow::L1Click() { LanguageClick(1); }
void TMainWindow::L2Click() { LanguageClick(2); }
void TMainWindow::L3Click() { LanguageClick(3); }
void TMainWindow::L4Click() { LanguageClick(4); }
void TMainWindow::CommDenominatorClick() { ShowWindow(LowCommD); }
void TMainWindow::AboutClick() { ShowWindow(WindowAbout); }

void TMainWindow::BuildToolBar()
{
    QToolBar* toolBar = addToolBar("ToolBar");
    toolBar->setObjectName("ToolBar");
    toolBar->setMovable(false);
    // 25-pixel icons sit in fixed 32 by 32 buttons on a bar fixed at 36 pixels high.
    toolBar->setIconSize(QSize(25, 25));
    toolBar->setFixedHeight(36);
    auto addButton = [&](const QString& name, int picture) {
        auto* button = new QToolButton(toolBar);
        button->setObjectName(name);
        button->setIcon(ToolPicture(picture));
        button->setFixedSize(32, 32);
        button->setAutoRaise(true);
        toolBar->addWidget(button);
        return button;
    };
    ConnectTool = addButton("ConnectTool", 1);
    ConnectTool->setCursor(Qt::PointingHandCursor);
    connect(ConnectTool, &QToolButton::clicked, this, &TMainWindow::ConnectToolClick);
    DisconnectTool = addButton("DisconnectTool", 30);
    DisconnectTool->setCursor(Qt::PointingHandCursor);
    connect(DisconnectTool, &QToolButton::clicked, this, &TMainWindow::DisconnectToolClick);
    toolBar->addSeparator()->setObjectName("ToolButton1");
    // The status button starts with picture 18, the same picture the offline state sets.
    StatusButton = addButton("StatusButton", 18);
    connect(StatusButton, &QToolButton::clicked, this, &TMainWindow::StatusButtonClick);
    toolBar->addSeparator()->setObjectName("ToolButton2");
}

void TMainWindow::SetStatusImage(int index)
{
    // Pictures are cached in m_statusIcons by index. A picture that loads as null is tried again
    // on the next call.
    m_statusImage = index;
    // Drawn once per picture: the lamp blinks twice a second for as long as
    // a drive is connected.
    QIcon& icon = m_statusIcons[index];
    if (icon.isNull())
        icon = ToolPicture(index);
    StatusButton->setIcon(icon);
}

QString TMainWindow::StatusText() const { return StatusPanel->text(); }

void TMainWindow::FormCreate()
{
    // Must come first: every AppPath below depends on AppDir.
    SetAppDirFromExecutable(ExecutablePath());

    QIcon icon;
    const QPixmap iconPicture = PictureFromFile(AppPath("dummy//icon.ico"));
    // A missing icon gives a message only; start-up goes on.
    if (iconPicture.isNull())
        ShowMessageBox(nullptr, "Can't open icon file.", "Error", MessageIcon::Error);
    else
        QApplication::setWindowIcon(QIcon(iconPicture));

    // No memory for a file's lines stops the handler; a "Language.Count"
    // that is no whole number throws.
    if (!ReadStartConfig() || !ReadTmpConfig())
        return;
    // Runs last because it needs LanguagePack from TmpConfig and the menu items that StartConfig
    // has shown and captioned.
    ApplyLanguage();
}

// Each logo listed in StartConfig replaces the previous one, so the last picture that loads is the
// one shown. A missing file gives a message and leaves the current logo in place.
void TMainWindow::LoadLogo(const std::string& name)
{
    const std::string path = AppPath("dummy/" + name);
    const QPixmap picture = PictureFromFile(path);
    if (picture.isNull()) {
        ShowMessageBox(nullptr, QString::fromStdString(path) + " not found.", "Error", MessageIcon::Error);
        return;
    }
    Logo->setPixmap(picture);
}

// Reads a file of the main window. A file that cannot be read gives its
// message and the program is asked to end; so does no memory for its lines,
// with the allocation message. The lines are empty unless it was read.
static TextFileStatus LoadMainWindowFile(const std::string& relativePath, TextLines& lines)
{
    const TextFileStatus status = ReadTextFile(AppPath(relativePath), lines);
    // Returning Unreadable, rather than stopping, lets callers go on with empty lines after the
    // end has been requested.
    if (status == TextFileStatus::Unreadable)
        MainWindowFileMissing(relativePath);
    else if (status == TextFileStatus::NoMemory)
        MemoryAllocationFatal(nullptr, FatalEnd::AskToEnd);
    return status;
}

bool TMainWindow::ReadStartConfig()
{
    TextLines lines;
    if (LoadMainWindowFile("settings/StartConfig.cfg", lines) == TextFileStatus::NoMemory)
        return false;
    const StartSettings settings = ::ReadStartConfig(lines);
    // Logos load before the count check, so they appear even when the check throws.
    for (const std::string& logo : settings.Logos)
        LoadLogo(logo);
    if (!settings.CountError.empty())
        throw std::runtime_error(settings.CountError);  // the platform's conversion error
    LanguageCount = settings.LanguageCount;
    Languages = settings.Languages;
    // A count of zero or less leaves every language item visible. A count of 2 shows L0 and L1 and
    // hides the rest.
    if (settings.VisibleLanguageItems > 0)
        for (int k = 0; k < MaxLanguageItems; ++k)
            MenuItem(QString("L%1").arg(k))->setVisible(k < settings.VisibleLanguageItems);
    for (int k = 0; k < settings.CaptionedLanguageItems; ++k)
        MenuItem(QString("L%1").arg(k))->setText(QString::fromStdString(Languages[k].Caption));
    return true;
}

bool TMainWindow::ReadTmpConfig()
{
    TextLines lines;
    if (LoadMainWindowFile("settings/TmpConfig.cfg", lines) == TextFileStatus::NoMemory)
        return false;
    LanguagePack = ReadLanguagePack(lines);
    // Each matching record checks its item. With duplicate names the last match ends up checked
    // and is the one recorded.
    for (size_t k = 0; k < Languages.size(); ++k)
        if (Languages[k].Name == LanguagePack)
            CheckLanguageItem(static_cast<int>(k));
    return true;
}

void TMainWindow::CheckLanguageItem(int k)
{
    // A language past the menu's items has no item to mark, so nothing is checked.
    if (k >= MaxLanguageItems)
        return;
    // Recorded so that LanguageClick can restore this mark.
    m_checkedLanguage = MenuItem(QString("L%1").arg(k));
    m_checkedLanguage->setChecked(true);
}

void TMainWindow::ApplyLanguage()
{
    TextLines lines;
    const TextFileStatus status = LoadMainWindowFile("settings/MainWindowConfig.cfg", lines);
    if (status == TextFileStatus::NoMemory)
        return;
    // Matching here is at line start. Submenu captions are set through their filed actions, and a
    // key with no item is ignored.
    for (const LanguageCaption& caption : ReadLanguageCaptions(lines, LanguagePack, MainWindowKeys, KeyMatch::AtLineStart))
        if (QAction* item = MenuItem(QString::fromStdString(MainWindowKeys[caption.Key])))
            item->setText(QString::fromStdString(caption.Text));

    // Polling begins here, once the menus carry their captions.
    ResumePolling();

    // The other windows, in this fixed order; at start-up none exists yet.
    auto load = [](TForm* window) {
        if (window)
            window->LoadLanguage();
    };
    load(WindowDevList);
    load(WindowEditSN);
    load(WindowODupdate);
    load(WindowDictionaryView);
    for (int order = 1; order <= PageCount; ++order)
        load(PageAtOrder(order));
    load(WindowSaveParam);
    // The value editor also reloads its hint text alongside its captions.
    if (WindowEditVal) {
        WindowEditVal->LoadLanguage();
        WindowEditVal->LoadHint();
    }
    load(WindowBEMF);
    load(LowCommD);
}

void TMainWindow::LanguageClick(int k)
{
    // An item with no language record behind it changes nothing: the radio
    // group has already moved the mark, so put it back.
    if (k < 0 || k >= static_cast<int>(Languages.size())) {
        // With exclusion off, the loop can uncheck items freely. When nothing was ever recorded,
        // every item ends up unchecked.
        m_languageGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
        for (QAction* item : m_languageGroup->actions())
            item->setChecked(item == m_checkedLanguage);
        m_languageGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        return;
    }
    // The order matters: the new pack is applied and then saved, so the file holds the language
    // now on screen.
    CheckLanguageItem(k);
    LanguagePack = Languages[k].Name;
    ApplyLanguage();
    SaveLanguageChoice();
}

void TMainWindow::SaveLanguageChoice()
{
    TextLines lines;
    // Writing the file from no lines would lose its other settings.
    if (LoadMainWindowFile("settings/TmpConfig.cfg", lines) != TextFileStatus::Read)
        return;
    // Only the language pack line changes; every other line is written back as it was read.
    ReplaceLanguagePack(lines, LanguagePack);
    SaveTextLinesAtomic(AppPath("settings/TmpConfig.cfg"), lines);
}

void TMainWindow::LockWindowsExcept(QWidget* except)
{
    // Null entries are skipped.
    for (QWidget* window : LockableWindows())
        if (window && window != except)
            window->setEnabled(false);
}

void TMainWindow::UnlockWindows()
{
    // Every window is enabled, including the one LockWindowsExcept spared.
    for (QWidget* window : LockableWindows())
        if (window)
            window->setEnabled(true);
}

void TMainWindow::WMDeviceChange(unsigned message)
{
    // Only a device-change message sets the flag, and any other message is ignored. The scan
    // itself happens wherever DeviceChanged is read.
    if (message == WM_DEVICECHANGE)
        DeviceChanged = true;
}

void TMainWindow::ConnectToolClick() { ConnectListClick(); }

void TMainWindow::ConnectListClick()
{
    if (WindowDevList)
        WindowDevList->ShowForm();
}

// Closing drops the connection the same way the Disconnect command does.
void TMainWindow::FormClose() { DisconnectClick(); }

void TMainWindow::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
    // Quitting the application ends it even when other top-level forms are still open.
    QApplication::quit();
}
