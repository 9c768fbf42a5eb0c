/*
 * A parameter page form that shows the poll target's row store in a read-only table view, with a
 * popup menu to add and delete rows, pick the Value radix and pick the refresh period. A timer
 * compares the global Connected, ConnectionCount and RefreshPeriod with what it saw last. On a
 * connection it loads the object list for the connected device's vendor and product IDs. On a
 * disconnect it empties the rows, and it stops itself once caught up. Each change to the row store
 * is wrapped in SuspendPolling/ResumePolling, because the polling thread reaches the same rows
 * through PollTargets. Dialog-edit pages open the value editor on a double click; other pages hand
 * grid events to InlineEdit.
 */
#include "pages/ParameterPage.h"

#include <QActionGroup>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <new>
#include <utility>

#include "app/Globals.h"
#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "link/StateTimers.h"
#include "od/CODictionary.h"
#include "pages/AddRequest.h"
#include "pages/EditValWindow.h"
#include "pages/EdsDescription.h"
#include "pages/InlineEdit.h"
#include "pages/ObjectListFile.h"
#include "pages/PageModel.h"
#include "pages/ValueEntry.h"
#include "pages/ValueWrite.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "tools/DictionaryViewWindow.h"
#include "util/HexText.h"

namespace {

QString ToQString(std::string_view text)
{
    // The size is passed explicitly, so a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Header texts for row 0 of the row store, in column order; FormCreate writes them.
const char* const Headers[GridColumnCount] = {"\u2116", "Index", "Sub", "Name", "Access",
                                              "Type",   "Value", "Min", "Max"};
// Initial pixel widths in the same column order as Headers; the user can still resize columns.
const int ColumnWidths[GridColumnCount] = {33, 60, 36, 174, 47, 99, 90, 84, 82};

// The row's index and subindex as the grid's readers take them.
bool RowObject(const GridRow& cells, uint32_t& index, uint32_t& subIndex)
{
    // Both scans must succeed; if the index fails to scan, the subindex is not scanned at all.
    return ScanHexField(cells[ColIndex], 4, index) && ScanHexField(cells[ColSub], 2, subIndex);
}

} // namespace

// The descriptor is held by reference, so it must outlive the page.
ParameterPage::ParameterPage(const PageDescriptor& descriptor, QWidget* owner)
    : TForm(ToQString(descriptor.FormName), ToQString(descriptor.ClassName), owner), m_descriptor(descriptor)
{
    // The page code is copied into the target, so the polling thread reads it there and not from
    // the descriptor.
    m_target.PageCode = descriptor.PageCode;
    SetClientSize(descriptor.ClientWidth, descriptor.ClientHeight);
    CenterOverMainFormOnFirstShow();
    setWindowFlags(FormWindowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(DesignFont(11));

    // The model wraps the row store inside m_target. That is why the destructor deletes the view
    // and the model itself.
    m_model = new PageModel(m_target.Rows, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName("Grid");
    m_grid->setModel(m_model);
    QFont gridFont = DesignFont(11, true);
    m_grid->setFont(gridFont);
    m_grid->horizontalHeader()->setFont(gridFont);
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::Text, Qt::blue);
    palette.setColor(QPalette::ButtonText, Qt::blue);
    m_grid->setPalette(palette);
    m_grid->horizontalHeader()->setPalette(palette);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setHighlightSections(false);
    for (int column = 0; column < GridColumnCount; ++column)
        m_grid->setColumnWidth(column, ColumnWidths[column]);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view never edits by itself; editing goes through InlineEdit or the value editor.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    // Starts disabled; UpdateGridEnabled enables it only once a list is loaded and the editor does
    // not hold it.
    m_grid->setEnabled(false);
    // The grid fills the client area, whatever size the user gives the page.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popupMenu->popup(m_grid->viewport()->mapToGlobal(at)); });
    if (descriptor.Variant == PageVariant::DialogEdit) {
        // Anywhere on the grid, its header row and the space below the last
        // row included: a double click edits the current row.
        m_grid->viewport()->installEventFilter(this);
        m_grid->horizontalHeader()->viewport()->installEventFilter(this);
    } else {
        // Created only on inline-edit pages; the Grid* forwarders check it for null.
        m_inlineEdit = new InlineEdit(*this);
    }
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // A model row is one less than a grid row, because row 0 of the store holds the headers:
        // model row 0 is grid row 1.
        if (current.isValid())
            GridSelectCell(current.column(), current.row() + 1);
    });

