// The value editor: a small topmost dialog in which the user edits the value
// of one entry of a dialog-edit page, in decimal or hexadecimal or bit by
// bit. It mirrors the page's Value cell until the user edits, and Write
// hands the text to the page's WriteValue. It never talks to the drive.
#pragma once

#include <QPoint>
#include <array>

#include "pages/ObjectEditInfo.h"
#include "platform/BackgroundDrag.h"
#include "platform/Form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class ParameterPage;

class TWindowEditVal : public TForm {
    Q_OBJECT
public:
    explicit TWindowEditVal(QWidget* owner = nullptr);
    void FormCreate() override;
    void LoadLanguage() override;
    void LoadHint();

    TObjectEditInfo ObjectEditInfo;

    // What a page's double click does to the editor: the request, the
    // caption, the field's text, the place; then it shows the editor.
    void OpenFor(const TObjectEditInfo& request, const QString& caption, const QString& valueText, QPoint topLeft);

    void SetSourceGridEnabled(bool on);
    void CancelClick();
    void WriteClick();
    void EditValueKeyPress(QChar key);
    void PauseTimerTimer();
    void UpDateTimerTimer();
    void EditValueChange();
    void EditValueClick();
    void RadioHEXClick();
    void RadioDECClick();
    void BitClick(int bit); // b0Click .. b31Click
    void ShowBits();
    void FitValueToWidth();
    void ShowValue();

    QLineEdit* EditValue = nullptr;
    QRadioButton* RadioHEX = nullptr;
    QRadioButton* RadioDEC = nullptr;
    std::array<QLabel*, 32> Bits{}; // b0 .. b31
    QPushButton* Write = nullptr;
    QPushButton* Cancel = nullptr;
    QCheckBox* Hide = nullptr;
    QPlainTextEdit* Help = nullptr;
    QTimer* UpDateTimer = nullptr;
    QTimer* PauseTimer = nullptr;

    bool Editing = false;
    bool WriteIssued = false;
    bool HintFileMissing = false;
    int CompactHeight = 0;
    int ExpandedHeight = 0;
    int DisabledPageCode = 0;

protected:
    void FormActivate() override;
    // Closed by the window manager: released as by Cancel.
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ParameterPage* SourcePage() const;
    void SetClientHeight(int height);
    // Puts the help text of the edited object into Help; false when it has none.
    bool ShowHintText();
    void SetFieldText(const QString& text);
    void CloseEditor();
    void EndGridHold();
    // A report of the window manager that the editor's window lies at
    // `clientTopLeft`: while the manager is placing it, the editor is put
    // back where it opened.
    void ManagerPlaced(QPoint clientTopLeft);
    // After a resize of its own: while the manager places it, puts it back
    // where it opened by its new size; afterwards moves it just enough to lie
    // wholly on the screen.
    void StayOnScreen();
    void MoveFrameTo(QPoint frameTopLeft);

    bool m_inChange = false;
    // Where the editor opens: its frame's top left, before it is moved onto
    // the screen.
    QPoint m_openAt;
    // The manager places a window it maps, wherever the program put it; the
    // editor corrects that placement at most this many more times in this
    // opening. 0 once the manager has it where it opened: from then on the
    // manager moves it only for the user, and it stays where the user left it.
    int m_corrections = 0;
    BackgroundDrag m_drag{this};
};
