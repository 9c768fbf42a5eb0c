/*
 * Browses the connected drive's EDS file: DictionaryContentsModel keeps only each object's index
 * and subindex and formats the grid cells on request. A 100 ms timer compares the connection flag
 * and counter with the values last seen, then loads the file named after the drive's vendor and
 * product IDs or clears the list. A click rereads the file and shows the current row's sections in
 * the memo. A double-click does the same, hands the object to each page whose AddRequest mark is
 * raised, and hides the window. Closing the window lowers every mark.
 */
#include "tools/DictionaryViewWindow.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <new>
#include <vector>

#include "app/Globals.h"
#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"
#include "link/LinkState.h"
#include "link/StateTimers.h"
#include "od/CODictionary.h"
#include "od/EdsSections.h"
#include "pages/AddRequest.h"
#include "pages/EdsDescription.h"
#include "pages/ParameterPage.h"
#include "pages/ValueEntry.h"
#include "platform/MessageBox.h"

// The listed objects, formatted only when the view asks for a cell, so that
// a file of thousands of objects lists without one item per cell.
class DictionaryContentsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // beginResetModel and endResetModel make the view refetch every row, so a list of any length
    // replaces the old one in one step.
    void SetObjects(std::vector<ObjectAddress> objects)
    {
        beginResetModel();
        m_objects = std::move(objects);
        endResetModel();
    }
    const std::vector<ObjectAddress>& Objects() const { return m_objects; }

    // Grid row r + 1 is model row r; an empty list still shows one blank row.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : std::max<int>(1, static_cast<int>(m_objects.size()));
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }

    // A row outside the list yields empty text, which covers the blank row of an empty list and
    // the -1 that CurrentObject passes without a current index. For example, model row 4 holding
    // index 0x1018, subindex 2 gives "5", "1018" and "02".
    std::string Text(int column, int modelRow) const
    {
        if (modelRow < 0 || static_cast<size_t>(modelRow) >= m_objects.size())
            return {};
        const ObjectAddress& object = m_objects[static_cast<size_t>(modelRow)];
        char text[16];
        if (column == 0)
            std::snprintf(text, sizeof text, "%d", modelRow + 1);
        else if (column == 1)
            std::snprintf(text, sizeof text, "%04X", object.Index);
        else if (column == 2)
            std::snprintf(text, sizeof text, "%02X", object.SubIndex);
        else
            return {};
        return text;
    }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        return QString::fromLatin1(Text(index.column(), index.row()));
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // Titles exist only for sections 0 to 2; any other section gets an empty QVariant.
        static const QString headers[] = {QString(QChar(0x2116)), "Index", "Sub"};
        return section >= 0 && section < 3 ? headers[section] : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Cells can be selected and clicked but never edited.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    std::vector<ObjectAddress> m_objects;
};

namespace {

// Every error in this window goes to a modal box over the main window with the same title and
// icon.
void ShowError(const char* text)
{
    ShowMessageBox(MainWindow, text, "Error", MessageIcon::Error);
}

}  // namespace

