#include "pages/EditValWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>

#include "app/Globals.h"
#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"
#include "link/LinkState.h"
#include "link/Polling.h"
#include "od/CODictionary.h"
#include "pages/EdsDescription.h"
#include "pages/HintFile.h"
#include "pages/ParameterPage.h"
#include "pages/WriteEncoding.h"
#include "platform/MessageBox.h"
#include "util/HexText.h"

namespace {

// Enough for a manager that places a dialog itself when it maps it, and
// again as it learns its frame; one that keeps moving it wins after that.
constexpr int PlacementCorrections = 3;

QRect ScreenAreaAt(QPoint point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

const QColor clLime(0, 255, 0), clGreen(0, 128, 0), clGray(128, 128, 128), clRed(255, 0, 0), clMaroon(128, 0, 0),
    clBtnFace(240, 240, 240);

void SetBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

// The two button glyphs: a check mark for Write, a cross for Cancel.
QIcon Glyph(bool check)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(
        QPen(check ? QColor(0, 128, 0) : QColor(192, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (check) {
        painter.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    } else {
        painter.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        painter.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    }
    return QIcon(pixmap);
}

std::string ToStd(const QString& text)
{
    return text.toStdString();
}

} // namespace

TWindowEditVal::TWindowEditVal(QWidget* owner) : TForm("WindowEditVal", "TWindowEditVal", owner)
{
    // A caption bar but no border icons, always on top.
    setWindowFlags(FormWindowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QString());
    setFont(DesignFont(11));
    setFixedSize(365, 130);

    EditValue = new QLineEdit(this);
    EditValue->setObjectName("EditValue");
    EditValue->setGeometry(8, 8, 284, 21);
    SetBackground(EditValue, clBtnFace);
    EditValue->installEventFilter(this);
    connect(EditValue, &QLineEdit::textChanged, this, [this] { EditValueChange(); });

    RadioHEX = new QRadioButton("HEX", this);
    RadioHEX->setObjectName("RadioHEX");
    RadioHEX->setGeometry(315, 4, 42, 17);
    connect(RadioHEX, &QRadioButton::clicked, this, &TWindowEditVal::RadioHEXClick);
    RadioDEC = new QRadioButton("DEC", this);
    RadioDEC->setObjectName("RadioDEC");
    RadioDEC->setGeometry(315, 20, 42, 17);
    connect(RadioDEC, &QRadioButton::clicked, this, &TWindowEditVal::RadioDECClick);

    for (int bit = 0; bit < 32; ++bit) {
        QLabel* label = new QLabel(QString::number(bit), this);
        label->setObjectName(QString("b%1").arg(bit));
        label->setGeometry(338 - 22 * (bit % 16), bit >= 16 ? 43 : 73, 20, 20);
        label->setAlignment(Qt::AlignCenter);
        label->setCursor(Qt::PointingHandCursor);
        label->setAutoFillBackground(true);
        label->setProperty("bit", bit);
        SetBackground(label, clGreen);
        label->installEventFilter(this);
        Bits[static_cast<size_t>(bit)] = label;
    }

    Write = new QPushButton(this);
    Write->setObjectName("Write");
    Write->setGeometry(224, 99, 64, 25);
    Write->setIcon(Glyph(true));
    Write->installEventFilter(this);
    connect(Write, &QPushButton::clicked, this, &TWindowEditVal::WriteClick);
    Cancel = new QPushButton(this);
    Cancel->setObjectName("Cancel");
    Cancel->setGeometry(294, 99, 64, 25);
    Cancel->setIcon(Glyph(false));
    connect(Cancel, &QPushButton::clicked, this, &TWindowEditVal::CancelClick);

    Hide = new QCheckBox(this);
    Hide->setObjectName("Hide");
    Hide->setGeometry(8, 105, 174, 17);

    Help = new QPlainTextEdit(this);
    Help->setObjectName("Help");
    Help->setGeometry(8, 135, 350, 121);
    Help->setReadOnly(true);
    Help->setLineWrapMode(QPlainTextEdit::NoWrap);
    Help->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Help->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetBackground(Help, clBtnFace);

    UpDateTimer = new QTimer(this);
    UpDateTimer->setObjectName("UpDateTimer");
    UpDateTimer->setInterval(100);
    connect(UpDateTimer, &QTimer::timeout, this, &TWindowEditVal::UpDateTimerTimer);
    PauseTimer = new QTimer(this);
    PauseTimer->setObjectName("PauseTimer");
    PauseTimer->setInterval(100);
    connect(PauseTimer, &QTimer::timeout, this, &TWindowEditVal::PauseTimerTimer);
}

void TWindowEditVal::FormCreate()
{
    CompactHeight = Cancel->y() + Cancel->height() + EditValue->x();
    ExpandedHeight = Help->y() + Help->height() + EditValue->x();
    PauseTimer->start();
    LoadLanguage();
}

void TWindowEditVal::LoadLanguage()
{
    LoadWindowLanguage("settings/EditValConfig.cfg",
                       {{"Hide", [this](const QString& caption) { Hide->setText(caption); }}}, MainWindow);
}

void TWindowEditVal::SetClientHeight(int height)
{
    setFixedSize(width(), height);
}

void TWindowEditVal::LoadHint()
{
    // Looked up anew (a language change): an activation still to come looks
    // again rather than report the opening's older lookup.
    m_openingHint.reset();
    ReportHint(ShowHint());
}

TWindowEditVal::HintLookup TWindowEditVal::ShowHint()
{
    if (HintFileMissing)
        return HintLookup::NotFound;
    Help->clear();
    QString text;
    const HintLookup found = LookUpHint(text);
    // The height is set once, when it is known: a change of height may move
    // the editor to keep it on the screen.
    SetClientHeight(found == HintLookup::Found ? ExpandedHeight : CompactHeight);
    if (found == HintLookup::Found) {
        Help->setPlainText(text);
        QTextCursor cursor = Help->textCursor();
        cursor.movePosition(QTextCursor::Start);
        Help->setTextCursor(cursor);
    }
    return found;
}

void TWindowEditVal::ReportHint(HintLookup found)
{
    if (found == HintLookup::NoMemory)
        MemoryAllocationFatal(MainWindow);
    if (found == HintLookup::Unreadable) {
        ShowMessageBox(MainWindow, QString::fromStdString(HintPath()) + " not found.", "Error", MessageIcon::Warning);
        HintFileMissing = true;
    }
}

std::string TWindowEditVal::HintPath() const
{
    return AppPath("dictionary/" + UpperHex(ConnectedDevice.VendorId, 4) + UpperHex(ConnectedDevice.ProductId, 4) +
                   "/Hint.hlp");
}

TWindowEditVal::HintLookup TWindowEditVal::LookUpHint(QString& text) const
{
    if (!Connected)
        return HintLookup::NotFound;
    TextLines lines;
    const TextFileStatus status = ReadTextFile(HintPath(), lines);
    if (status == TextFileStatus::NoMemory)
        return HintLookup::NoMemory;
    TextLines found;
    if (status == TextFileStatus::Unreadable ||
        !FindHintText(lines, ObjectEditInfo.Index, ObjectEditInfo.SubIndex, LanguagePack, found))
        return status == TextFileStatus::Unreadable ? HintLookup::Unreadable : HintLookup::NotFound;
    QStringList shown;
    for (const std::string& line : found)
        shown << QString::fromStdString(line);
    text = shown.join('\n');
    return HintLookup::Found;
}

void TWindowEditVal::OpenFor(const TObjectEditInfo& request, const QString& caption, const QString& valueText,
                             QPoint topLeft)
{
    // A new edit starts unedited, whatever the last one left: also without
    // the pause after its write, which would give the focus to Cancel and
    // restart the mirroring in the middle of the new edit's typing when the
    // editor is opened again before a tick has seen it hidden.
    Editing = false;
    WriteIssued = false;
    ObjectEditInfo = request;
    // The page hands its cell's text, which is in the page's radix: the
    // editor shows that radix from the start, not the last edit's.
    ShowRadixButton(ObjectEditInfo.PageRadix);
    ObjectEditInfo.ViewRadix = ObjectEditInfo.PageRadix;
    OwnBy(SourcePage());
    HoldPlace(topLeft, ScreenAreaAt(topLeft));
    // Sized for this object before it is placed: a change of height after
    // the manager has placed it would shift it from the cursor.
    const QSize before = size();
    m_openingHint = ShowHint();
    const QPoint place = FitIntoArea(topLeft, WindowFrame().size(), m_placeArea);
    // Open already, as it was and there: no report of the manager's will follow.
    if (isVisible() && size() == before && WindowFrame().topLeft() == place)
        m_corrections = 0;
    move(place);
    setWindowTitle(caption);
    SetFieldText(valueText);
    UpDateTimer->start();
    if (!PauseTimer->isActive())
        PauseTimer->start();
    // Still the active window (it was hidden while nothing else took the
    // focus): no activation will come, so run its work here.
    const bool alreadyActive = QApplication::activeWindow() == this;
    ShowForm();
    // Its exposure and its moves are the window manager's reports of where
    // it put it.
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
    Cancel->setFocus();
    if (alreadyActive)
        FormActivate();
}

void TWindowEditVal::FormActivate()
{
    TObjectEditInfo& info = ObjectEditInfo;
    // The page's radix comes back, and the field's text with it, converted
    // as a click on that radix's button converts it: Write reads the text in
    // the radix the editor shows, so the two never disagree. A text that
    // would not write the same number so converted (an empty one, no number
    // of the entry, or one the entry cannot hold, which the button would
    // cut) stays as it was typed, in its radix, and Write refuses it with the
    // message it had before: the user never sees it converted.
    const int radix = ConvertsToPageRadix() ? info.PageRadix : info.ViewRadix;
    ShowRadixButton(radix);
    SwitchViewTo(radix);
    const bool numeric = info.ValueClass != TValueClass::Textual;
    RadioHEX->setEnabled(numeric);
    RadioDEC->setEnabled(numeric);
    ShowBits();
    // The mirroring goes on where it ran; where the user has typed, clicked
    // into the field or toggled a bit, it stays off and the edit stays. A
    // return is often the press of a click on Write itself, and a tick
    // while the button is held would put the drive's value in the field.
    // The opening has just looked up the help text: its activation shows
    // what that found. Later activations look again.
    if (m_openingHint) {
        const HintLookup found = *m_openingHint;
        m_openingHint.reset();
        ReportHint(found);
    } else {
        LoadHint();
    }
    Cancel->setFocus();
    SetSourceGridEnabled(false);
}

bool TWindowEditVal::ConvertsToPageRadix() const
{
    const TObjectEditInfo& info = ObjectEditInfo;
    if (info.ViewRadix == info.PageRadix)
        return true;
    ParameterPage* page = SourcePage();
    GridRow cells;
    if (page == nullptr || page->Rows().FindObject(info.Index, info.SubIndex, cells) < 0)
        return false;
    const std::string text = ToStd(EditValue->text());
    const std::string converted =
        FieldShows(RadixSwitchedText(text, info.ValueClass, info.BitWidth, info.PageRadix), info.PageRadix);
    return EncodesAlike(cells[ColType], text, info.ViewRadix, converted, info.PageRadix);
}

std::string TWindowEditVal::FieldShows(const std::string& text, int radix) const
{
    // As EditValueChange filters and cuts a text (while the user edits, or
    // the field has the focus).
    if (!(Editing || EditValue->hasFocus()) || text == "#ERROR")
        return text;
    const TObjectEditInfo& info = ObjectEditInfo;
    const std::string kept = FilterValueText(text, static_cast<uint32_t>(info.ValueClass), radix);
    return LimitValueText(kept, info.ValueClass, info.BitWidth, radix);
}

void TWindowEditVal::ShowRadixButton(int radix)
{
    if (radix == 10)
        RadioDEC->setChecked(true);
    else
        RadioHEX->setChecked(true);
}

ParameterPage* TWindowEditVal::SourcePage() const
{
    return PageOfCode(static_cast<int>(ObjectEditInfo.PageCode));
}

void TWindowEditVal::SetSourceGridEnabled(bool on)
{
    EndGridHold();
    ParameterPage* page = SourcePage();
    if (page)
        page->SetGridHeld(!on);
    DisabledPageCode = on ? 0 : static_cast<int>(ObjectEditInfo.PageCode);
}

void TWindowEditVal::CloseEditor()
{
    hide();
    UpDateTimer->stop();
    SetSourceGridEnabled(true);
}

void TWindowEditVal::CancelClick()
{
    CloseEditor();
}

void TWindowEditVal::FormClose()
{
    UpDateTimer->stop();
    SetSourceGridEnabled(true);
}

void TWindowEditVal::EndGridHold()
{
    if (DisabledPageCode == 0)
        return;
    if (ParameterPage* held = PageOfCode(DisabledPageCode))
        held->SetGridHeld(false);
    DisabledPageCode = 0;
}

void TWindowEditVal::OwnBy(ParameterPage* page)
{
    QWindow* owner = page != nullptr ? page->windowHandle() : nullptr;
    // Made now, or its first showing would make it owned by the main window.
    create();
    QWindow* window = windowHandle();
    if (owner == nullptr || window->transientParent() == owner)
        return;
    // The window system learns of the owner when the window is mapped: one
    // that shows is mapped anew, and placed anew as every opening is.
    if (isVisible())
        hide();
    window->setTransientParent(owner);
}

void TWindowEditVal::HoldPlace(QPoint frameTopLeft, const QRect& area)
{
    m_placeAt = frameTopLeft;
    m_placeArea = area;
    m_corrections = PlacementCorrections;
}

void TWindowEditVal::ManagerPlaced(QPoint clientTopLeft)
{
    const QWindow* window = windowHandle();
    // Until it is mapped and framed, the manager is still at work on it.
    if (m_corrections == 0 || window == nullptr || !window->isExposed())
        return;
    const QMargins margins = window->frameMargins();
    if (margins.isNull())
        return;
    const QRect frame = QRect(clientTopLeft, size()).marginsAdded(margins);
    const QPoint target = FitIntoArea(m_placeAt, frame.size(), m_placeArea);
    if (frame.topLeft() == target) {
        m_corrections = 0;
        return;
    }
    --m_corrections;
    MoveFrameTo(target);
}

void TWindowEditVal::MoveFrameTo(QPoint frameTopLeft)
{
    // The window's, not the widget's: the widget may not yet know of the
    // manager's last move, and would take a move to where it thinks it lies
    // for no move at all. By the frame the manager announces.
    QWindow* window = windowHandle();
    const QMargins margins = window->frameMargins();
    window->setGeometry(QRect(frameTopLeft + QPoint(margins.left(), margins.top()), window->size()));
}

void TWindowEditVal::StayOnScreen()
{
    const QWindow* window = windowHandle();
    if (!isVisible() || window == nullptr || !window->isExposed() || window->frameMargins().isNull())
        return;
    // The window's own geometry, not the widget's: it takes in a move of the
    // manager's (a drag by the title bar) as soon as the manager reports it.
    const QRect frame = window->frameGeometry();
    // It stays where it is (where the user left it), as far as the screen
    // lets.
    const QPoint fitted = FitIntoArea(frame.topLeft(), frame.size(), ScreenAreaAt(frame.center()));
    if (fitted != frame.topLeft())
        MoveFrameTo(fitted);
}

void TWindowEditVal::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    if (!event->spontaneous() && event->size() != event->oldSize())
        StayOnScreen();
}

void TWindowEditVal::WriteClick()
{
    ObjectEditInfo.ValueText = ToStd(EditValue->text());
    ParameterPage* page = SourcePage();
    // A text refused for what it is starts no pause: it stays in the field,
    // to be put right. Any other failure waits for the page's next read,
    // which shows what the drive kept (or closes the editor on a row that
    // can no longer be read).
    if (page != nullptr && page->WriteValue() != RowWriteResult::TextRefused) {
        WriteIssued = true;
        m_editedSinceWrite = false;
    }
    if (Hide->isChecked())
        CloseEditor();
}

void TWindowEditVal::EditValueKeyPress(QChar key)
{
    if (key == QChar('\r') && (EditValue->hasFocus() || Write->hasFocus()))
        WriteClick();
}

bool TWindowEditVal::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == windowHandle() && event->spontaneous()) {
        // Mapped: where the manager put it. Later, each of its moves, a
        // correction's own confirmation among them; but not a move that
        // came in before the program asked for another place.
        const QPoint at = windowHandle()->position();
        if (type == QEvent::Expose && m_corrections == PlacementCorrections)
            ManagerPlaced(at);
        else if (type == QEvent::Move && static_cast<QMoveEvent*>(event)->pos() == at)
            ManagerPlaced(at);
    }
    if (watched == windowHandle() && type == QEvent::MouseButtonPress)
        m_pressed = true;
    else if (watched == windowHandle() && type == QEvent::MouseButtonRelease)
        m_pressed = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
    if (watched == EditValue && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        EditValueClick();
    } else if ((watched == EditValue || watched == Write) && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditValueKeyPress(QChar('\r'));
            return true;
        }
    } else if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QVariant bit = watched->property("bit");
        if (bit.isValid() && static_cast<QWidget*>(watched)->isEnabled())
            BitClick(bit.toInt());
    }
    return TForm::eventFilter(watched, event);
}

