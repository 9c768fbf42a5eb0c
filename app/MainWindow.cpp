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
#include <charconv>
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
#include "pages/EditValWindow.h"
#include "pages/PageTable.h"
#include "pages/ParameterPage.h"
#include "platform/Form.h"
#include "platform/MessageBox.h"
#include "tools/BEMFcompensationWindow.h"
#include "tools/DictionaryViewWindow.h"
#include "tools/EditSNWindow.h"
#include "tools/ODpreviewWindow.h"
#include "tools/ODupdateWindow.h"
#include "vcom/VComLink.h"

int LanguageCount = 0;
std::vector<TLANGUAGE> Languages;

namespace {
bool s_endRequested = false;
constexpr int MaxLanguageItems = 5;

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
    ShowMessageBox(nullptr, QString::fromStdString(AppPath(relativePath)) + " not found. Application will be closed.",
                   "Error", MessageIcon::Error);
    RequestApplicationEnd();
}

void RequestApplicationEnd()
{
    s_endRequested = true;
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

bool ApplicationEndRequested() { return s_endRequested; }
void ClearApplicationEndRequest() { s_endRequested = false; }

TMainWindow::TMainWindow()
{
    setObjectName("MainWindow");
    TForm::SetMainForm(this);
    setWindowTitle("Tessaline :: Brivel");
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    resize(888, 594);
    setWindowState(Qt::WindowMaximized);

    BuildMenu();
    BuildToolBar();

    Logo = new QLabel(this);
    Logo->setObjectName("Logo");
    Logo->setScaledContents(true);
    Logo->setMinimumSize(1, 1);
    setCentralWidget(Logo);

    StatusPanel = new QLabel("Comm status: offline", this);
    StatusPanel->setObjectName("StatusBar");
    StatusPanel->setMinimumWidth(100);
    statusBar()->setObjectName("StatusBarBar");
    statusBar()->addWidget(StatusPanel, 1);
    statusBar()->setSizeGripEnabled(false);

    ProgrammTimer = new QTimer(this);
    ProgrammTimer->setObjectName("ProgrammTimer");
    ProgrammTimer->setInterval(50);
    connect(ProgrammTimer, &QTimer::timeout, this, &TMainWindow::ProgrammTimerTimer);
    ProgrammTimer->start();
    FlashTimer = new QTimer(this);
    FlashTimer->setObjectName("FlashTimer");
    FlashTimer->setInterval(500);
    connect(FlashTimer, &QTimer::timeout, this, &TMainWindow::FlashTimerTimer);
    FlashTimer->start();

    // The polling thread stays idle until the language is applied.
    m_pollingThread = std::make_unique<GetVal>();
    m_pollingThread->Start();

    // Device changes reach the main window through the GUI thread. The
    // watcher's first listing of the ports is slow, so it is taken beside
    // the creation of the windows; the device monitor's first scan waits for
    // it, so a drive plugged in between the two is still seen as a change.
    const bool firstScan = DeviceChanged.exchange(false);
    m_watcherStart = std::thread([this, firstScan] {
        try {
            m_deviceWatcher = std::make_unique<VComDeviceWatcher>([this] {
                QMetaObject::invokeMethod(this, [this] { WMDeviceChange(WM_DEVICECHANGE); }, Qt::QueuedConnection);
            });
        } catch (...) {
            // Without notifications the list still gets its first scan.
        }
        m_watcherReady = true;
        if (firstScan)
            DeviceChanged = true;
    });
}

TMainWindow::~TMainWindow() { StopWorkers(); }

void TMainWindow::StopWorkers()
{
    if (m_watcherStart.joinable())
        m_watcherStart.join();
    m_deviceWatcher.reset();
    if (m_pollingThread)
        m_pollingThread->Stop();
}

QAction* TMainWindow::AddItem(QMenu* menu, const QString& name, const QString& caption, int picture)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    if (picture >= 0)
        item->setIcon(MenuPicture(picture));
    m_items[name] = item;
    return item;
}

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
    auto show = [](auto* window) {
        if (window)
            window->ShowForm();
    };

    QMenu* connection = AddSubmenu(nullptr, "Connection", "");
    connect(AddItem(connection, "ConnectList", "", 1), &QAction::triggered, this, &TMainWindow::ConnectListClick);
    connect(AddItem(connection, "Disconnect", "", 30), &QAction::triggered, this, &TMainWindow::DisconnectClick);

    QMenu* driver = AddSubmenu(nullptr, "Driver", "");
    connect(AddItem(driver, "BasicOperations", ""), &QAction::triggered, this, [this] { ShowPage("WindowBasicOperations"); });
    connect(AddItem(driver, "IOPorts", ""), &QAction::triggered, this, [this] { ShowPage("InputOutputWindow"); });
    connect(AddItem(driver, "ObjectDictionary", ""), &QAction::triggered, this, [show] { show(WindowDictionaryView); });
    connect(AddItem(driver, "DriverConfig", ""), &QAction::triggered, this, [this] { ShowPage("WindowCfgDriver"); });
    QMenu* canopen = AddSubmenu(driver, "CANopenConfig", "");
    QMenu* rpdo = AddSubmenu(canopen, "RPDO", "RPDO");
    for (int i = 1; i <= 8; ++i) {
        const QString name = QString("RPDO%1").arg(i);
        const std::string form = "WindowRPDO" + std::to_string(i);
        connect(AddItem(rpdo, name, name), &QAction::triggered, this, [this, form] { ShowPage(form.c_str()); });
    }
    QMenu* tpdo = AddSubmenu(canopen, "TPDO", "TPDO");
    for (int i = 1; i <= 8; ++i) {
        const QString name = QString("TPDO%1").arg(i);
        const std::string form = "WindowTPDO" + std::to_string(i);
        connect(AddItem(tpdo, name, name), &QAction::triggered, this, [this, form] { ShowPage(form.c_str()); });
    }
    connect(AddItem(canopen, "Others", "Others..."), &QAction::triggered, this, [this] { ShowPage("WindowOthers"); });
    connect(AddItem(driver, "Errors", ""), &QAction::triggered, this, [this] { ShowPage("WindowError"); });
    connect(AddItem(driver, "InitSave", ""), &QAction::triggered, this, [show] { show(WindowSaveParam); });
    connect(AddItem(driver, "PropertiesDriver", ""), &QAction::triggered, this, [this] { ShowPage("WindowPropertyDriver"); });

    QMenu* motor = AddSubmenu(nullptr, "Motor", "");
    connect(AddItem(motor, "MotorConfig", ""), &QAction::triggered, this, [this] { ShowPage("WindowCfgMotor"); });
    connect(AddItem(motor, "BEMF", "BEMF compensation", 32), &QAction::triggered, this, [show] { show(WindowBEMF); });

    QMenu* modes = AddSubmenu(nullptr, "OperationMode", "");
    connect(AddItem(modes, "HomingMode", ""), &QAction::triggered, this, [this] { ShowPage("WindowHomingMode"); });
    connect(AddItem(modes, "MultiVelocityMode", ""), &QAction::triggered, this, [this] { ShowPage("WindowVelocityMode"); });
    connect(AddItem(modes, "MultiPositionMode", ""), &QAction::triggered, this, [this] { ShowPage("WindowPositionMode"); });
    connect(AddItem(modes, "PulseMode", ""), &QAction::triggered, this, [this] { ShowPage("WindowPulseMode"); });

    // The service menu exists with its captions but is never shown or enabled.
    QMenu* update = AddSubmenu(nullptr, "UpDate", "");
    update->menuAction()->setVisible(false);
    update->menuAction()->setEnabled(false);
    QMenu* mcus = AddSubmenu(update, "MCUsUpDate", "", 9);
    AddItem(mcus, "DownLoad", "Programm...", 4);          // does nothing
    AddItem(mcus, "ConvertToDFU", "Convert to DFU-file", 33);  // does nothing
    AddItem(mcus, "Origin", "Origin")->setEnabled(false);
    connect(AddItem(update, "ODUpDate", "", 3), &QAction::triggered, this, [show] { show(WindowODupdate); });
    AddItem(update, "SNview", "", 2);  // does nothing

    QMenu* language = AddSubmenu(nullptr, "Language", "");
    m_languageGroup = new QActionGroup(this);
    m_languageGroup->setExclusive(true);
    for (int k = 0; k < MaxLanguageItems; ++k) {
        QAction* item = AddItem(language, QString("L%1").arg(k), "");
        item->setCheckable(true);
        m_languageGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, k] { LanguageClick(k); });
    }

    QMenu* help = AddSubmenu(nullptr, "Help", "");
    connect(AddItem(help, "CommDenominator", ""), &QAction::triggered, this, [show] { show(LowCommD); });
    connect(AddItem(help, "About", ""), &QAction::triggered, this, [show] { show(WindowAbout); });
}

