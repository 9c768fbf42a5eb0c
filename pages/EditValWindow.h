// The value editor: a small topmost dialog in which the user edits the value
// of one entry of a dialog-edit page, in decimal or hexadecimal or bit by
// bit. It mirrors the page's Value cell until the user edits, and Write
// hands the text to the page's WriteValue. It never talks to the drive.
#pragma once

#include <QPoint>
#include <QRect>
#include <array>
#include <optional>
#include <string>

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
    // Checks the button of `radix` (10 or 16), and only that: the text and
    // ViewRadix are left to the caller.
    void ShowRadixButton(int radix);
    // What a radix button does: ViewRadix becomes `radix`, and a number's
    // text goes with it (RadixSwitchedText).
    void SwitchViewTo(int radix);
    // Whether the field's text, switched to the page's radix as its button
    // switches it, writes the same number as it does now, as the field
    // will show it.
    bool ConvertsToPageRadix() const;
    // The text the field shows for `text` set into it while the view is in
    // `radix`: while the user edits, only the characters and the length the
    // field keeps.
    std::string FieldShows(const std::string& text, int radix) const;
    // The user starts or goes on editing: typing, a click into the field, a
    // bit. The mirroring stops until the pause after a Write ends without
    // an edit since, or the editor opens again.
    void StartManualEdit();
    // A mouse button went down on the editor and is still down: nothing
    // changes under it, so that a click held like a person's does what a
    // quick one does.
    bool PressHeld();
    void SetClientHeight(int height);
    enum class HintLookup { Found, NotFound, Unreadable, NoMemory };
    // Puts the edited object's help text into Help and sets the height by
    // it, quietly: a missing file and a failed allocation are left to
    // ReportHint.
    HintLookup ShowHint();
    // Reports what a lookup could not do: a missing file (once for the run)
    // or a failed allocation.
    void ReportHint(HintLookup found);
    // The edited object's help text in the current language.
    HintLookup LookUpHint(QString& text) const;
    std::string HintPath() const;
    void SetFieldText(const QString& text);
    void CloseEditor();
    void EndGridHold();
    // Staying on top is a wish that a manager may not grant: one keeps a
    // dialog among its owner's other windows, stacked by the order of the
    // clicks. Every manager keeps a window above the one it is transient for,
    // so the editor is owned by the window of the page whose grid it holds.
    void OwnBy(ParameterPage* page);
    // Where the editor belongs while the manager may still move it on its
    // own: a frame at `frameTopLeft`, moved just enough to lie within `area`.
    void HoldPlace(QPoint frameTopLeft, const QRect& area);
    // A report of the window manager that the editor's window lies at
    // `clientTopLeft`: while the manager may still move it on its own, the
    // editor is put back where it belongs.
    void ManagerPlaced(QPoint clientTopLeft);
    // After a resize of its own: moves it just enough to lie wholly on the
    // screen.
    void StayOnScreen();
    void MoveFrameTo(QPoint frameTopLeft);

    bool m_inChange = false;
    // The user has edited since the last Write that went to the drive: the
    // pause after that Write leaves the edit alone.
    bool m_editedSinceWrite = false;
    // A mouse button went down on the editor's window and has not come up.
    bool m_pressed = false;
    // What the opening's lookup found, until its activation reports it.
    std::optional<HintLookup> m_openingHint;
    // Where the editor belongs while the manager places it (see HoldPlace).
    QPoint m_placeAt;
    QRect m_placeArea;
    // The manager places a window it maps, wherever the program put it; the
    // editor corrects that at most this many more times. 0 once the manager
    // has it in place: from then on the manager moves it only for the user,
    // and it stays where the user left it.
    int m_corrections = 0;
    BackgroundDrag m_drag{this};
};