void TWindowEditVal::mousePressEvent(QMouseEvent* event)
{
    // A drag from a free spot moves the dialog as its caption bar would; a
    // press on a control (a bit) is that control's, even where the control
    // leaves it unhandled.
    if (childAt(event->position().toPoint()) != nullptr)
        return;
    m_corrections = 0;
    m_drag.Press(event->button(), event->globalPosition().toPoint());
}

void TWindowEditVal::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.Track(event);
}

void TWindowEditVal::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.Track(event);
}

void TWindowEditVal::PauseTimerTimer()
{
    const int pageCode = static_cast<int>(ObjectEditInfo.PageCode);
    if (!isVisible()) {
        WriteIssued = false;
    } else if (WriteIssued && pageCode >= 1 && pageCode <= PageCodeCount && PageRefreshed[pageCode - 1] &&
               !PressHeld()) {
        WriteIssued = false;
        // An edit begun since the Write stays as it is, with the focus.
        if (!m_editedSinceWrite) {
            Editing = false;
            Cancel->setFocus();
            UpDateTimer->start();
        }
    }
    ParameterPage* page = SourcePage();
    if (page && !page->IsShowing()) {
        hide();
        UpDateTimer->stop();
        page->SetGridHeld(false);
    }
    if (!Connected) {
        hide();
        UpDateTimer->stop();
        // The edit is over: the page's own state decides its grid from now
        // on (disabled while offline, enabled after its next load).
        EndGridHold();
    }
    // Closed, nothing updating, no grid held and no write pending (a write
    // is dropped by the tick after the close): the next OpenFor starts it.
    if (!isVisible() && !UpDateTimer->isActive() && DisabledPageCode == 0 && !WriteIssued)
        PauseTimer->stop();
}

