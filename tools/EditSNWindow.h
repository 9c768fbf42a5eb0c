// Placeholder of the serial number editor; its own behaviour is built later.
// What exists already: the connected drive's serial number field and the
// Save button that the main window's status display fills and enables.
#pragma once

#include "platform/Form.h"

class QLineEdit;
class QPushButton;

class TWindowEditSN : public TForm {
    Q_OBJECT
public:
    explicit TWindowEditSN(QWidget* owner = nullptr);
    void FormCreate() override;
    void LoadLanguage() override;

    QLineEdit* CurrentSNEdit = nullptr;
    QPushButton* SaveButton = nullptr;
};
