#include "tools/BEMFcompensationWindow.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"

namespace {
QGroupBox* MakeGroup(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* group = new QGroupBox(name, parent);
    group->setObjectName(name);
    group->setGeometry(geometry);
    return group;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* button = new QPushButton(name, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

std::function<void(const QString&)> LabelSetter(QLabel* label)
{
    return [label](const QString& caption) {
        label->setText(caption);
        label->adjustSize();
    };
}
}  // namespace

TWindowBEMF::TWindowBEMF(QWidget* owner) : TForm("WindowBEMF", "TWindowBEMF", owner)
{
    setWindowTitle("BEMF compensation");  // fixed, not translated
    SetFixedBorder(680, 587);
    CenterOverMainFormOnFirstShow();

    Image = new QLabel(this);
    Image->setObjectName("Image");
    Image->setGeometry(0, 0, 680, 320);
    Image->setScaledContents(true);
    Image->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    Save = PopupMenu->addAction(QString());
    Save->setObjectName("Save");
    Save->setEnabled(false);  // a calculation enables it
    connect(Image, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu->popup(Image->mapToGlobal(at)); });

    PanelBottom = new QFrame(this);
    PanelBottom->setObjectName("PanelBottom");
    PanelBottom->setGeometry(0, 320, 680, 267);

    AppParameters = MakeGroup(PanelBottom, "AppParameters", QRect(8, 6, 265, 251));
    MotorParameters = MakeGroup(PanelBottom, "MotorParameters", QRect(279, 6, 185, 251));
    CalcResult = MakeGroup(PanelBottom, "CalcResult", QRect(470, 6, 203, 251));

    __VS = NewNamedLabel(AppParameters, "__VS", 16, 16);
    __HC = NewNamedLabel(AppParameters, "__HC", 16, 62);
    __AC = NewNamedLabel(AppParameters, "__AC", 16, 108);
    __DC = NewNamedLabel(AppParameters, "__DC", 16, 154);
    __RC = NewNamedLabel(AppParameters, "__RC", 16, 200);
    __Ke = NewNamedLabel(MotorParameters, "__Ke", 16, 16);
    __IND = NewNamedLabel(MotorParameters, "__IND", 16, 62);
    __RES = NewNamedLabel(MotorParameters, "__RES", 16, 108);
    __MT = NewNamedLabel(MotorParameters, "__MT", 16, 176);

    Calc = MakeButton(CalcResult, "Calc", QRect(16, 215, 75, 25));
    Write = MakeButton(CalcResult, "Write", QRect(110, 215, 75, 25));
    Write->setEnabled(false);
}

void TWindowBEMF::FormCreate() { LoadLanguage(); }

void TWindowBEMF::LoadLanguage()
{
    LoadWindowLanguage("settings/BEMFcompensationConfig.cfg",
                       {{"AppParameters", [this](const QString& caption) { AppParameters->setTitle(caption); }},
                        {"MotorParameters", [this](const QString& caption) { MotorParameters->setTitle(caption); }},
                        {"CalcResult", [this](const QString& caption) { CalcResult->setTitle(caption); }},
                        {"__VS", LabelSetter(__VS)},
                        {"__HC", LabelSetter(__HC)},
                        {"__AC", LabelSetter(__AC)},
                        {"__DC", LabelSetter(__DC)},
                        {"__RC", LabelSetter(__RC)},
                        {"__Ke", LabelSetter(__Ke)},
                        {"__IND", LabelSetter(__IND)},
                        {"__RES", LabelSetter(__RES)},
                        {"__MT", LabelSetter(__MT)},
                        {"Calc", [this](const QString& caption) { Calc->setText(caption); }},
                        {"Write", [this](const QString& caption) { Write->setText(caption); }},
                        {"Save", [this](const QString& caption) { Save->setText(caption); }}},
                       MainWindow);
}

