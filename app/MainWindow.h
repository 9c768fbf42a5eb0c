// The main window: menu, tool bar, status bar and logo; the hub that creates
// nothing but shows every window, translates them all, watches the
// connection flag and hands the link between the polling thread and the rest.
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/LanguageFile.h"
#include "app/StartSettings.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class GetVal;
class VComDeviceWatcher;

extern int LanguageCount;
extern std::vector<TLANGUAGE> Languages;

constexpr unsigned WM_DEVICECHANGE = 0x219;

class TMainWindow : public QMainWindow {
    Q_OBJECT
public:
    TMainWindow();
    ~TMainWindow() override;

    void FormCreate();
    void ApplyLanguage();
    void SaveLanguageChoice();
    void LanguageClick(int k);  // the Language item k, L0 .. L4

    void LockWindowsExcept(QWidget* except);
    void UnlockWindows();
    void WMDeviceChange(unsigned message);

    // Connection status display.
    void ProgrammTimerTimer();
    void FlashTimerTimer();

public slots:
    // Tool bar and menu handlers (each menu item shows its window; the
    // service items do nothing).
    void StatusButtonClick();
    void DisconnectClick();
    void DisconnectToolClick();
    void ConnectToolClick();
    void ConnectListClick();
    void BasicOperationsClick();
    void IOPortsClick();
    void ObjectDictionaryClick();
    void DriverConfigClick();
    void RPDO1Click();
    void RPDO2Click();
    void RPDO3Click();
    void RPDO4Click();
    void RPDO5Click();
    void RPDO6Click();
    void RPDO7Click();
    void RPDO8Click();
    void TPDO1Click();
    void TPDO2Click();
    void TPDO3Click();
    void TPDO4Click();
    void TPDO5Click();
    void TPDO6Click();
    void TPDO7Click();
    void TPDO8Click();
    void OthersClick();
    void ErrorsClick();
    void InitSaveClick();
    void PropertiesDriverClick();
    void MotorConfigClick();
    void BEMFClick();
    void HomingModeClick();
    void MultiVelocityModeClick();
    void MultiPositionModeClick();
    void PulseModeClick();
    void DownLoadClick();
    void ConvertToDFUClick();
    void ODUpDateClick();
    void SNviewClick();
    void L0Click();
    void L1Click();
    void L2Click();
    void L3Click();
    void L4Click();
    void CommDenominatorClick();
    void AboutClick();

public:
    // Ends the worker threads this window started (at program end).
    void StopWorkers();
    // The device watcher has taken its first listing of the ports.
    bool DeviceWatcherReady() const { return m_watcherReady; }

    // Components, by their names.
    QAction* MenuItem(const QString& name) const;  // menu items and submenus
    QMenu* Menu(const QString& name) const;
    QToolButton* ConnectTool = nullptr;
    QToolButton* DisconnectTool = nullptr;
    QToolButton* StatusButton = nullptr;
    QLabel* Logo = nullptr;
    QLabel* StatusPanel = nullptr;  // the status bar's one panel
    QTimer* ProgrammTimer = nullptr;
    QTimer* FlashTimer = nullptr;

    QString StatusText() const;
    int StatusImageIndex() const { return m_statusImage; }
    void SetStatusImage(int index);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenu();
    void BuildToolBar();
    QAction* AddItem(QMenu* menu, const QString& name, const QString& caption, int picture = -1);
    QMenu* AddSubmenu(QMenu* parent, const QString& name, const QString& caption, int picture = -1);
    void ShowPage(const char* formName);
    bool ReadStartConfig();
    bool ReadTmpConfig();
    void LoadLogo(const std::string& name);
    void FormClose();

    std::map<QString, QAction*> m_items;
    std::map<QString, QMenu*> m_menus;
    void CheckLanguageItem(int k);
    QActionGroup* m_languageGroup = nullptr;
    QAction* m_checkedLanguage = nullptr;  // the Language item last checked for a record
    int m_statusImage = 18;
    std::map<int, QIcon> m_statusIcons;

    bool LastConnected = false;
    bool StatusFlashing = false;
    bool FlashPhase = false;

    std::unique_ptr<GetVal> m_pollingThread;
    std::unique_ptr<VComDeviceWatcher> m_deviceWatcher; // set by m_watcherStart, read after joining it
    std::thread m_watcherStart;
    std::atomic<bool> m_watcherReady{false};
};

// The tool bar and status pictures, by index (1 connect, 30 disconnect,
// 18 offline, 17 online, 16 the second blink picture).
QIcon ToolPicture(int index);
// The menu pictures, by index.
QIcon MenuPicture(int index);
// A picture file of the program (logo, icon, About picture), read by the
// one safe file reader and decoded by its contents; null when the file is
// missing, is no regular file or holds no picture.
QPixmap PictureFromFile(const std::string& path);