    BuildPopupMenu();

    m_timer = new QTimer(this);
    m_timer->setObjectName("Timer");
    m_timer->setInterval(descriptor.TimerIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &ParameterPage::TimerTimer);
    // Started at once, so the first tick checks the connection state without waiting for a change.
    m_timer->start();
    StartOnStateChange(m_timer);

    // The polling thread calls this after writing values of the page.
    m_target.ValuesWritten = [model = m_model] { model->PostValueRefresh(); };
    // PageOrder counts from 1. The target is published last, once PageCode and ValuesWritten are
    // set.
    PollTargets[descriptor.PageOrder - 1] = &m_target;
}

ParameterPage::~ParameterPage()
{
    // Unregistered first, so the polling thread stops finding this target before its members are
    // destroyed.
    PollTargets[m_descriptor.PageOrder - 1] = nullptr;
    m_target.ValuesWritten = nullptr;
    // The view and the model use the row store, a member that is gone by
    // the time the base class deletes the children.
    delete m_grid;
    delete m_model;
}

void ParameterPage::BuildPopupMenu()
{
    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName("PopupMenu");
    // Names each action; the Add, Delete and TimeOut captions start empty, and LoadLanguage fills
    // them in.
    auto item = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    m_addItem = item(m_popupMenu, "AddPopupButton", QString());
    connect(m_addItem, &QAction::triggered, this, &ParameterPage::AddPopupButtonClick);
    m_deleteItem = item(m_popupMenu, "DeletePopupButton", QString());
    connect(m_deleteItem, &QAction::triggered, this, &ParameterPage::DeletePopupButtonClick);
    m_popupMenu->addSeparator()->setObjectName("N1");

    // The group makes HEX and DEC exclusive, so checking one unchecks the other.
    auto* radixGroup = new QActionGroup(this);
    m_hexItem = item(m_popupMenu, "HEX", "HEX");
    m_decItem = item(m_popupMenu, "DEC", "DEC");
    for (QAction* radix : {m_hexItem, m_decItem}) {
        radix->setCheckable(true);
        radixGroup->addAction(radix);
    }
    // DEC starts checked, to match the target's default radix of 10.
    m_decItem->setChecked(true);
    connect(m_hexItem, &QAction::triggered, this, &ParameterPage::HEXClick);
    connect(m_decItem, &QAction::triggered, this, &ParameterPage::DECClick);
    if (m_descriptor.HasN2Separator)
        m_popupMenu->addSeparator()->setObjectName("N2");

    m_timeOutMenu = m_popupMenu->addMenu(QString());
    m_timeOutMenu->setObjectName("TimeOut");
    // The submenu and its menu action both carry the name "TimeOut".
    m_timeOutMenu->menuAction()->setObjectName("TimeOut");
    auto* periodGroup = new QActionGroup(this);
    m_ms100Item = item(m_timeOutMenu, "ms100", "100ms");
    m_ms500Item = item(m_timeOutMenu, "ms500", "500ms");
    m_ms1000Item = item(m_timeOutMenu, "ms1000", "1000ms");
    for (QAction* period : {m_ms100Item, m_ms500Item, m_ms1000Item}) {
        period->setCheckable(true);
        periodGroup->addAction(period);
    }
    // 1000ms is only the initial check. m_lastRefreshPeriod starts at 0, so the first tick calls
    // CheckRefreshPeriodItem with the real period.
    m_ms1000Item->setChecked(true);
    connect(m_ms100Item, &QAction::triggered, this, &ParameterPage::ms100Click);
    connect(m_ms500Item, &QAction::triggered, this, &ParameterPage::ms500Click);
    connect(m_ms1000Item, &QAction::triggered, this, &ParameterPage::ms1000Click);
}

