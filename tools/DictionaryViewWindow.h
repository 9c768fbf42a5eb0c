// The object dictionary browser: lists the connected drive's EDS objects and
// hands a double-clicked object to every page that asked for one. The
// listing itself is built later; the hand-over of the add requests is here.
#pragma once

#include "platform/Form.h"

class QPlainTextEdit;
class QTableWidget;

class TWindowDictionaryView : public TForm {
    Q_OBJECT
public:
    explicit TWindowDictionaryView(QWidget* owner = nullptr);
    void FormCreate() override;
    void LoadLanguage() override;

    // Serves the raised add requests in page order with the current row.
    void ContentsGridDblClick();

    QTableWidget* ContentsGrid = nullptr;
    QPlainTextEdit* DiscriptionMemo = nullptr;

protected:
    void FormClose() override;
};