void TMainWindow::BuildToolBar()
{
    QToolBar* toolBar = addToolBar("ToolBar");
    toolBar->setObjectName("ToolBar");
    toolBar->setMovable(false);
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
    StatusButton = addButton("StatusButton", 18);
    connect(StatusButton, &QToolButton::clicked, this, &TMainWindow::StatusButtonClick);
    toolBar->addSeparator()->setObjectName("ToolButton2");
}

void TMainWindow::SetStatusImage(int index)
{
    m_statusImage = index;
    StatusButton->setIcon(ToolPicture(index));
}

QString TMainWindow::StatusText() const { return StatusPanel->text(); }

void TMainWindow::FormCreate()
{
    SetAppDirFromExecutable(ExecutablePath());

    QIcon icon;
    const QPixmap iconPicture(QString::fromStdString(AppPath("dummy//icon.ico")));
    if (iconPicture.isNull())
        ShowMessageBox(nullptr, "Can't open icon file.", "Error", MessageIcon::Error);
    else
        QApplication::setWindowIcon(QIcon(iconPicture));

    ReadStartConfig();  // throws on a "Language.Count" that is not a whole number
    ReadTmpConfig();
    ApplyLanguage();
}

void TMainWindow::LoadLogo(const std::string& name)
{
    const std::string path = AppPath("dummy/" + name);
    QPixmap picture(QString::fromStdString(path));
    if (picture.isNull()) {
        ShowMessageBox(nullptr, QString::fromStdString(path) + " not found.", "Error", MessageIcon::Error);
        return;
    }
    Logo->setPixmap(picture);
}

