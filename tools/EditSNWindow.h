// The serial number editor. Built so far: its layout and captions, the
// connected drive's serial number field and the Save button that the main
// window's status display fills and enables. Composing, decoding and
// writing a serial number come later.
#pragma once

#include "platform/Form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TWindowEditSN : public TForm {
    Q_OBJECT
public:
    explicit TWindowEditSN(QWidget* owner = nullptr);
    void FormCreate() override;
    void LoadLanguage() override;

    QGroupBox* CurrentSN = nullptr;
    QLineEdit* CurrentSNEdit = nullptr;
    QLabel* CurMode = nullptr;
    QLabel* CurLine = nullptr;
    QLabel* CurData = nullptr;
    QLabel* CurNumber = nullptr;
    QGroupBox* NewSN = nullptr;
    QLineEdit* NewSNEdit = nullptr;
    QPushButton* SaveButton = nullptr;
    QLabel* NewModel = nullptr;
    QLabel* NewLine = nullptr;
    QLabel* NewData = nullptr;
    QLabel* NewNumber = nullptr;
};
