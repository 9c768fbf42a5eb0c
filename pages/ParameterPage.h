// The parameter page template: a grid of object dictionary entries of the
// connected drive, loaded from the page's object list and the drive type's
// EDS file when a drive is seen connected, emptied when it is seen gone.
// The polling thread fills the Value column through the page's row store;
// a dialog-edit page edits a value in the value editor.
#pragma once

#include <string>

#include "pages/PageTable.h"
#include "pages/PollTarget.h"
#include "pages/ValueWrite.h"
#include "platform/Form.h"
#include "util/TextLines.h"

class QAction;
class QMenu;
class QTableView;
class QTimer;
class PageModel;
class InlineEdit;

enum class PageState { Idle, Loaded, Failed };

class ParameterPage : public TForm {
    Q_OBJECT
public:
    explicit ParameterPage(const PageDescriptor& descriptor, QWidget* owner = nullptr);
    ~ParameterPage() override;
    void FormCreate() override;
    void LoadLanguage() override;

    const PageDescriptor& Descriptor() const { return m_descriptor; }
    PollTarget& Target() { return m_target; }
    PageRows& Rows() { return m_target.Rows; }
    int Radix() const { return m_target.Radix; }

    QTableView* Grid() const { return m_grid; }
    PageModel* Model() const { return m_model; }
    QMenu* PopupMenu() const { return m_popupMenu; }
    QTimer* Timer() const { return m_timer; }
    PageState State() const { return m_state; }
    const std::string& ObjectListPath() const { return m_objectListPath; }

    // The value editor holds the grid disabled while it edits an entry of
    // this page; the grid is enabled only on a loaded page not so held.
    void SetGridHeld(bool held);
    bool GridHeld() const { return m_gridHeld; }

    void TimerTimer();
    void AddPopupButtonClick();
    void DeletePopupButtonClick();
    void HEXClick();
    void DECClick();
    void ms100Click();
    void ms500Click();
    void ms1000Click();

    // Appends one row for the object; called by the dictionary browser.
    void AddObjectRow(const std::string& indexText, const std::string& subText, const TextLines& lines);
    void RenumberRows();
    void ClearRows();
    bool LoadObjectList(const std::string& objectListPath);

    // Grid handlers of the inline-edit variant (InlineEdit); nothing on a
    // dialog-edit page. `row` is a grid row (1 for the first object row).
    void GridSelectCell(int column, int row);
    void GridSetEditText(int column, int row, const QString& text);
    void GridKeyPress(QChar key);

    // Dialog-edit pages only.
    void GridDblClick();
    void FormClick();
    // Writes the value editor's request to the drive.
    RowWriteResult WriteValue();

    // The grid row of the grid's current row (1 when none is current).
    int CurrentRow() const;

protected:
    void FormActivate() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPopupMenu();
    void UpdateGridEnabled();
    void SetCurrentRow(int row);
    void CheckRefreshPeriodItem(int period);

    const PageDescriptor& m_descriptor;
    PollTarget m_target;

    QTableView* m_grid = nullptr;
    PageModel* m_model = nullptr;
    QTimer* m_timer = nullptr;
    QMenu* m_popupMenu = nullptr;
    QMenu* m_timeOutMenu = nullptr;
    QAction* m_addItem = nullptr;
    QAction* m_deleteItem = nullptr;
    QAction* m_hexItem = nullptr;
    QAction* m_decItem = nullptr;
    QAction* m_ms100Item = nullptr;
    QAction* m_ms500Item = nullptr;
    QAction* m_ms1000Item = nullptr;

    PageState m_state = PageState::Idle;
    bool m_gridHeld = false;
    bool m_releaseEndsDoubleClick = false;
    std::string m_objectListPath;
    bool m_lastConnected = false;
    unsigned m_lastConnectionCount = 0;
    int m_lastRefreshPeriod = 0;
    InlineEdit* m_inlineEdit = nullptr; // the inline-edit variant's grid editing; null on a dialog-edit page
};
