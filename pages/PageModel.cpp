/*
 * Adapts the shared row store to a Qt table model, mapping model row r to store row r + 1. The
 * constructor hooks RowsChanged into the store and the destructor unhooks it. After construction,
 * m_rowCount changes only between beginResetModel and endResetModel, so the view never works with
 * a count it was not told. A change reported from another thread, structural or not, only queues
 * one RefreshValues call.
 */
#include "pages/PageModel.h"

#include <QThread>

PageModel::PageModel(PageRows& rows, QObject* parent) : QAbstractTableModel(parent), m_rows(rows)
{
    // Minus the header row: a fresh store of two rows shows one blank row.
    m_rowCount = m_rows.RowCount() - 1;
    m_rows.SetChangeListener([this](int first, int last, bool structural) { RowsChanged(first, last, structural); });
}

PageModel::~PageModel()
{
    m_rows.SetChangeListener(nullptr);
}

int PageModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int PageModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : GridColumnCount;
}

QVariant PageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= m_rowCount)
        return {};
    return QString::fromStdString(m_rows.Cell(index.column(), index.row() + 1));
}

QVariant PageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return QString::fromStdString(m_rows.Cell(section, 0));
}

Qt::ItemFlags PageModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == ColValue && m_valueEditable && m_valueEditable(index.row() + 1))
        flags |= Qt::ItemIsEditable;
    return flags;
}

void PageModel::SetValueEditable(std::function<bool(int row)> editable)
{
    m_valueEditable = std::move(editable);
}

void PageModel::PostValueRefresh()
{
    // exchange lets only the first of several callers queue the call; RefreshValues clears the
    // flag before repainting, so a change after that point queues another call.
    if (!m_refreshPosted.exchange(true))
        QMetaObject::invokeMethod(this, "RefreshValues", Qt::QueuedConnection);
}

void PageModel::RowsChanged(int first, int last, bool structural)
{
    if (QThread::currentThread() != thread()) {
        PostValueRefresh();
        return;
    }
    if (structural) {
        beginResetModel();
        m_rowCount = m_rows.RowCount() - 1;
        endResetModel();
        return;
    }
    if (first == 0) {
        emit headerDataChanged(Qt::Horizontal, 0, GridColumnCount - 1);
        return;
    }
    // With first 3, last 5 and 4 rows known, model rows 2 to 3 are repainted.
    if (first - 1 < m_rowCount)
        emit dataChanged(index(first - 1, 0), index(std::min(last, m_rowCount) - 1, GridColumnCount - 1));
}

void PageModel::RefreshValues()
{
    m_refreshPosted = false;
    if (m_rowCount > 0)
        emit dataChanged(index(0, ColValue), index(m_rowCount - 1, ColValue));
}