TWindowDictionaryView::TWindowDictionaryView(QWidget* owner)
    : TForm("WindowDictionaryView", "TWindowDictionaryView", owner)
{
    SetFixedBorder(551, 343);
    CenterOverMainFormOnFirstShow();

    const QFont listFont = DesignFont(11, true);
    QPalette blueText = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        blueText.setColor(group, QPalette::Text, QColor(0x00, 0x00, 0xFF));

    m_model = new DictionaryContentsModel(this);
    ContentsGrid = new QTableView(this);
    ContentsGrid->setObjectName("ContentsGrid");
    ContentsGrid->setModel(m_model);
    ContentsGrid->setGeometry(8, 8, 209, 329);
    ContentsGrid->setFont(listFont);
    ContentsGrid->setPalette(blueText);
    ContentsGrid->verticalHeader()->hide();
    ContentsGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height follows the list font plus a 6-pixel margin, and the Fixed mode keeps it
    // there.
    ContentsGrid->verticalHeader()->setDefaultSectionSize(QFontMetrics(listFont).height() + 6);
    ContentsGrid->horizontalHeader()->setHighlightSections(false);
    ContentsGrid->setColumnWidth(0, 44);
    ContentsGrid->setColumnWidth(1, 85);
    ContentsGrid->setColumnWidth(2, 52);
    ContentsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ContentsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ContentsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ContentsGrid->setEnabled(false);  // a connection enables it
    connect(ContentsGrid, &QTableView::clicked, this, [this] { ContentsGridClick(); });
    connect(ContentsGrid, &QTableView::doubleClicked, this, [this] { ContentsGridDblClick(); });
    // Moving from row to row with the keys describes each row as a click
    // does (not the first current row that taking the focus sets).
    connect(ContentsGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex& previous) {
                // An invalid previous index marks the current row that taking the focus sets. A
                // held mouse button means the clicked signal will describe the row, so describing
                // it here too would read the file twice.
                if (previous.isValid() && QApplication::mouseButtons() == Qt::NoButton && ContentsGrid->hasFocus())
                    ContentsGridClick();
            });

    DiscriptionMemo = new QPlainTextEdit("Object Descriptor", this);
    DiscriptionMemo->setObjectName("DiscriptionMemo");
    DiscriptionMemo->setGeometry(223, 8, 319, 329);
    DiscriptionMemo->setFont(listFont);
    // Never enabled, yet legible: the disabled colours are those of the text.
    QPalette memoPalette = blueText;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        memoPalette.setColor(group, QPalette::Base, palette().color(QPalette::Active, QPalette::Button));
    DiscriptionMemo->setPalette(memoPalette);
    DiscriptionMemo->setReadOnly(true);
    DiscriptionMemo->setEnabled(false);
    DiscriptionMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    ODTimer = new QTimer(this);
    ODTimer->setObjectName("ODTimer");
    ODTimer->setInterval(100);
    connect(ODTimer, &QTimer::timeout, this, &TWindowDictionaryView::ODTimerTimer);
    // Started at construction, so the first tick aligns the list with whatever connection state
    // already exists.
    ODTimer->start();
    StartOnStateChange(ODTimer);
}

void TWindowDictionaryView::FormCreate() { LoadLanguage(); }

void TWindowDictionaryView::LoadLanguage()
{
    LoadWindowLanguage("settings/ODcontentsConfig.cfg",
                       {{"WindowDictionaryView", [this](const QString& caption) { setWindowTitle(caption); }}},
                       MainWindow);
}

void TWindowDictionaryView::ODTimerTimer()
{
    // Both globals are read once so the comparisons below and the values stored for the next tick
    // agree.
    const bool connected = Connected;
    const unsigned connectionCount = ConnectionCount;
    // A disconnect and a connect between two ticks is a new connection too.
    const bool newConnection = connected && m_lastConnected && connectionCount != m_lastConnectionCount;
    if (connected == m_lastConnected && !newConnection) {
        ODTimer->stop();  // caught up: the next change starts it
        return;
    }
    // Set before acting: a tick during a message box of the load finds nothing to do.
    m_lastConnected = connected;
    m_lastConnectionCount = connectionCount;
    if (connected) {
        if (newConnection)
            ClearContents();
        // The file name is the vendor ID and then the product ID in upper-case hex, four digits
        // each, plus ".eds".
        LoadContents(UpperHex(ConnectedDevice.VendorId, 4) + UpperHex(ConnectedDevice.ProductId, 4) + ".eds");
        ContentsGrid->setEnabled(true);
    } else {
        ClearContents();
        ContentsGrid->setEnabled(false);
    }
}

bool TWindowDictionaryView::ReadContentsFile(std::string& text)
{
    const std::string path = AppPath("dictionary/" + ContentsFileName);
    std::error_code error;
    // An empty name, a directory or a failed load all give the same message. The error_code
    // overload keeps is_directory from throwing.
    if (ContentsFileName.empty() || std::filesystem::is_directory(path, error) || !LoadTextFile(path, text)) {
        ShowError("Can not found EDS-file. Try again.");
        return false;
    }
    return true;
}

