/*
 * Shows LoadedDictionary as a read-only table with one row per entry. PreviewRowTexts forms the
 * cell texts in the radix chosen with the HEX or DEC item of the grid's popup menu. FormActivate
 * refills the cells from the dictionary each time it runs. The two menu handlers set PreviewRadix
 * and call it directly, so a radix change shows at once.
 */
#include "tools/ODpreviewWindow.h"

#include <QActionGroup>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>

#include "app/MainWindow.h"
#include "app/Windows.h"
#include "od/DictionaryPreview.h"
#include "tools/ODupdateWindow.h"

TWindowODpreview::TWindowODpreview(QWidget* owner) : TForm("WindowODpreview", "TWindowODpreview", owner)
{
    setWindowTitle("EDS-file preview");
    SetFixedBorder(635, 300);
    CenterOverMainFormOnFirstShow();

    // The grid starts with one row, and FormActivate keeps it even when the dictionary has no
    // entries.
    ODpreviewGrid = new QTableWidget(1, 8, this);
    ODpreviewGrid->setObjectName("ODpreviewGrid");
    ODpreviewGrid->setGeometry(0, 0, 635, 300);
    ODpreviewGrid->setFont(DesignFont(11, true));
    ODpreviewGrid->verticalHeader()->hide();
    ODpreviewGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ODpreviewGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ODpreviewGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette palette = ODpreviewGrid->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    palette.setColor(QPalette::Text, Qt::black);
    ODpreviewGrid->setPalette(palette);
    const int widths[] = {64, 55, 76, 52, 64, 64, 64, 139};
    for (int column = 0; column < 8; ++column)
        ODpreviewGrid->setColumnWidth(column, widths[column]);

    ViewPopupMenu = new QMenu(this);
    ViewPopupMenu->setObjectName("ViewPopupMenu");
    // The action group makes HEX and DEC exclusive; DEC starts checked to match PreviewRadix 10.
    auto* group = new QActionGroup(ViewPopupMenu);
    HEX = ViewPopupMenu->addAction("HEX");
    HEX->setObjectName("HEX");
    DEC = ViewPopupMenu->addAction("DEC");
    DEC->setObjectName("DEC");
    for (QAction* item : {HEX, DEC}) {
        item->setCheckable(true);
        group->addAction(item);
    }
    DEC->setChecked(true);
    connect(HEX, &QAction::triggered, this, &TWindowODpreview::HEXClick);
    connect(DEC, &QAction::triggered, this, &TWindowODpreview::DECClick);
    ODpreviewGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens where the grid was right-clicked, with the point mapped from viewport to
    // screen coordinates.
    connect(ODpreviewGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ViewPopupMenu->popup(ODpreviewGrid->viewport()->mapToGlobal(at)); });
}

void TWindowODpreview::FormCreate()
{
    ODpreviewGrid->setHorizontalHeaderLabels({"Index", "Sub", "Type", "Size", "Default", "Min", "Max", "Flags"});
}

void TWindowODpreview::HEXClick()
{
    // Keeps the menu mark in step when this handler is called directly rather than from the menu.
    HEX->setChecked(true);
    PreviewRadix = 16;
    FormActivate();
}

void TWindowODpreview::DECClick()
{
    DEC->setChecked(true);
    PreviewRadix = 10;
    FormActivate();
}

void TWindowODpreview::FormActivate()
{
    QTableWidget* grid = ODpreviewGrid;
    // Updates are off during the refill, so the grid repaints once at the end instead of once per
    // cell.
    grid->setUpdatesEnabled(false);
    // Emptied, not shrunk: the row count follows the entries only from the second on.
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 0; column < PreviewColumns; ++column)
            if (QTableWidgetItem* item = grid->item(row, column))
                item->setText(QString());

    // Its own walk, not the dictionary's cursor, which a download may be using.
    const TCOObject* first = LoadedDictionary ? LoadedDictionary->Head : nullptr;
    int entries = 0;
    for (const TCOObject* entry = first; entry != nullptr; entry = entry->NextObject)
        ++entries;
    // What growing row by row gives, in one step: one row per entry from the second on.
    if (entries >= 2)
        grid->setRowCount(entries);
    // Example: a 5-entry dictionary gives 5 rows. A later 1-entry dictionary keeps all 5 rows:
    // only the first is refilled, and the rest stay blank from the clearing above.
    const TCOObject* entry = first;
    for (int row = 0; entry != nullptr; entry = entry->NextObject, ++row) {
        // PreviewRowTexts yields every column's text for one entry; its last argument is true only
        // for the first row.
        const PreviewRow texts = PreviewRowTexts(*entry, PreviewRadix, row == 0);
        for (int column = 0; column < PreviewColumns; ++column) {
            const QString text = QString::fromLatin1(texts[column].data(), static_cast<qsizetype>(texts[column].size()));
            // Cells from earlier runs are reused; new cells are handed to the grid, which owns
            // them.
            if (QTableWidgetItem* item = grid->item(row, column))
                item->setText(text);
            else
                grid->setItem(row, column, new QTableWidgetItem(text));
        }
    }
    grid->setUpdatesEnabled(true);
}