void TWindowEditVal::SetFieldText(const QString& text)
{
    if (EditValue->text() != text)
        EditValue->setText(text);
}

bool TWindowEditVal::PressHeld()
{
    // A release that went to another window ends the editor's press too:
    // the application knows every button is up.
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        m_pressed = false;
    return m_pressed;
}

void TWindowEditVal::UpDateTimerTimer()
{
    ParameterPage* page = SourcePage();
    if (!page || PressHeld())
        return;
    TObjectEditInfo& info = ObjectEditInfo;
    info.PageRadix = static_cast<uint8_t>(page->Radix());
    const PageRows& rows = page->Rows();
    GridRow cells;
    const int found = rows.FindObject(info.Index, info.SubIndex, cells);
    if (found < 0 || cells[ColValue] == "#ERROR") {
        UpDateTimer->stop();
        hide();
        SetSourceGridEnabled(true);
        return;
    }
    if (info.ValueClass == TValueClass::Textual) {
        SetFieldText(QString::fromStdString(cells[ColValue]));
        return;
    }
    // Read in the radix the cell was written in, which lags the page's
    // Radix by up to one polling pass after a HEX/DEC switch.
    const int cellRadix = rows.ValueRadix(found) != 0 ? rows.ValueRadix(found) : info.PageRadix;
    const int64_t value = static_cast<int64_t>(CellTextToNumber(cells[ColValue], cellRadix));
    if (value == info.NumericValue)
        return;
    info.NumericValue = value;
    std::string text = NumberToText(value, info.ValueClass, info.ViewRadix);
    if (info.ViewRadix == 16)
        text = CutHexToWidth(text, info.BitWidth);
    SetFieldText(QString::fromStdString(text));
    ShowBits();
}

