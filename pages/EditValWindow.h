// The value editor: a small topmost dialog in which the user edits the value
// of one entry of a dialog-edit page, in decimal or hexadecimal or bit by
// bit. It mirrors the page's Value cell until the user edits, and Write
// hands the text to the page's WriteValue. It never talks to the drive.
#pragma once

#include <QPoint>
#include <array>

#include "pages/ObjectEditInfo.h"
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
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ParameterPage* SourcePage() const;
    void SetClientHeight(int height);
    void SetFieldText(const QString& text);
    void CloseEditor();
    void EndGridHold();
    // What reported the editor's place: the program's own move or resize,
    // or the window manager (its exposure, a resize, a move).
    enum class PlaceReport { Own, Manager, ManagerMove };
    // Moves the editor back where it opened, wholly on the screen, unless
    // the window manager moved it elsewhere for the user.
    void KeepOnScreen(PlaceReport report);

    bool m_inChange = false;
    bool m_dragging = false;
    // From opening until the user moves it, the editor is kept where it
    // opened, wholly on the screen: its frame is known, its height final and
    // the window manager's placement done only after the show, however late
    // a busy machine lets those arrive.
    bool m_keepOnScreen = false;
    // The window manager has framed the editor and it lay where it opened.
    bool m_placed = false;
    QPoint m_openAt;
    QPoint m_dragOffset;
};
