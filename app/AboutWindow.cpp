/*
 * Builds a frameless About window whose white sunken panel holds a picture, a product label, a
 * link label with the maker's address and a "[X]" label. Every mouse press on the panel, the
 * picture or the labels passes through eventFilter. A left press on the panel or picture goes to
 * FormMouseDown, which starts a drag in m_drag. A press on a label is only remembered, and it
 * becomes a click when the release lands on the same label. Enter and Leave on the two active
 * labels swap their colour and italics. The picture is decoded on the first show rather than at
 * construction.
 */
#include "app/AboutWindow.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/Windows.h"
#include "platform/Desktop.h"

namespace {
// The colour of a link label at rest; HoverLeave puts it back.
const QColor LinkRest(0xFF, 0x00, 0x00);   // clRed
// The colour of a link label under the mouse, set by HoverEnter; the Name label keeps it at all
// times.
const QColor LinkHover(0x00, 0x00, 0xFF);  // clBlue

// Changes only the WindowText role, so the label keeps the rest of its palette, such as the
// panel's white background.
void SetTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Creates each label of the panel with the same design font; the caller picks the position and the
// starting colour.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry, const QColor& colour)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setFont(TForm::DesignFont(16, true));
    SetTextColour(label, colour);
    return label;
}
}  // namespace

// The window is a fixed 433 by 137 and the panel fills it exactly, so every press inside the
// window lands on the panel or on one of its children.
TWindowAbout::TWindowAbout(QWidget* owner) : TForm("WindowAbout", "TWindowAbout", owner)
{
    CenterOverMainFormOnFirstShow();
    // With no frame there is no title bar to move or close the window, so dragging the body and
    // the "[X]" label take over those jobs.
    setWindowFlag(Qt::FramelessWindowHint, true);
    setWindowTitle("About...");
    setFont(DesignFont(12));
    setFixedSize(433, 137);

    Panel = new QFrame(this);
    Panel->setObjectName("Panel");
    Panel->setGeometry(0, 0, 433, 137);
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel->setAutoFillBackground(true);
    QPalette panelPalette = Panel->palette();
    panelPalette.setColor(QPalette::Window, Qt::white);
    panelPalette.setColor(QPalette::WindowText, Qt::black);
    Panel->setPalette(panelPalette);

    Image = new QLabel(Panel);
    Image->setObjectName("Image");
    Image->setGeometry(8, 6, 409, 81);
    Image->setScaledContents(true);  // the picture comes with the first show

    Name = MakeLabel(Panel, "Name", "Tessaline Brivel V1.0", QRect(8, 84, 245, 19), LinkHover);

    www = MakeLabel(Panel, "www", QString::fromLatin1(MakerWebAddress), QRect(8, 101, 113, 19), LinkRest);
    // The underline marks it as a link. Its width then follows the underlined text's size hint,
    // kept between 113 and 380: a hint of 250 stays 250, 90 grows to 113, and 450 is cut to 380.
    QFont wwwFont = www->font();
    wwwFont.setUnderline(true);
    www->setFont(wwwFont);
    // The design width holds a short address only; the link must stay whole
    // and clear of "[X]".
    www->resize(qBound(113, www->sizeHint().width(), 380), 19);
    www->setCursor(Qt::PointingHandCursor);

    // The label's right edge is pinned at 417, the right edge of the picture (8 + 409). A width of
    // 27 puts its left edge at 390, as designed, and a wider hint of 31 moves it left to 386.
    close = MakeLabel(Panel, "close", "[X]", QRect(390, 101, 27, 19), LinkRest);
    close->resize(qMax(27, close->sizeHint().width()), 19);
    close->move(417 - close->width(), 101);

    // The filter sees every press, move, release, enter and leave on these widgets before they do,
    // which is how the labels become links and the panel and picture become drag handles.
    for (QWidget* watched : std::initializer_list<QWidget*>{Panel, Image, Name, www, close})
        watched->installEventFilter(this);
}

// The check means the file is read once, on the first show. A file that gives a null picture is
// tried again on each later show.
void TWindowAbout::showEvent(QShowEvent* event)
{
    // Decoding the picture costs a start-up a few per cent: only a shown
    // window needs it.
    if (Image->pixmap().isNull())
        Image->setPixmap(PictureFromFile(AppPath(AboutPictureFile)));
    TForm::showEvent(event);
}