void ParameterPage::FormCreate()
{
    for (int column = 0; column < GridColumnCount; ++column)
        Rows().SetCell(column, 0, Headers[column]);
    LoadLanguage();
}

void ParameterPage::LoadLanguage()
{
    // Each entry pairs a name from the language file with the setter for its caption; the form
    // name's entry sets the window title.
    LoadWindowLanguage(
        std::string(m_descriptor.LanguageFile),
        {{std::string(m_descriptor.FormName), [this](const QString& caption) { setWindowTitle(caption); }},
         {"AddPopupButton", [this](const QString& caption) { m_addItem->setText(caption); }},
         {"DeletePopupButton", [this](const QString& caption) { m_deleteItem->setText(caption); }},
         {"TimeOut", [this](const QString& caption) { m_timeOutMenu->setTitle(caption); }}},
        MainWindow);
}

void ParameterPage::FormActivate()
{
    // This is what wakes a page whose load failed.
    m_timer->start();
    // Re-arms both the timer and the start on state change, which a failed load turned off.
    StartOnStateChange(m_timer);
}

void ParameterPage::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    // The polling thread reads this flag from the target and not from the widget; the state is
    // read after the base class has handled the event.
    m_target.Showing = IsShowing();
}

// A minimised page is still polled, so its values and its refreshed mark
// stay live; only a hidden page is not.
void ParameterPage::hideEvent(QHideEvent* event)
{
    TForm::hideEvent(event);
    m_target.Showing = IsShowing();
}

void ParameterPage::mouseReleaseEvent(QMouseEvent* event)
{
    TForm::mouseReleaseEvent(event);
    // Reads the flag and resets it, so it covers just this one release.
    const bool endsDoubleClick = std::exchange(m_releaseEndsDoubleClick, false);
    // Only a plain left click on a dialog-edit page counts as a click on the page.
    if (m_descriptor.Variant == PageVariant::DialogEdit && event->button() == Qt::LeftButton && !endsDoubleClick)
        FormClick();
}

void ParameterPage::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click: the first one was the click.
    m_releaseEndsDoubleClick = true;
    TForm::mouseDoubleClickEvent(event);
}

bool ParameterPage::eventFilter(QObject* watched, QEvent* event)
{
    // A disabled grid (the value editor holds it) passes its clicks on to
    // the page, where they are clicks on the page, double clicks included.
    const bool onGrid = watched == m_grid->viewport() || watched == m_grid->horizontalHeader()->viewport();
    const QEvent::Type type = event->type();
    // The button is read only for a double click or a release, the two types whose events are
    // mouse events here.
    const bool left = (type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease) &&
                      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (onGrid && left && type == QEvent::MouseButtonDblClick && m_grid->isEnabled()) {
        GridDblClick();
        // The editor takes the grid as it opens, which may be before the
        // button of this double click comes up: that release then passes
        // on to the page, and is no click on it.
        m_releaseEndsDoubleClick = true;
    } else if (onGrid && left && m_grid->isEnabled()) {
        // The grid takes this release itself: the page never sees it.
        m_releaseEndsDoubleClick = false;
    }
    // Every event still goes to the base class, so the grid handles its own clicks as usual.
    return TForm::eventFilter(watched, event);
}

void ParameterPage::SetGridHeld(bool held)
{
    m_gridHeld = held;
    UpdateGridEnabled();
}

void ParameterPage::UpdateGridEnabled()
{
    // Example: a Loaded page with the grid held is disabled, and an Idle or Failed page is always
    // disabled.
    m_grid->setEnabled(m_state == PageState::Loaded && !m_gridHeld);
}

