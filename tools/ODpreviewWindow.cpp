#include "tools/ODpreviewWindow.h"

#include <QHeaderView>
#include <QTableWidget>

#include "app/MainWindow.h"
#include "app/Windows.h"

TWindowODpreview::TWindowODpreview(QWidget* owner) : TForm("WindowODpreview", "TWindowODpreview", owner)
{
    setWindowTitle("EDS-file preview");
    SetFixedBorder(635, 300);
    CenterOverMainFormOnFirstShow();

    ODpreviewGrid = new QTableWidget(1, 8, this);
    ODpreviewGrid->setObjectName("ODpreviewGrid");
    ODpreviewGrid->setGeometry(0, 0, 635, 300);
    ODpreviewGrid->setFont(DesignFont(11, true));
    ODpreviewGrid->verticalHeader()->hide();
    ODpreviewGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ODpreviewGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {64, 55, 76, 52, 64, 64, 64, 139};
    for (int column = 0; column < 8; ++column)
        ODpreviewGrid->setColumnWidth(column, widths[column]);
}

void TWindowODpreview::FormCreate()
{
    ODpreviewGrid->setHorizontalHeaderLabels({"Index", "Sub", "Type", "Size", "Default", "Min", "Max", "Flags"});
}

