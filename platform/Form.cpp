#include "platform/Form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TForm::TForm(const QString& formName, const QString& className, QWidget* owner)
    : QWidget(owner, Qt::Window), m_className(className)
{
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

static QWidget* s_mainForm = nullptr;

void TForm::SetMainForm(QWidget* mainForm) { s_mainForm = mainForm; }

void TForm::SetClientSize(int width, int height) { resize(width, height); }

void TForm::SetFixedBorder(int clientWidth, int clientHeight)
{
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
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
    FormShow();
}

void TForm::hideEvent(QHideEvent* event)
{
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
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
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