void ParameterPage::TimerTimer()
{
    const bool connected = Connected;
    // The globals are read once, so this tick works from one consistent snapshot.
    const unsigned connectionCount = ConnectionCount;
    // A disconnect and a connect between two ticks is a new connection too:
    // the rows of the old drive go, the list is loaded for the new one.
    const bool newConnection = connected && m_lastConnected && connectionCount != m_lastConnectionCount;
    // Example: last seen connected with count 3 and now connected with count 4 gives a new
    // connection. Going from disconnected to connected passes only through the first test.
    if (connected != m_lastConnected || newConnection) {
        // Set before loading: a tick during a message box of the load finds nothing to do.
        m_lastConnected = connected;
        m_lastConnectionCount = connectionCount;
        if (connected) {
            if (newConnection) {
                SuspendPolling();
                ClearRows();
                ResumePolling();
                // Forgetting the path forces a reload even when the new drive has the same vendor
                // and product IDs, which would give the same path.
                m_objectListPath.clear();
            }
            const std::string path =
                AppPath("dictionary/" + UpperHex(ConnectedDevice.VendorId, 4) + UpperHex(ConnectedDevice.ProductId, 4) +
                        "/" + std::string(m_descriptor.ObjectListName) + ".ol");
            // The same path means that list is already loaded, so nothing more is done.
            if (path != m_objectListPath) {
                m_objectListPath = path;
                if (LoadObjectList(path)) {
                    m_state = PageState::Loaded;
                    UpdateGridEnabled();
                } else {
                    // The page stays still until it is activated again: later
                    // connections do not show the load's boxes once more.
                    m_timer->stop();
                    StopStartingOnStateChange(m_timer);
                    m_state = PageState::Failed;
                    UpdateGridEnabled();
                    // The rows are emptied under the polling pause, as with any other change to
                    // the store.
                    SuspendPolling();
                    ClearRows();
                    ResumePolling();
                    ShowMessageBox(this, "Updating window disabled.", "Warning", MessageIcon::Error);
                }
            }
        } else {
            // Disconnected: the rows go and the page is Idle. The path is forgotten, so the next
            // connection always loads.
            SuspendPolling();
            ClearRows();
            ResumePolling();
            m_state = PageState::Idle;
            UpdateGridEnabled();
            m_objectListPath.clear();
        }
    }
    const int period = RefreshPeriod;
    if (period != m_lastRefreshPeriod) {
        m_lastRefreshPeriod = period;
        // Keeps the menu check in step when another page or a menu click has changed the global
        // period.
        CheckRefreshPeriodItem(period);
    }
    // Caught up: the next change starts the timer again.
    if (Connected == m_lastConnected && (!m_lastConnected || ConnectionCount == m_lastConnectionCount) &&
        RefreshPeriod == m_lastRefreshPeriod)
        m_timer->stop();
}

void ParameterPage::CheckRefreshPeriodItem(int period)
{
    // Periods other than these three leave the checks as they are.
    if (period == 100)
        m_ms100Item->setChecked(true);
    else if (period == 500)
        m_ms500Item->setChecked(true);
    else if (period == 1000)
        m_ms1000Item->setChecked(true);
}

void ParameterPage::AddPopupButtonClick()
{
    // Raises this page's AddRequest flag, whose slot is PageOrder - 1, before showing the
    // dictionary browser.
    AddRequest[m_descriptor.PageOrder - 1] = true;
    if (WindowDictionaryView)
        WindowDictionaryView->ShowForm();
}

void ParameterPage::AddObjectRow(const std::string& indexText, const std::string& subText, const TextLines& lines)
{
    SuspendPolling();
    PageRows& rows = Rows();
    // A blank number cell in row 1 marks the store's blank first row, which is filled in place
    // instead of adding a row.
    if (!rows.Cell(ColNumber, 1).empty())
        rows.SetRowCount(rows.RowCount() + 1);
    const int row = rows.RowCount() - 1;
    GridRow cells;
    // Renumbering follows anyway, so the whole column stays numbered 1, 2, 3 and so on.
    cells[ColNumber] = std::to_string(row);
    cells[ColIndex] = indexText;
    cells[ColSub] = subText;
    FillDescriptionCells(cells, lines);
    rows.SetRow(row, cells);
    RenumberRows();
    ResumePolling();
}

