#include "platform/Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <algorithm>
#include <functional>
#include <utility>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionGroupBox>
#include <QWindow>

static QPointer<QWidget> s_mainForm;

namespace {
// Hands on the presses that reach a window, ahead of its widgets, and lets
// them through. An object of its own: a form's own filter may take presses.
class PressWatch : public QObject {
public:
    PressWatch(QObject* parent, std::function<void()> pressed) : QObject(parent), m_pressed(std::move(pressed)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_pressed();
        return false;
    }

private:
    std::function<void()> m_pressed;
};
}  // namespace

TForm::TForm(const QString& formName, const QString& className, QWidget* owner)
    : QWidget(owner != nullptr ? owner : s_mainForm.data(), Qt::Window), m_className(className)
{
    setWindowFlags(FormWindowType());
    setObjectName(formName);
    setWindowTitle(formName);
    setFont(DesignFont(11));
    m_pressWatch = new PressWatch(this, [this] { WindowPressed(); });
}

void TForm::ShowForm()
{
    show();
    raise();
    activateWindow();
}

void TForm::SetMainForm(QWidget* mainForm) { s_mainForm = mainForm; }

Qt::WindowType TForm::FormWindowType() const
{
    return parentWidget() != nullptr ? Qt::Dialog : Qt::Window;
}

void TForm::SetClientSize(int width, int height) { resize(width, height); }

void TForm::SetFixedBorder(int clientWidth, int clientHeight)
{
    setWindowFlags(FormWindowType() | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(clientWidth, clientHeight);
}

void TForm::CenterOver(const QWidget* other)
{
    QRect area;
    if (other != nullptr && other->isVisible())
        area = other->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

QRect TForm::WindowFrame() const
{
    // A hidden window has no frame of the manager's: its margins mean nothing.
    const QWindow* window = windowHandle();
    if (isVisible() && window != nullptr && window->isExposed())
        return geometry().marginsAdded(window->frameMargins());
    return frameGeometry();
}

QPoint TForm::FitIntoArea(QPoint wanted, QSize frameSize, const QRect& area)
{
    QPoint fitted = wanted;
    fitted.setX(std::max(area.left(), std::min(fitted.x(), area.right() + 1 - frameSize.width())));
    fitted.setY(std::max(area.top(), std::min(fitted.y(), area.bottom() + 1 - frameSize.height())));
    return fitted;
}

QFont TForm::DesignFont(int pixelHeight, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

void TForm::showEvent(QShowEvent* event)
{
    m_showing = true;
    // Installed again, it still filters once.
    if (QWindow* window = windowHandle())
        window->installEventFilter(m_pressWatch);
    if (m_centerOnFirstShow && !m_placed) {
        m_placed = true;
        CenterOver(s_mainForm);
    }
    QWidget::showEvent(event);
    if (!event->spontaneous())  // not when the window manager restores it
        FormShow();
}

void TForm::hideEvent(QHideEvent* event)
{
    m_activatedAheadOfClick = false;
    if (!event->spontaneous())
        m_showing = false;
    QWidget::hideEvent(event);
}

void TForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();  // a tool window only hides: it lives until the program ends
}

void TForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The window manager's focus may come late, after the window was hidden
    // again: a hidden window is not activated.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible() &&
        !std::exchange(m_activatedAheadOfClick, false))
        FormActivate();
}

void TForm::WindowPressed()
{
    // A click on a window that is not active activates it, and a window's
    // activation comes before the click that caused it: the click's work (the
    // focus it gives, a choice it makes) stands. A window manager may deliver
    // the activation after the click instead, so its work runs here, at the
    // press, and not again when the activation arrives.
    if (isVisible() && !isActiveWindow() && !m_activatedAheadOfClick) {
        m_activatedAheadOfClick = true;
        FormActivate();
    }
}

QLabel* NewNamedLabel(QWidget* parent, const char* name, int left, int top)
{
    auto* label = new QLabel(name, parent);
    label->setObjectName(name);
    label->move(left, top);
    label->adjustSize();
    return label;
}

namespace {
// Group boxes the form library's way. Qt's styles draw the caption above the
// frame and start the frame a caption's height down, where the design has
// its first row of children; the form library draws the frame from half the
// caption's height, as an etched line two pixels wide, with the caption on
// the line at 8 pixels from the left, and leaves the inside unfilled.
class FormGroupBoxStyle : public QProxyStyle {
public:
    static constexpr int CaptionLeft = 8;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        if (control != CC_GroupBox)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const QRect box = option->rect;
        const int captionHeight = option->fontMetrics.height();
        switch (part) {
        case SC_GroupBoxFrame:
            return box.adjusted(0, captionHeight / 2 - 1, 0, 0);
        case SC_GroupBoxLabel: {
            const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
            const QString text = group != nullptr ? group->text : QString();
            if (text.isEmpty())
                return {};
            const QRect caption = option->fontMetrics.boundingRect(text);
            return {box.left() + CaptionLeft, box.top(), caption.width(), captionHeight};
        }
        case SC_GroupBoxContents:
            return box.adjusted(2, captionHeight, -2, -2);
        default:
            return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || group == nullptr) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);
        const QPalette& palette = option->palette;
        painter->save();
        // Etched: a light rectangle one pixel down and right of a dark one.
        painter->setPen(palette.color(QPalette::Light));
        painter->drawRect(frame.adjusted(1, 1, -1, -1));
        painter->setPen(palette.color(QPalette::Mid));
        painter->drawRect(frame.adjusted(0, 0, -2, -2));
        const QRect caption = subControlRect(control, option, SC_GroupBoxLabel, widget);
        if (caption.isValid()) {
            painter->fillRect(caption, palette.brush(QPalette::Window));
            drawItemText(painter, caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette,
                         (option->state & State_Enabled) != 0, group->text, QPalette::WindowText);
        }
        painter->restore();
    }
};

QStyle* GroupBoxStyle()
{
    // One for the whole run, gone with the application object.
    static QPointer<QStyle> style;
    if (style.isNull()) {
        style = new FormGroupBoxStyle;
        style->setParent(qApp);
    }
    return style;
}
}  // namespace

QGroupBox* NewGroupBox(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* box = new QGroupBox(name, parent);
    box->setObjectName(name);
    box->setStyle(GroupBoxStyle());
    box->setGeometry(geometry);
    return box;
}

QRect GroupBoxInside(const QGroupBox* box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxFrame;
    const QRect frame = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, box);
    return frame.adjusted(2, 2, -2, -2);
}

void CondenseToFit(QLabel* label, int right)
{
    constexpr int Narrowest = 80;  // percent of the face's own width
    QFont font = label->font();
    for (int stretch = 100; stretch >= Narrowest; --stretch) {
        font.setStretch(stretch);
        if (label->x() + QFontMetrics(font).horizontalAdvance(label->text()) <= right)
            break;
    }
    label->setFont(font);
    label->adjustSize();
}
