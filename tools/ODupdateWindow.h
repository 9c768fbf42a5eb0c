// The object dictionary download window. Built so far: its layout and
// captions. Reading an EDS file and the download thread come later.
#pragma once

#include <QString>

#include "platform/Form.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TWindowODupdate : public TForm {
    Q_OBJECT
public:
    explicit TWindowODupdate(QWidget* owner = nullptr);
    void FormCreate() override;
    void LoadLanguage() override;

    QGroupBox* Titel = nullptr;
    QPlainTextEdit* LoadInfo = nullptr;
    QLineEdit* EDSPathEdit = nullptr;
    QPushButton* PathButton = nullptr;
    QPlainTextEdit* FileInfo = nullptr;
    QPushButton* LoadODButton = nullptr;
    QPushButton* PreViewButton = nullptr;

    // The idle caption of LoadODButton and the one it shows while a download runs.
    QString LoadCaption;
    QString StopCaption;
};