// "Language.Count = 2;": the text after the first "=" up to the line's last
// character, trimmed, as a whole decimal number.
static int ParseLanguageCount(const std::string& line)
{
    const size_t equals = line.find('=');
    const size_t start = equals == std::string::npos ? 0 : equals + 1;
    const std::string text = line.size() > start ? Trim(std::string_view(line).substr(start, line.size() - 1 - start)) : "";
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (text.empty() || error != std::errc() || end != last)
        throw std::runtime_error("'" + text + "' is not a valid integer value");
    return value;
}

void TMainWindow::ReadStartConfig()
{
    TextLines lines;
    if (!LoadTextLines(AppPath("settings/StartConfig.cfg"), lines)) {
        MainWindowFileMissing("settings/StartConfig.cfg");
    }
    for (const std::string& line : lines) {
        if (StartsWith(line, "Language.Count")) {
            LanguageCount = ParseLanguageCount(line);
            // Only five records are ever filled: a count outside 0..5 makes no bigger table.
            Languages.assign(static_cast<size_t>(std::clamp(LanguageCount, 0, MaxLanguageItems)), TLANGUAGE{});
            if (LanguageCount >= 1 && LanguageCount <= MaxLanguageItems)
                for (int k = 0; k < MaxLanguageItems; ++k)
                    MenuItem(QString("L%1").arg(k))->setVisible(k < LanguageCount);
        }
        for (int k = 0; k < MaxLanguageItems && k < LanguageCount; ++k)
            if (StartsWith(line, "Language.Type[" + std::to_string(k) + "].Name"))
                Languages[k].Name = ConfigQuotedValue(line);
        for (int k = 0; k < MaxLanguageItems && k < LanguageCount; ++k)
            if (StartsWith(line, "Language.Type[" + std::to_string(k) + "].Caption"))
                Languages[k].Caption = ConfigQuotedValue(line);
        if (StartsWith(line, "Logo"))
            LoadLogo(ConfigQuotedValue(line));
    }
    if (LanguageCount >= 1 && LanguageCount <= MaxLanguageItems)
        for (int k = 0; k < LanguageCount; ++k)
            MenuItem(QString("L%1").arg(k))->setText(QString::fromStdString(Languages[k].Caption));
}

