#include "tools/ODupdateWindow.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"

namespace {
void PaintButtonFace(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    widget->setPalette(palette);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* button = new QPushButton(name, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

QPlainTextEdit* MakeMemo(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* memo = new QPlainTextEdit(text, parent);
    memo->setObjectName(name);
    memo->setGeometry(geometry);
    memo->setReadOnly(true);
    PaintButtonFace(memo);
    return memo;
}
}  // namespace

TWindowODupdate::TWindowODupdate(QWidget* owner) : TForm("WindowODupdate", "TWindowODupdate", owner)
{
    SetFixedBorder(453, 210);
    CenterOverMainFormOnFirstShow();

    Titel = new QGroupBox("Titel", this);
    Titel->setObjectName("Titel");
    Titel->setGeometry(8, 8, 437, 194);
    LoadInfo = MakeMemo(Titel, "LoadInfo", "LoadInfo", QRect(16, 16, 401, 41));
    EDSPathEdit = new QLineEdit(Titel);
    EDSPathEdit->setObjectName("EDSPathEdit");
    EDSPathEdit->setGeometry(16, 63, 297, 21);
    EDSPathEdit->setReadOnly(true);
    PaintButtonFace(EDSPathEdit);
    PathButton = MakeButton(Titel, "PathButton", QRect(328, 63, 89, 21));
    FileInfo = MakeMemo(Titel, "FileInfo", QString(), QRect(16, 90, 401, 63));
    FileInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LoadODButton = MakeButton(Titel, "LoadODButton", QRect(328, 159, 89, 21));
    PreViewButton = MakeButton(Titel, "PreViewButton", QRect(224, 159, 89, 21));
}

void TWindowODupdate::FormCreate() { LoadLanguage(); }

void TWindowODupdate::LoadLanguage()
{
    LoadWindowLanguage("settings/ODupdateConfig.cfg",
                       {{"WindowODupdate", [this](const QString& caption) { setWindowTitle(caption); }},
                        {"Titel", [this](const QString& caption) { Titel->setTitle(caption); }},
                        {"PathButton", [this](const QString& caption) { PathButton->setText(caption); }},
                        {"LoadODButton",
                         [this](const QString& caption) {
                             LoadODButton->setText(caption);
                             LoadCaption = caption;
                         }},
                        {"LoadInfo", [this](const QString& text) { LoadInfo->setPlainText(text); }},
                        {"PreViewButton", [this](const QString& caption) { PreViewButton->setText(caption); }},
                        {"toggleLoadButton", [this](const QString& caption) { StopCaption = caption; }}},
                       MainWindow);
}

