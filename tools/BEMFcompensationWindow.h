// The back-EMF compensation window: nine inputs with their up-down buttons,
// motor types from the motor type file, Calc (registers, curves, chart),
// the chart's Save item and Write (the eight registers into the drive).
#pragma once

#include <QImage>
#include <array>
#include <functional>
#include <memory>

#include "platform/Form.h"
#include "tools/BEMFcalculation.h"
#include "tools/BEMFfiles.h"

// Declares the back-EMF compensation form. Each of the nine inputs is reached by its BEMFinput
// value through InputEdit and InputUpDown, which index the parallel arrays m_inputEdits and
// m_upDowns. Each result edit is reached through ResultEdit by register id. Every per-input change
// slot forwards to the one private InputChanged with its own enum value. The public state members
// hold the inputs, the computed registers, both curves, the speed ticks and the motor type list
// used by the MT slots.
class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

// A stand-alone pair of arrows (no buddy edit); `Clicked` gets true for up.
class UpDownButton : public QWidget {
public:
    // left and top place the pair inside parent; with no edit of its own, the owner changes the
    // value through Clicked.
    UpDownButton(QWidget* parent, const char* name, int left, int top);
    QToolButton* Up = nullptr;
    QToolButton* Down = nullptr;
    std::function<void(bool up)> Clicked;
};

class TWindowBEMF : public TForm {
    Q_OBJECT
public:
    explicit TWindowBEMF(QWidget* owner = nullptr);
    void FormCreate() override;
    void LoadLanguage() override;

    // These nine forwarders differ only in the BEMFinput value they pass. A new input therefore
    // needs an enum value below BEMFinputCount, array slots and a forwarder of its own.
    void VSChange() { InputChanged(BEMFinput::VS); }
    void HCChange() { InputChanged(BEMFinput::HC); }
    void ACChange() { InputChanged(BEMFinput::AC); }
    void DCChange() { InputChanged(BEMFinput::DC); }
    void RCChange() { InputChanged(BEMFinput::RC); }
    void SPDChange() { InputChanged(BEMFinput::SPD); }
    void KeChange() { InputChanged(BEMFinput::Ke); }
    void INDChange() { InputChanged(BEMFinput::IND); }
    void RESChange() { InputChanged(BEMFinput::RES); }
    void UpDownClick(BEMFinput input, bool up);
    void MTChange();
    void MTDropDown();
    void CalcClick();
    void WriteClick();
    void SaveClick();
    void TimerTimer();

    // The enum value is cast straight to an array index without a bounds check, so only values
    // below BEMFinputCount are valid here.
    QLineEdit* InputEdit(BEMFinput input) const { return m_inputEdits[static_cast<int>(input)]; }
    UpDownButton* InputUpDown(BEMFinput input) const { return m_upDowns[static_cast<int>(input)]; }
    // The id indexes m_resultEdits directly, so it must be below BEMFregisterCount.
    QLineEdit* ResultEdit(BEMFreg::Id id) const { return m_resultEdits[id]; }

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
    QLineEdit* VS = nullptr;
    QLineEdit* HC = nullptr;
    QLineEdit* AC = nullptr;
    QLineEdit* DC = nullptr;
    QLineEdit* RC = nullptr;
    QLineEdit* SPD = nullptr;
    QLineEdit* Ke = nullptr;
    QLineEdit* IND = nullptr;
    QLineEdit* RES = nullptr;
    QPlainTextEdit* WARNmsg = nullptr;
    QComboBox* MT = nullptr;
    QPushButton* Calc = nullptr;
    QPushButton* Write = nullptr;
    QTimer* Timer = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* Save = nullptr;

    // The save-picture dialog: the chosen file name, empty when cancelled.
    // Tests replace it.
    std::function<QString()> SavePictureDialog;

    bool DecimalPointIsDot = true;
    bool Calculated = false;
    MTlist MotorTypes;
    int MotorTypeCount = 0;
    Curve AccCurve{};
    Curve DecCurve{};
    SpeedTickList SpeedTicks{};
    std::unique_ptr<QImage> ChartImage;  // none until the first Calc
    ::BEMFinputs BEMFinputs;
    ::BEMFregisters BEMFregisters{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InputChanged(BEMFinput input);
    void DrawCurves(double crossingSpeed);
    // '.' while DecimalPointIsDot is true and ',' otherwise, so flipping that one flag changes the
    // separator everywhere it is used.
    char Separator() const { return DecimalPointIsDot ? '.' : ','; }

    // The {} initialisers leave every slot as nullptr until a widget is stored in it.
    std::array<QLineEdit*, BEMFinputCount> m_inputEdits{};
    std::array<UpDownButton*, BEMFinputCount> m_upDowns{};
    std::array<QLineEdit*, BEMFregisterCount> m_resultEdits{};
};