void TMainWindow::ReadTmpConfig()
{
    TextLines lines;
    if (!LoadTextLines(AppPath("settings/TmpConfig.cfg"), lines)) {
        MainWindowFileMissing("settings/TmpConfig.cfg");
    }
    for (const std::string& line : lines)
        if (StartsWith(line, "LanguagePack"))
            LanguagePack = ConfigQuotedValue(line);
    for (size_t k = 0; k < Languages.size(); ++k)
        if (Languages[k].Name == LanguagePack)
            MenuItem(QString("L%1").arg(k))->setChecked(true);
}

void TMainWindow::ApplyLanguage()
{
    TextLines lines;
    if (LoadTextLines(AppPath("settings/MainWindowConfig.cfg"), lines)) {
        ApplyLanguageKeys(SelectLanguageBlock(lines, LanguagePack), MainWindowKeys, KeyMatch::AtLineStart,
                          [this](size_t k, const std::string& value) {
                              if (QAction* item = MenuItem(QString::fromStdString(MainWindowKeys[k])))
                                  item->setText(QString::fromStdString(value));
                          });
    } else {
        MainWindowFileMissing("settings/MainWindowConfig.cfg");
    }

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
    if (WindowEditVal) {
        WindowEditVal->LoadLanguage();
        WindowEditVal->LoadHint();
    }
    load(WindowBEMF);
    load(LowCommD);
}

void TMainWindow::LanguageClick(int k)
{
    // An item with no language record behind it does nothing.
    if (k < 0 || k >= static_cast<int>(Languages.size()))
        return;
    MenuItem(QString("L%1").arg(k))->setChecked(true);
    LanguagePack = Languages[k].Name;
    ApplyLanguage();
    SaveLanguageChoice();
}

void TMainWindow::SaveLanguageChoice()
{
    const std::string path = AppPath("settings/TmpConfig.cfg");
    TextLines lines;
    if (!LoadTextLines(path, lines)) {
        MainWindowFileMissing("settings/TmpConfig.cfg");
        return;  // writing the file from no lines would lose its other settings
    }
    for (std::string& line : lines) {
        if (Contains(line, "LanguagePack")) {
            line = "LanguagePack = \"" + LanguagePack + "\";";
            break;
        }
    }
    SaveTextLinesAtomic(path, lines);
}

void TMainWindow::LockWindowsExcept(QWidget* except)
{
    for (QWidget* window : LockableWindows())
        if (window && window != except)
            window->setEnabled(false);
}

void TMainWindow::UnlockWindows()
{
    for (QWidget* window : LockableWindows())
        if (window)
            window->setEnabled(true);
}

void TMainWindow::WMDeviceChange(unsigned message)
{
    if (message == WM_DEVICECHANGE)
        DeviceChanged = true;
}

void TMainWindow::ConnectToolClick() { ConnectListClick(); }

void TMainWindow::ConnectListClick()
{
    if (WindowDevList)
        WindowDevList->ShowForm();
}

void TMainWindow::FormClose() { DisconnectClick(); }

void TMainWindow::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
    QApplication::quit();
}
