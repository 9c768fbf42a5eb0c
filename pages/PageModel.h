// The item model of a page grid over its row store. Row 0 of the store is
// the header; model row r is grid row r + 1. Only the GUI thread changes
// the rows; the polling thread writes Value cells, which reach the view by
// a queued refresh, never by a call from that thread.
#pragma once

#include <QAbstractTableModel>
#include <atomic>
#include <functional>

#include "pages/PageRows.h"

class PageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PageModel(PageRows& rows, QObject* parent = nullptr);
    ~PageModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The inline-edit variant: the grid rows whose Value cell the view may
    // open an editor on. No predicate (the default): no cell is editable.
    void SetValueEditable(std::function<bool(int row)> editable);

    // Any thread: asks the GUI thread to repaint the Value column once.
    void PostValueRefresh();

private:
    void RowsChanged(int first, int last, bool structural);
    Q_INVOKABLE void RefreshValues();

    PageRows& m_rows;
    int m_rowCount = 1; // object rows as the view knows them
    std::atomic<bool> m_refreshPosted{false};
    std::function<bool(int row)> m_valueEditable;
};
