/*
 * Builds the serial number editor. The upper group decodes the text in CurrentSNEdit into model,
 * line, date and number. The lower group composes a new number from two combo boxes, filled from
 * the model and line list files, and four edits. Every change of a box or edit runs ComposeNewSN,
 * which either writes one correction back into an edit or puts the composed number into NewSNEdit.
 * FormCreate fills the boxes and the m_models and m_lines lists that decoding reads, then puts
 * today's date into the edits. Save writes NewSNEdit into the connected drive with polling
 * suspended, then asks the drive to reboot.
 */
#include "tools/EditSNWindow.h"

#include <QComboBox>
#include <algorithm>
#include <new>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/Globals.h"
#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "platform/MessageBox.h"
#include "tools/SerialNumber.h"
#include "util/TextLines.h"

namespace {
const char* const ModelListFile = "settings/ModelItemList.cfg";
const char* const LineListFile = "settings/LineItemList.cfg";

// Every edit of this window is 21 pixels high; only its place and width differ.
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setGeometry(left, top, width, 21);
    return edit;
}

// Each read-only edit sits at 16,16 and is 161 wide in its own group box; the base painted in the
// button colour sets it apart from the edits meant for typing.
QLineEdit* MakeReadOnlyEdit(QWidget* parent, const char* name, const QString& text)
{
    QLineEdit* edit = MakeEdit(parent, name, text, 16, 16, 161);
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    edit->setPalette(palette);
    return edit;
}

// Not editable, so an item can only be picked by index, and that index is the number ComposeNewSN
// encodes.
QComboBox* MakeItemBox(QWidget* parent, const char* name, int top)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(false);
    box->setGeometry(80, top, 97, 21);
    return box;
}

