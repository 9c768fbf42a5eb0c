#include "tools/DictionaryViewWindow.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"
#include "pages/AddRequest.h"
#include "pages/ParameterPage.h"

TWindowDictionaryView::TWindowDictionaryView(QWidget* owner)
    : TForm("WindowDictionaryView", "TWindowDictionaryView", owner)
{
    SetFixedBorder(551, 343);
    CenterOverMainFormOnFirstShow();

    QFont listFont = DesignFont(11, true);
    QPalette blueText = palette();
    blueText.setColor(QPalette::Text, QColor(0x00, 0x00, 0xFF));

    ContentsGrid = new QTableWidget(1, 3, this);
    ContentsGrid->setObjectName("ContentsGrid");
    ContentsGrid->setGeometry(8, 8, 209, 329);
    ContentsGrid->setFont(listFont);
    ContentsGrid->setPalette(blueText);
    ContentsGrid->setHorizontalHeaderLabels({QString(QChar(0x2116)), "Index", "Sub"});
    ContentsGrid->verticalHeader()->hide();
    ContentsGrid->setColumnWidth(0, 44);
    ContentsGrid->setColumnWidth(1, 85);
    ContentsGrid->setColumnWidth(2, 52);
    ContentsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ContentsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ContentsGrid->setEnabled(false);  // a connection enables it
    connect(ContentsGrid, &QTableWidget::cellDoubleClicked, this, [this] { ContentsGridDblClick(); });

    DiscriptionMemo = new QPlainTextEdit("Object Descriptor", this);
    DiscriptionMemo->setObjectName("DiscriptionMemo");
    DiscriptionMemo->setGeometry(223, 8, 319, 329);
    DiscriptionMemo->setFont(listFont);
    QPalette memoPalette = blueText;
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Button));
    DiscriptionMemo->setPalette(memoPalette);
    DiscriptionMemo->setReadOnly(true);
    DiscriptionMemo->setEnabled(false);
    DiscriptionMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TWindowDictionaryView::FormCreate() { LoadLanguage(); }

void TWindowDictionaryView::LoadLanguage()
{
    LoadWindowLanguage("settings/ODcontentsConfig.cfg",
                       {{"WindowDictionaryView", [this](const QString& caption) { setWindowTitle(caption); }}},
                       MainWindow);
}


void TWindowDictionaryView::ContentsGridDblClick()
{
    const int row = ContentsGrid->currentRow();
    auto cellText = [this, row](int column) {
        const QTableWidgetItem* item = row >= 0 ? ContentsGrid->item(row, column) : nullptr;
        return item ? item->text().toStdString() : std::string();
    };
    const std::string indexText = cellText(1);
    const std::string subText = cellText(2);
    TextLines lines;
    const QString memo = DiscriptionMemo->toPlainText();
    if (!memo.isEmpty())
        for (const QString& line : memo.split('\n'))
            lines.push_back(line.toStdString());

    for (int order = 1; order <= PageCount; ++order) {
        if (!AddRequest[order - 1])
            continue;
        // Lowered first: a page that asks again meanwhile waits for the next pick.
        AddRequest[order - 1] = false;
        if (ParameterPage* page = PageAtOrder(order))
            page->AddObjectRow(indexText, subText, lines);
    }
}

void TWindowDictionaryView::FormClose()
{
    for (bool& mark : AddRequest)
        mark = false;
}
