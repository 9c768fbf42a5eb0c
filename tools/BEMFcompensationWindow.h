// The back-EMF compensation window. Built so far: its layout, the texts that
// the language file sets and the fixed caption. The inputs, motor types,
// calculation, chart and register write come later.
#pragma once

#include "platform/Form.h"

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

class TWindowBEMF : public TForm {
    Q_OBJECT
public:
    explicit TWindowBEMF(QWidget* owner = nullptr);
    void FormCreate() override;
    void LoadLanguage() override;

    QLabel* Image = nullptr;
    QFrame* PanelBottom = nullptr;
    QGroupBox* AppParameters = nullptr;
    QGroupBox* MotorParameters = nullptr;
    QGroupBox* CalcResult = nullptr;
    QLabel* __VS = nullptr;
    QLabel* __HC = nullptr;
    QLabel* __AC = nullptr;
    QLabel* __DC = nullptr;
    QLabel* __RC = nullptr;
    QLabel* __Ke = nullptr;
    QLabel* __IND = nullptr;
    QLabel* __RES = nullptr;
    QLabel* __MT = nullptr;
    QPushButton* Calc = nullptr;
    QPushButton* Write = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* Save = nullptr;
};