void ParameterPage::DeletePopupButtonClick()
{
    SuspendPolling();
    const int row = CurrentRow();
    // Removes the grid row that is current, or row 1 when no row is current.
    Rows().RemoveRow(row);
    RenumberRows();
    ResumePolling();
    // Keeps the selection inside the rows. Example: deleting row 5 of 5 leaves RowCount 5, so row
    // 4 becomes current.
    SetCurrentRow(std::min(row, Rows().RowCount() - 1));
}

void ParameterPage::RenumberRows()
{
    PageRows& rows = Rows();
    const int count = rows.RowCount();
    // A lone blank row stays unnumbered, so AddObjectRow still sees it as blank and fills it.
    if (count == 2 && rows.Cell(ColNumber, 1).empty())
        return;
    for (int row = 1; row < count; ++row)
        rows.SetCell(ColNumber, row, std::to_string(row));
}

void ParameterPage::ClearRows()
{
    Rows().Clear();
}

void ParameterPage::HEXClick()
{
    // The old radix is stamped onto the existing value cells before the switch. GridDblClick can
    // then read each cell in the radix it was written in.
    Rows().StampValueRadix(m_target.Radix);
    m_target.Radix = 16;
    m_hexItem->setChecked(true);
}

void ParameterPage::DECClick()
{
    Rows().StampValueRadix(m_target.Radix);
    m_target.Radix = 10;
    m_decItem->setChecked(true);
}

void ParameterPage::ms100Click()
{
    m_ms100Item->setChecked(true);
    // Sets the global period shared by every page; TimerTimer re-syncs the menu checks of the
    // others.
    RefreshPeriod = 100;
}

void ParameterPage::ms500Click()
{
    m_ms500Item->setChecked(true);
    RefreshPeriod = 500;
}

void ParameterPage::ms1000Click()
{
    m_ms1000Item->setChecked(true);
    RefreshPeriod = 1000;
}

bool ParameterPage::LoadObjectList(const std::string& objectListPath)
{
    std::vector<GridRow> filled;
    // Each failure shows its own message box and returns false, leaving the rows as they were.
    switch (LoadObjectListRows(objectListPath, filled)) {
    case ObjectListStatus::Read:
        break;
    case ObjectListStatus::ListUnreadable:
        ShowMessageBox(this, ToQString(m_descriptor.LoadErrorText), "Error", MessageIcon::Error);
        return false;
    case ObjectListStatus::EdsUnreadable:
        ShowMessageBox(this, "Can not found EDS-file. Try again.", "Error", MessageIcon::Error);
        return false;
    case ObjectListStatus::NoMemory:
        ShowMessageBox(this, "Memory allocation error.", "Error", MessageIcon::Error);
        return false;
    }

    // Emptied first, so nothing of an earlier load or an added row survives.
    SuspendPolling();
    PageRows& rows = Rows();
    rows.Clear();
    if (!filled.empty()) {
        // One row more than the list, because row 0 is the header row; list entry k goes into grid
        // row k + 1.
        rows.SetRowCount(static_cast<int>(filled.size()) + 1);
        for (size_t k = 0; k < filled.size(); ++k)
            rows.SetRow(static_cast<int>(k) + 1, filled[k]);
    }
    ResumePolling();
    return true;
}

void ParameterPage::GridSelectCell(int column, int row)
{
    if (m_inlineEdit)
        m_inlineEdit->GridSelectCell(column, row);
}

void ParameterPage::GridSetEditText(int column, int row, const QString& text)
{
    if (m_inlineEdit)
        m_inlineEdit->GridSetEditText(column, row, text);
}

void ParameterPage::GridKeyPress(QChar key)
{
    if (m_inlineEdit)
        m_inlineEdit->GridKeyPress(key);
}

