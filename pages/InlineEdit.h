// The inline-edit variant of the parameter page: the Value cell of a
// writable row is edited in the grid itself, and Enter writes the current
// row's value to the drive. The grid is either in row selection (whole rows
// selected, nothing editable) or in cell editing (single cells selected,
// the current writable Value cell editable); selecting a cell switches.
// While a Value cell is being typed in, the page's SkipRow keeps the
// polling thread off that row.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <string>

class ParameterPage;

class InlineEdit : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Becomes the grid's delegate and key filter; lives as long as the page.
    explicit InlineEdit(ParameterPage& page);

    // The cell (column, grid row) has become the grid's current cell.
    void GridSelectCell(int column, int row);
    // The text of the cell being edited has changed and is in the cell.
    void GridSetEditText(int column, int row, const QString& text);
    // A character typed on the grid or its editor; Enter (13) writes.
    void GridKeyPress(QChar key);

    bool CellEditing() const { return m_cellEditing; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsWritableValueCell(int column, int row) const;
    void SetCellEditing(bool cellEditing);

    ParameterPage& m_page;
    bool m_cellEditing = false;
    mutable QPointer<QWidget> m_editor; // the cell's open editor, if any
    std::string m_polledText; // the edited row's Value as last polled, before the first keystroke
};
