// The preview of a chosen EDS file's dictionary before a download. Built so
// far: the window and its grid headers; filling the grid comes later.
#pragma once

#include "platform/Form.h"

class QTableWidget;

class TWindowODpreview : public TForm {
    Q_OBJECT
public:
    explicit TWindowODpreview(QWidget* owner = nullptr);
    void FormCreate() override;

    QTableWidget* ODpreviewGrid = nullptr;
};