void TWindowDictionaryView::LoadContents(const std::string& fileName)
{
    // The name is stored before the read, so clicks reread the same file even when this load
    // fails.
    ContentsFileName = fileName;
    try {
        std::string text;
        if (!ReadContentsFile(text))
            return;
        // The objects are listed in full before SetObjects runs, so a bad_alloc while listing
        // leaves the previous list in the grid.
        m_model->SetObjects(ListObjectSections(SplitLineViews(text)));
    } catch (const std::bad_alloc&) {
        ShowError("Memory allocation error.");
    }
}

void TWindowDictionaryView::ClearContents()
{
    DiscriptionMemo->clear();
    m_model->SetObjects({});
}

bool TWindowDictionaryView::CurrentObject(std::string& indexText, std::string& subText) const
{
    // -1 without a current index; Text returns empty for it, so the result is false.
    const int modelRow = ContentsGrid->currentIndex().isValid() ? ContentsGrid->currentIndex().row() : -1;
    indexText = m_model->Text(1, modelRow);
    subText = m_model->Text(2, modelRow);
    return !indexText.empty();
}

void TWindowDictionaryView::ShowDescription(const TextLines& lines)
{
    QStringList memo;
    memo.reserve(static_cast<int>(lines.size()));
    for (const std::string& line : lines)
        memo << QString::fromStdString(line);
    DiscriptionMemo->setPlainText(memo.join('\n'));
}

bool TWindowDictionaryView::DescribeObject(const std::string& indexText, const std::string& subText,
                                           TextLines& description)
{
    // Cleared first, so a failed read hands back an empty description.
    description.clear();
    std::string text;
    if (!ReadContentsFile(text))
        return false;
    if (!indexText.empty())  // a blank row describes nothing
        ExtractEdsObject(HexToUInt64(indexText.c_str()) & 0xFFFF, HexToUInt64(subText.c_str()) & 0xFF,
                         SplitLines(text), description);
    return true;
}

void TWindowDictionaryView::ContentsGridClick()
{
    // Cleared first, so a failed read or an exception leaves the memo empty rather than showing
    // the previous object.
    DiscriptionMemo->clear();
    try {
        std::string indexText, subText;
        // The result is ignored: a blank row gives empty texts, DescribeObject extracts nothing
        // and the memo stays empty.
        CurrentObject(indexText, subText);
        TextLines description;
        if (DescribeObject(indexText, subText, description))
            ShowDescription(description);
    } catch (const std::bad_alloc&) {
        ShowError("Memory allocation error.");
    }
}

void TWindowDictionaryView::ContentsGridDblClick()
{
    std::string indexText, subText;
    if (!CurrentObject(indexText, subText))
        return;  // nothing listed: no page gets a blank row
    // The loop only checks whether any page has raised a request; with none raised, the
    // double-click does nothing.
    bool asked = false;
    for (bool mark : AddRequest)
        asked = asked || mark;
    if (!asked)
        return;

    // The object double-clicked, described from the file as it is now; while
    // the file cannot be read the requests wait for another pick.
    TextLines description;
    try {
        if (!DescribeObject(indexText, subText, description))
            return;
    } catch (const std::bad_alloc&) {
        ShowError("Memory allocation error.");
        return;
    }
    ShowDescription(description);

    // Page order n maps to AddRequest[n - 1]. A request is lowered even when PageAtOrder finds no
    // page for it.
    for (int order = 1; order <= PageCount; ++order) {
        if (!AddRequest[order - 1])
            continue;
        // Lowered first: a page that asks again meanwhile waits for the next pick.
        AddRequest[order - 1] = false;
        if (ParameterPage* page = PageAtOrder(order))
            page->AddObjectRow(indexText, subText, description);
    }
    // Hidden only after a description was read and the requests were served; the early returns
    // leave the window open.
    hide();
}

// Model rows plus the header row, so an empty list still gives 2.
int TWindowDictionaryView::RowCount() const { return m_model->rowCount() + 1; }

// Grid row 1 is model row 0; the header row maps to -1 and yields empty text.
std::string TWindowDictionaryView::Cell(int column, int row) const { return m_model->Text(column, row - 1); }

void TWindowDictionaryView::FormClose()
{
    // Lowering every mark stops a later double-click from serving pages that asked before the
    // window closed.
    for (bool& mark : AddRequest)
        mark = false;
}