// Only the left button starts a drag. m_drag then follows the moves and the release through Track.
void TWindowAbout::FormMouseDown(Qt::MouseButton button, const QPoint& globalPos)
{
    if (button == Qt::LeftButton)
        m_drag.Press(button, globalPos);
}

// A press on the panel behaves exactly like a press on the bare form.
void TWindowAbout::PanelMouseDown(Qt::MouseButton button, const QPoint& globalPos) { FormMouseDown(button, globalPos); }

// A press on the picture behaves exactly like a press on the bare form.
void TWindowAbout::ImageMouseDown(Qt::MouseButton button, const QPoint& globalPos) { FormMouseDown(button, globalPos); }

// The event is accepted so the press stops here and does not travel on to a parent.
void TWindowAbout::mousePressEvent(QMouseEvent* event)
{
    FormMouseDown(event->button(), event->globalPosition().toPoint());
    event->accept();
}

// While m_drag reports that it has taken the move, the base form never sees it.
void TWindowAbout::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drag.Track(event))
        TForm::mouseMoveEvent(event);
}

// The release that ends a drag is taken by m_drag; any other release goes to the base form.
void TWindowAbout::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_drag.Track(event))
        TForm::mouseReleaseEvent(event);
}

// Presses on watched widgets are all consumed. A move or release goes first to m_drag, and a
// release on a label can fire a click. Enter and Leave only restyle, then continue to the base
// filter.
bool TWindowAbout::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool isLabel = watched == Name || watched == www || watched == close;

    if (type == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (isLabel) {
            // Taken here so the press does not travel on to the panel and move the window.
            m_pressedLabel = mouse->button() == Qt::LeftButton ? static_cast<QLabel*>(watched) : nullptr;
            return true;
        }
        if (watched == Panel)
            PanelMouseDown(mouse->button(), mouse->globalPosition().toPoint());
        else if (watched == Image)
            ImageMouseDown(mouse->button(), mouse->globalPosition().toPoint());
        // Panel and picture presses are consumed after routing, so they never reach the form's own
        // mousePressEvent as well.
        return true;
    }
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
        // A release that ends a drag never counts as a click.
        if (m_drag.Track(event))
            return true;
        if (type == QEvent::MouseButtonRelease && isLabel) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            QLabel* pressed = m_pressedLabel;
            m_pressedLabel = nullptr;
            // Qt hands the release to the widget that took the press, so the check here is that
            // the pointer is still inside that label. Pressing on www, sliding off and releasing
            // outside it opens nothing.
            const bool inside = pressed == watched && pressed->rect().contains(mouse->position().toPoint());
            if (inside && mouse->button() == Qt::LeftButton) {
                // Name is remembered like the others, but a release on it does nothing.
                if (pressed == www)
                    wwwClick();
                else if (pressed == close)
                    closeClick();
            }
            return true;
        }
        return false;
    }
    // Enter and Leave are not consumed; they go on to the base filter after the restyling.
    if (type == QEvent::Enter) {
        if (watched == www)
            wwwMouseEnter();
        else if (watched == close)
            closeMouseEnter();
    } else if (type == QEvent::Leave) {
        if (watched == www)
            wwwMouseLeave();
        else if (watched == close)
            closeMouseLeave();
    }
    return TForm::eventFilter(watched, event);
}

// The address that opens is the same text shown as the label's caption.
void TWindowAbout::wwwClick() { ShellOpen(this, QString::fromLatin1(MakerWebAddress)); }

// Hiding, rather than closing, keeps the window and its decoded picture for the next About click.
void TWindowAbout::closeClick() { hide(); }

void TWindowAbout::wwwMouseEnter() { HoverEnter(www); }
void TWindowAbout::wwwMouseLeave() { HoverLeave(www); }
void TWindowAbout::closeMouseEnter() { HoverEnter(close); }
void TWindowAbout::closeMouseLeave() { HoverLeave(close); }

// Blue and italic under the mouse. The function is static because it touches only the label it is
// given.
void TWindowAbout::HoverEnter(QLabel* label)
{
    SetTextColour(label, LinkHover);
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
}

// Back to red and upright, which undoes HoverEnter exactly.
void TWindowAbout::HoverLeave(QLabel* label)
{
    SetTextColour(label, LinkRest);
    QFont font = label->font();
    font.setItalic(false);
    label->setFont(font);
}