int ParameterPage::CurrentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    // Model rows are 0-based, and grid rows start at 1 below the header.
    return current.isValid() ? current.row() + 1 : 1;
}

void ParameterPage::SetCurrentRow(int row)
{
    // Accepts grid rows from 1 to the model's row count; any other row leaves the selection alone.
    if (row >= 1 && row - 1 < m_model->rowCount())
        m_grid->setCurrentIndex(m_model->index(row - 1, 0));
}

void ParameterPage::GridDblClick()
{
    // Only a dialog-edit page with a value editor opens one.
    if (m_descriptor.Variant != PageVariant::DialogEdit || !WindowEditVal)
        return;
    const int row = CurrentRow();
    const GridRow cells = Rows().Row(row);
    // A cell that failed to read is not edited.
    if (cells[ColValue] == "#ERROR")
        return;
    // The empty row of an empty page, or a row without a readable index and
    // subindex, names no object: no editor.
    uint32_t index = 0, subIndex = 0;
    if (cells[ColNumber].empty() || !RowObject(cells, index, subIndex))
        return;

    // Starts from the editor's current info and overwrites the fields for this object.
    TObjectEditInfo info = WindowEditVal->ObjectEditInfo;
    info.PageCode = static_cast<uint32_t>(m_descriptor.PageCode);
    info.Index = index;
    info.SubIndex = subIndex;
    info.PageRadix = static_cast<uint8_t>(Radix());
    info.Writable = IsWritableAccess(cells[ColAccess]) ? 1 : 0;
    info.ValueClass = ClassOfType(cells[ColType]);
    // If the type text names no width, BitWidth keeps the value it had in the copied info.
    BitWidthOfType(cells[ColType], info.BitWidth);

    // The cell may still hold the text of the radix before a HEX/DEC switch:
    // read it in its own radix and show it in the page's.
    const int cellRadix = Rows().ValueRadix(row) != 0 ? Rows().ValueRadix(row) : info.PageRadix;
    std::string text = cells[ColValue];
    if (info.ValueClass != TValueClass::Textual) {
        info.NumericValue = static_cast<int64_t>(CellTextToNumber(text, cellRadix));
        // An empty cell stays empty and is not turned into a zero.
        if (cellRadix != info.PageRadix && !text.empty())
            text = NumberToText(info.NumericValue, info.ValueClass, info.PageRadix);
    }
    const QString caption = "Index: " + ToQString(cells[ColIndex]) + " SubIndex: " + ToQString(cells[ColSub]) + " @ " +
                            ToQString(cells[ColName]);
    // The editor opens 15 pixels below the mouse cursor.
    WindowEditVal->OpenFor(info, caption, ToQString(text), QCursor::pos() + QPoint(0, 15));
}

void ParameterPage::FormClick()
{
    // A click reaches here when the grid is disabled, either because the editor holds it or
    // because nothing is loaded. The beep and the flash point the user to the editor.
    if (m_grid->isEnabled())
        return;
    SystemBeep();
    if (WindowEditVal)
        FlashWindow(WindowEditVal, 5, 100);
}

RowWriteResult ParameterPage::WriteValue()
{
    if (!WindowEditVal)
        return RowWriteResult::Failed;
    const TObjectEditInfo& info = WindowEditVal->ObjectEditInfo;
    GridRow cells;
    // The row is found by the editor's index and subindex, not by the current row, so a row that
    // is gone or failed to read is refused.
    if (Rows().FindObject(info.Index, info.SubIndex, cells) < 0 || cells[ColValue] == "#ERROR") {
        ShowMessageBox(this, "Access denied.", "Warning", MessageIcon::Error);
        return RowWriteResult::Failed;
    }
    // The write is wrapped in a polling pause, like every other change to the row store.
    SuspendPolling();
    const RowWriteResult result = WriteRowValue(cells, info.ValueText, info.ViewRadix);
    ResumePolling();
    return result;
}