// adjustSize fits the label to its new text, so a longer caption from a language file is not cut
// off.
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

    CurrentSN = NewGroupBox(this, "CurrentSN", QRect(8, 8, 437, 96));
    CurrentSNEdit = MakeReadOnlyEdit(CurrentSN, "CurrentSNEdit", QString());
    CurMode = NewNamedLabel(CurrentSN, "CurMode", 16, 43);
    CurLine = NewNamedLabel(CurrentSN, "CurLine", 16, 62);
    ModelCurOut = NewNamedLabel(CurrentSN, "ModelCurOut", 88, 43);
    LineCurOut = NewNamedLabel(CurrentSN, "LineCurOut", 88, 62);
    CurData = NewNamedLabel(CurrentSN, "CurData", 216, 43);
    CurNumber = NewNamedLabel(CurrentSN, "CurNumber", 216, 62);
    DataCurOut = NewNamedLabel(CurrentSN, "DataCurOut", 280, 43);
    NumberCurOut = NewNamedLabel(CurrentSN, "NumberCurOut", 280, 62);
    // The decoded outputs start as "-", which is also what CurrentSNEditChange shows while no
    // drive is connected.
    for (QLabel* out : {ModelCurOut, LineCurOut, DataCurOut, NumberCurOut})
        SetCaption(out, "-");

    NewSN = NewGroupBox(this, "NewSN", QRect(8, 106, 437, 96));
    NewSNEdit = MakeReadOnlyEdit(NewSN, "NewSNEdit", "NewSNEdit");
    SaveButton = new QPushButton("SaveButton", NewSN);
    SaveButton->setObjectName("SaveButton");
    SaveButton->setGeometry(216, 15, 161, 22);
    NewModel = NewNamedLabel(NewSN, "NewModel", 16, 46);
    NewLine = NewNamedLabel(NewSN, "NewLine", 16, 73);
    ModelBox = MakeItemBox(NewSN, "ModelBox", 43);
    LineBox = MakeItemBox(NewSN, "LineBox", 70);
    NewData = NewNamedLabel(NewSN, "NewData", 216, 46);
    NewNumber = NewNamedLabel(NewSN, "NewNumber", 216, 73);
    DayEdit = MakeEdit(NewSN, "DayEdit", QString(), 280, 43, 25);
    MonthEdit = MakeEdit(NewSN, "MonthEdit", QString(), 303, 43, 27);
    YearEdit = MakeEdit(NewSN, "YearEdit", QString(), 328, 43, 49);
    NewNumberEdit = MakeEdit(NewSN, "NewNumberEdit", "0", 280, 70, 97);

    // Any code that sets CurrentSNEdit's text therefore also refreshes the four decoded outputs.
    connect(CurrentSNEdit, &QLineEdit::textChanged, this, [this] { CurrentSNEditChange(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
    connect(ModelBox, &QComboBox::currentIndexChanged, this, [this] { ModelBoxChange(); });
    connect(LineBox, &QComboBox::currentIndexChanged, this, [this] { LineBoxChange(); });
    connect(DayEdit, &QLineEdit::textChanged, this, [this] { DayEditChange(); });
    connect(MonthEdit, &QLineEdit::textChanged, this, [this] { MonthEditChange(); });
    connect(YearEdit, &QLineEdit::textChanged, this, [this] { YearEditChange(); });
    connect(NewNumberEdit, &QLineEdit::textChanged, this, [this] { NewNumberEditChange(); });
}

// ReadSerialItemList puts the item numbered n at position n, so a box index equals the number
// written into the serial; items keeps the same list for decoding. An unreadable file or a failed
// allocation is reported through LanguageFileMissing or MemoryAllocationFatal, and the function
// returns false before the box is cleared.
bool TWindowEditSN::FillItemBox(const std::string& relativePath, QComboBox* box, std::vector<std::string>& items)
{
    TextLines lines;
    switch (ReadTextFile(AppPath(relativePath), lines)) {
    case TextFileStatus::Read:
        break;
    case TextFileStatus::Unreadable:
        LanguageFileMissing(relativePath, MainWindow);
        return false;
    case TextFileStatus::NoMemory:
        MemoryAllocationFatal(MainWindow);
        return false;
    }
    try {
        items = ReadSerialItemList(lines);
        box->clear();
        for (const std::string& item : items)
            box->addItem(QString::fromStdString(item));
    } catch (const std::bad_alloc&) {
        MemoryAllocationFatal(MainWindow);
        return false;
    }
    // Item 0 always exists, because ReadSerialItemList returns at least one entry.
    box->setCurrentIndex(0);
    return true;
}

void TWindowEditSN::FormCreate()
{
    // Short-circuits: if the model list fails, the line list is not read, and neither the date nor
    // the language is loaded.
    if (!FillItemBox(ModelListFile, ModelBox, m_models) || !FillItemBox(LineListFile, LineBox, m_lines))
        return;
    // Today's date from the clock, whatever the locale's date format.
    const QDate today = QDate::currentDate();
    // Each setText fires that edit's change handler. While the month or year edit is still empty,
    // ComposeNewSN stops at Incomplete, so the year's setText is the first that can compose
    // (NewNumberEdit already holds "0").
    DayEdit->setText(QString::number(today.day()));
    MonthEdit->setText(QString::number(today.month()));
    YearEdit->setText(QString::number(today.year()));
    SaveButton->setEnabled(false);  // a connection enables it
    // Composes explicitly as well, because setText emits no change when the edit already holds the
    // same text.
    ComposeNewSN();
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

void TWindowEditSN::ComposeNewSN()
{
    // Example: day "45" gives Corrected with Day and "31". Setting "31" runs DayEditChange, which
    // calls this method again, and that call composes.
    const SerialEntryCheck check =
        CheckSerialEntry(DayEdit->text().toStdString(), MonthEdit->text().toStdString(),
                         YearEdit->text().toStdString(), NewNumberEdit->text().toStdString());
    switch (check.Result) {
    case SerialEntryCheck::Outcome::Incomplete:
        return;  // NewSNEdit keeps the last composed number
    case SerialEntryCheck::Outcome::Corrected: {
        // The corrected field's own change handler composes again.
        QLineEdit* const fields[] = {DayEdit, MonthEdit, YearEdit, NewNumberEdit};
        // Indexed by the field's enum value, so this array must keep SerialEntryField's order:
        // Day, Month, Year, Number.
        fields[static_cast<int>(check.Field)]->setText(QString::fromStdString(check.Correction));
        return;
    }
    case SerialEntryCheck::Outcome::Valid:
        break;
    }
    // currentIndex is -1 for an empty box, and max turns that into number 0.
    const unsigned model = static_cast<unsigned>(std::max(0, ModelBox->currentIndex()));
    const unsigned line = static_cast<unsigned>(std::max(0, LineBox->currentIndex()));
    NewSNEdit->setText(QString::fromStdString(
        ComposeSerialNumber(model, line, check.Day, check.Month, check.Year, check.Number)));
}

void TWindowEditSN::ModelBoxChange() { ComposeNewSN(); }
void TWindowEditSN::LineBoxChange() { ComposeNewSN(); }
void TWindowEditSN::NewNumberEditChange() { ComposeNewSN(); }
void TWindowEditSN::DayEditChange() { ComposeNewSN(); }
void TWindowEditSN::MonthEditChange() { ComposeNewSN(); }
void TWindowEditSN::YearEditChange() { ComposeNewSN(); }

void TWindowEditSN::CurrentSNEditChange()
{
    SerialNumberView view;  // "-" in every field
    // Without a connection, the outputs stay "-" whatever CurrentSNEdit holds.
    // DescribeSerialNumber also leaves "-" in any part it cannot decode.
    if (Connected)
        view = DescribeSerialNumber(CurrentSNEdit->text().toStdString(), m_models, m_lines);
    SetCaption(ModelCurOut, QString::fromStdString(view.Model));
    SetCaption(LineCurOut, QString::fromStdString(view.Line));
    SetCaption(DataCurOut, QString::fromStdString(view.Date));
    SetCaption(NumberCurOut, QString::fromStdString(view.Number));
}

void TWindowEditSN::SaveButtonClick()
{
    // The connection is checked on each click, because the drive can go away while this window
    // stays open.
    if (!Connected) {
        ShowMessageBox(MainWindow, "Device removed. Try again.", "Error", MessageIcon::Error);
        return;
    }
    const QString serial = NewSNEdit->text();
    const std::string serialText = serial.toStdString();
    // Only a complete composed number ever goes to the drive.
    if (!IsWellFormedSerialNumber(serialText)) {
        ShowMessageBox(MainWindow, "Fail writing serial number", "Information", MessageIcon::Error);
        return;
    }
    // Polling is suspended around the write and the reboot request, and resumed on both the
    // success and the failure path.
    SuspendPolling();
    if (Link.WriteSerialNumber(serialText.c_str())) {
        ShowMessageBox(MainWindow, "Success! New serial number is " + serial + ". Reboot.", "Information",
                       MessageIcon::Information);
        // A reboot is requested only after a successful write; after a failed write the drive is
        // not rebooted.
        if (!Link.Reboot())
            ShowMessageBox(MainWindow, "Reboot error!", "Information", MessageIcon::Error);
    } else {
        ShowMessageBox(MainWindow, "Fail writing serial number", "Information", MessageIcon::Error);
    }
    ResumePolling();
}

// Polling stays suspended for as long as the window is shown; FormClose resumes it.
void TWindowEditSN::FormShow() { SuspendPolling(); }

void TWindowEditSN::FormClose() { ResumePolling(); }