void TWindowEditVal::EditValueClick()
{
    StartManualEdit();
}

void TWindowEditVal::StartManualEdit()
{
    UpDateTimer->stop();
    Editing = true;
    m_editedSinceWrite = true;
}

void TWindowEditVal::EditValueChange()
{
    if (m_inChange)
        return;
    if (EditValue->hasFocus())
        StartManualEdit();
    if (!Editing)
        return;
    const QString current = EditValue->text();
    if (current == "#ERROR")
        return;
    TObjectEditInfo& info = ObjectEditInfo;
    const std::string text = FieldShows(ToStd(current), info.ViewRadix);
    m_inChange = true;
    SetFieldText(QString::fromStdString(text));
    m_inChange = false;
    if (isVisible() && EditValue->isEnabled())
        EditValue->setFocus();
    EditValue->setCursorPosition(static_cast<int>(EditValue->text().size()));
    if (text.empty()) {
        info.NumericValue = 0;
        ShowBits();
        return;
    }
    if (info.ValueClass == TValueClass::Textual)
        return;
    if (info.ViewRadix == 10)
        info.NumericValue = static_cast<int64_t>(DecimalTextToUInt64(text));
    else if (info.ViewRadix == 16)
        info.NumericValue = static_cast<int64_t>(HexToUInt64(text.c_str()));
    ShowBits();
}

