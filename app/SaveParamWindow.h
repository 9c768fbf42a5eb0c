// Store and restore of the drive's parameters: writes the signature "save"
// to 0x1010 sub 1 or "load" to 0x1011 sub 1 of the connected drive.
#pragma once

#include <cstdint>

#include "platform/Form.h"

class QFrame;
class QPlainTextEdit;
class QPushButton;

class TWindowSaveParam : public TForm {
    Q_OBJECT
public:
    explicit TWindowSaveParam(QWidget* owner = nullptr);
    void FormCreate() override;
    void LoadLanguage() override;

    void SaveButtonClick();
    void LoadButtonClick();

    QFrame* SavePanel = nullptr;
    QPlainTextEdit* SaveMemo = nullptr;
    QPushButton* SaveButton = nullptr;
    QFrame* LoadPanel = nullptr;
    QPlainTextEdit* LoadMemo = nullptr;
    QPushButton* LoadButton = nullptr;

private:
    void WriteSignature(uint16_t index, const char* signature);
};
