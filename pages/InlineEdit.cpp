#include "pages/InlineEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include "link/Polling.h"
#include "pages/PageModel.h"
#include "pages/ParameterPage.h"
#include "pages/ValueEntry.h"
#include "pages/ValueWrite.h"

namespace {

constexpr QChar EnterKey(13);
constexpr const char* InlineEditorProperty = "inlineEditor";

bool IsEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

InlineEdit::InlineEdit(ParameterPage& page) : QStyledItemDelegate(&page), m_page(page)
{
    QTableView* grid = page.Grid();
    grid->setItemDelegateForColumn(ColValue, this);
    grid->installEventFilter(this);
    page.Model()->SetValueEditable([this](int row) { return IsWritableValueCell(ColValue, row); });
    // New rows (a load, a disconnect, an added row) end any edit of the old
    // ones. The open editor is closed first, as the view closes its own, so
    // that it goes and the grid has the focus back.
    connect(page.Model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (m_editor)
            emit closeEditor(m_editor, QAbstractItemDelegate::NoHint);
    });
    connect(page.Model(), &QAbstractItemModel::modelReset, this, [this] {
        SetCellEditing(false);
        m_page.Target().SkipRow = -1;
    });
    SetCellEditing(false);
}

bool InlineEdit::IsWritableValueCell(int column, int row) const
{
    return column == ColValue && IsWritableAccess(m_page.Rows().Cell(ColAccess, row));
}

void InlineEdit::SetCellEditing(bool cellEditing)
{
    m_cellEditing = cellEditing;
    QTableView* grid = m_page.Grid();
    grid->setSelectionBehavior(cellEditing ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    // No editing on a single click: its delayed start would swallow the
    // first keys typed right after the click.
    grid->setEditTriggers(cellEditing ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::DoubleClicked
                                      : QAbstractItemView::NoEditTriggers);
    const QModelIndex current = grid->currentIndex();
    if (current.isValid())
        grid->selectionModel()->select(current, cellEditing ? QItemSelectionModel::ClearAndSelect
                                                            : QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
}

void InlineEdit::GridSelectCell(int column, int row)
{
    if (IsWritableValueCell(column, row)) {
        SetCellEditing(true);
        return;
    }
    SetCellEditing(false);
    m_page.Target().SkipRow = -1;
}

void InlineEdit::GridSetEditText(int, int row, const QString&)
{
    if (m_page.Target().SkipRow == row)
        return;
    m_page.Target().SkipRow = row;
    // The first change of the row: its cell still holds the last value
    // polled, which Escape shows again. Taken after SkipRow is set, so no
    // later read of the drive lands in the cell.
    m_polledText = m_page.Rows().Cell(ColValue, row);
}

void InlineEdit::GridKeyPress(QChar key)
{
    if (key != EnterKey)
        return;
    SuspendPolling();
    const int row = m_page.CurrentRow();
    const GridRow cells = m_page.Rows().Row(row);
    // A cell not re-read since a HEX/DEC switch still holds a text of the
    // radix it was written in.
    const int cellRadix = m_page.Rows().ValueRadix(row);
    WriteRowValue(cells, cells[ColValue], cellRadix != 0 ? cellRadix : m_page.Radix());

    QTableView* grid = m_page.Grid();
    const QModelIndex first = m_page.Model()->index(row - 1, ColNumber);
    if (first.isValid() && first != grid->currentIndex())
        grid->setCurrentIndex(first); // selects through GridSelectCell
    else
        SetCellEditing(false);
    m_page.Target().SkipRow = -1;
    ResumePolling();
}

QWidget* InlineEdit::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    m_editor = editor;
    editor->setProperty(InlineEditorProperty, true);
    const int row = index.row() + 1;
    // Every keystroke goes into the cell at once, so the row keeps the
    // typed text whatever closes the editor. The row is kept from the
    // polling thread before its text changes: the thread takes SkipRow
    // after its snapshot of the rows, so whatever it read then for the row
    // never lands over a keystroke.
    connect(editor, &QLineEdit::textEdited, this, [this, row](const QString& text) {
        m_page.GridSetEditText(ColValue, row, text);
        m_page.Rows().SetCell(ColValue, row, text.toStdString());
    });
    return editor;
}

void InlineEdit::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    // The view refreshes an open editor when its cell is repainted: never
    // over what the user has typed.
    if (!line || line->isModified())
        return;
    line->setText(index.data(Qt::DisplayRole).toString());
}

void InlineEdit::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const
{
    // The cell already holds every keystroke (createEditor).
}

bool InlineEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_page.Grid()) {
        // The grid's own key handling goes on: Enter means nothing to it.
        if (IsEnter(event))
            GridKeyPress(EnterKey);
        return false;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        watched->property(InlineEditorProperty).isValid()) {
        // Escape drops what was typed: the row shows its last polled value
        // and is polled again, so a value the drive changed meanwhile shows.
        const QModelIndex current = m_page.Grid()->currentIndex();
        const int row = current.row() + 1;
        if (current.column() == ColValue && m_page.Target().SkipRow == row) {
            m_page.Rows().SetCell(ColValue, row, m_polledText);
            m_page.Target().SkipRow = -1;
        }
    }
    if (!IsEnter(event))
        return QStyledItemDelegate::eventFilter(watched, event);
    // Enter in the cell's editor: the editor closes first (its text is in
    // the cell already), then the write.
    if (auto* editor = qobject_cast<QWidget*>(watched)) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    GridKeyPress(EnterKey);
    return true;
}
