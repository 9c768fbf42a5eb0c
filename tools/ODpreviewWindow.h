// The preview of the chosen EDS file's dictionary before a download: one row
// per entry of LoadedDictionary, filled anew on every activation and by the
// HEX and DEC items of the grid's popup menu.
#pragma once

#include "platform/Form.h"

class QAction;
class QMenu;
class QTableWidget;

class TWindowODpreview : public TForm {
    Q_OBJECT
public:
    explicit TWindowODpreview(QWidget* owner = nullptr);
    void FormCreate() override;
    void FormActivate() override;
    void HEXClick();
    void DECClick();

    QTableWidget* ODpreviewGrid = nullptr;
    QMenu* ViewPopupMenu = nullptr;
    QAction* HEX = nullptr;
    QAction* DEC = nullptr;
    int PreviewRadix = 10;
};
