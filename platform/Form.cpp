#include "platform/Form.h"

#include <QCloseEvent>
#include <algorithm>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QWindow>

static QPointer<QWidget> s_mainForm;

TForm::TForm(const QString& formName, const QString& className, QWidget* owner)
    : QWidget(owner != nullptr ? owner : s_mainForm.data(), Qt::Window), m_className(className)
{
    setWindowFlags(FormWindowType());
    setObjectName(formName);
    setWindowTitle(formName);
    setFont(DesignFont(11));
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
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        FormActivate();
}

QLabel* NewNamedLabel(QWidget* parent, const char* name, int left, int top)
{
    auto* label = new QLabel(name, parent);
    label->setObjectName(name);
    label->move(left, top);
    label->adjustSize();
    return label;
}
