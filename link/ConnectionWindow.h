// The device list: the drives the device monitor found, and the double
// click that connects the link to one of them or offers to disconnect.
#pragma once

#include <memory>

#include "link/DeviceMonitorThread.h"
#include "platform/Form.h"

class QTableWidget;

class TWindowDevList : public TForm {
    Q_OBJECT
public:
    explicit TWindowDevList(QWidget* owner = nullptr);
    ~TWindowDevList() override;  // stops the device monitor

    void FormCreate() override;
    void LoadLanguage() override;

    void DeviceGridDblClick();
    // One scan result of the device monitor, applied in one step (GUI thread).
    void ApplyScanResult(const ScanResult& result);

    QTableWidget* DeviceGrid = nullptr;

    // The grid as the form numbers it: row 0 is the header row.
    int GridRowCount() const;
    QString GridCell(int column, int row) const;
    int GridRow() const;  // the selected row, at least 1
    int AppliedScanCount() const { return m_appliedScans; }

    // The monitor's probe time-out; tests shorten it before
    // the window is created.
    static DeviceMonitorTiming MonitorTiming;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetGridCell(int column, int row, const QString& text);

    std::unique_ptr<DeviceMonitorThread> m_monitor;
    int m_appliedScans = 0;
};
