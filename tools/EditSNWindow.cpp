#include "tools/EditSNWindow.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"

namespace {
QLineEdit* MakeReadOnlyEdit(QWidget* parent, const char* name, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setGeometry(16, 16, 161, 21);
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    edit->setPalette(palette);
    return edit;
}

void SetCaption(QLabel* label, const QString& caption)
{
    label->setText(caption);
    label->adjustSize();
}
}  // namespace

TWindowEditSN::TWindowEditSN(QWidget* owner) : TForm("WindowEditSN", "TWindowEditSN", owner)
{
    SetFixedBorder(453, 210);
    CenterOverMainFormOnFirstShow();

    CurrentSN = new QGroupBox("CurrentSN", this);
    CurrentSN->setObjectName("CurrentSN");
    CurrentSN->setGeometry(8, 8, 437, 96);
    CurrentSNEdit = MakeReadOnlyEdit(CurrentSN, "CurrentSNEdit", QString());
    CurMode = NewNamedLabel(CurrentSN, "CurMode", 16, 43);
    CurLine = NewNamedLabel(CurrentSN, "CurLine", 16, 62);
    CurData = NewNamedLabel(CurrentSN, "CurData", 216, 43);
    CurNumber = NewNamedLabel(CurrentSN, "CurNumber", 216, 62);

    NewSN = new QGroupBox("NewSN", this);
    NewSN->setObjectName("NewSN");
    NewSN->setGeometry(8, 106, 437, 96);
    NewSNEdit = MakeReadOnlyEdit(NewSN, "NewSNEdit", "NewSNEdit");
    SaveButton = new QPushButton("SaveButton", NewSN);
    SaveButton->setObjectName("SaveButton");
    SaveButton->setGeometry(216, 15, 161, 22);
    NewModel = NewNamedLabel(NewSN, "NewModel", 16, 46);
    NewLine = NewNamedLabel(NewSN, "NewLine", 16, 73);
    NewData = NewNamedLabel(NewSN, "NewData", 216, 46);
    NewNumber = NewNamedLabel(NewSN, "NewNumber", 216, 73);
}

void TWindowEditSN::FormCreate()
{
    SaveButton->setEnabled(false);  // a connection enables it
    LoadLanguage();
}

void TWindowEditSN::LoadLanguage()
{
    LoadWindowLanguage("settings/SNViewConfig.cfg",
                       {{"WindowEditSN", [this](const QString& caption) { setWindowTitle(caption); }},
                        {"CurrentSN", [this](const QString& caption) { CurrentSN->setTitle(caption); }},
                        {"NewSN", [this](const QString& caption) { NewSN->setTitle(caption); }},
                        {"SaveButton", [this](const QString& caption) { SaveButton->setText(caption); }},
                        {"CurMode", [this](const QString& caption) { SetCaption(CurMode, caption); }},
                        {"CurLine", [this](const QString& caption) { SetCaption(CurLine, caption); }},
                        {"NewModel", [this](const QString& caption) { SetCaption(NewModel, caption); }},
                        {"NewLine", [this](const QString& caption) { SetCaption(NewLine, caption); }},
                        {"CurData", [this](const QString& caption) { SetCaption(CurData, caption); }},
                        {"CurNumber", [this](const QString& caption) { SetCaption(CurNumber, caption); }},
                        {"NewData", [this](const QString& caption) { SetCaption(NewData, caption); }},
                        {"NewNumber", [this](const QString& caption) { SetCaption(NewNumber, caption); }}},
                       MainWindow);
}