void TWindowEditVal::RadioHEXClick()
{
    SwitchViewTo(16);
}

void TWindowEditVal::RadioDECClick()
{
    SwitchViewTo(10);
}

void TWindowEditVal::SwitchViewTo(int radix)
{
    TObjectEditInfo& info = ObjectEditInfo;
    if (info.ViewRadix == radix)
        return;
    info.ViewRadix = static_cast<uint8_t>(radix);
    if (info.ValueClass == TValueClass::Textual)
        return;
    SetFieldText(
        QString::fromStdString(RadixSwitchedText(ToStd(EditValue->text()), info.ValueClass, info.BitWidth, radix)));
}

void TWindowEditVal::BitClick(int bit)
{
    StartManualEdit();
    ObjectEditInfo.NumericValue ^= static_cast<int64_t>(1ULL << bit);
    FitValueToWidth();
    ShowValue();
    ShowBits();
}

void TWindowEditVal::FitValueToWidth()
{
    ObjectEditInfo.NumericValue =
        ::FitValueToWidth(ObjectEditInfo.NumericValue, ObjectEditInfo.ValueClass, ObjectEditInfo.BitWidth);
}

void TWindowEditVal::ShowValue()
{
    const TObjectEditInfo& info = ObjectEditInfo;
    Editing = false;
    if (info.ValueClass != TValueClass::Textual) {
        std::string text = NumberToText(info.NumericValue, info.ValueClass, info.ViewRadix);
        if (info.ViewRadix == 16)
            text = CutHexToWidth(text, info.BitWidth);
        SetFieldText(QString::fromStdString(text));
    }
    Editing = true;
}

void TWindowEditVal::ShowBits()
{
    const TObjectEditInfo& info = ObjectEditInfo;
    const bool writable = info.Writable != 0;
    EditValue->setEnabled(writable);
    Write->setEnabled(writable);
    const uint32_t low = static_cast<uint32_t>(info.NumericValue);
    for (int bit = 0; bit < 32; ++bit) {
        QLabel* label = Bits[static_cast<size_t>(bit)];
        const int byte = bit / 8;
        const bool inside = info.ValueClass != TValueClass::Textual && (byte == 0 || info.BitWidth > 8 * byte);
        if (!inside) {
            SetBackground(label, clGray);
            label->setEnabled(false);
            continue;
        }
        const bool set = (low >> bit) & 1;
        SetBackground(label, writable ? (set ? clLime : clGreen) : (set ? clRed : clMaroon));
        label->setEnabled(writable);
    }
}
