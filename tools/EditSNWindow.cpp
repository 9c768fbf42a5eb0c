#include "tools/EditSNWindow.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"

TWindowEditSN::TWindowEditSN(QWidget* owner) : TForm("WindowEditSN", "TWindowEditSN", owner)
{
    SetClientSize(300, 80);
    CurrentSNEdit = new QLineEdit(this);
    CurrentSNEdit->setObjectName("CurrentSNEdit");
    CurrentSNEdit->setReadOnly(true);
    CurrentSNEdit->setGeometry(8, 8, 284, 21);
    SaveButton = new QPushButton("Save", this);
    SaveButton->setObjectName("SaveButton");
    SaveButton->setGeometry(8, 40, 75, 25);
}

void TWindowEditSN::FormCreate()
{
    SaveButton->setEnabled(false);
    LoadLanguage();
}

void TWindowEditSN::LoadLanguage()
{
    LoadWindowLanguage("settings/SNViewConfig.cfg",
                       {{"WindowEditSN", [this](const QString& caption) { setWindowTitle(caption); }},
                        {"SaveButton", [this](const QString& caption) { SaveButton->setText(caption); }}},
                       MainWindow);
}
