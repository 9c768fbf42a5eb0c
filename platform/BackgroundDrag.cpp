/*
 * Tracks a press on a free spot of the window through Idle, Pressed and Moving. Press records the
 * pointer and the window's position. Track then moves the window by the pointer's offset from the
 * press, and goes back to Idle when the button comes up.
 */
#include "platform/BackgroundDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

void BackgroundDrag::Press(Qt::MouseButton button, QPoint globalPos)
{
    m_state = State::Pressed;
    m_button = button;
    m_pressAt = globalPos;
    // The window's own idea, which takes in the manager's moves first.
    const QWindow* window = m_window->windowHandle();
    m_windowAtPress = window != nullptr ? window->framePosition() : m_window->pos();
}

bool BackgroundDrag::Track(const QEvent* event)
{
    if (m_state == State::Idle)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonRelease) {
        if (mouse->button() == m_button)
            m_state = State::Idle;
        return true;
    }
    if (event->type() != QEvent::MouseMove)
        return false;
    if (!(mouse->buttons() & m_button)) {
        m_state = State::Idle; // its release went elsewhere
        return true;
    }
    const QPoint moved = mouse->globalPosition().toPoint() - m_pressAt;
    // With a drag distance of 10, a move of 6 right and 5 down (length 11) starts Moving, and the
    // window goes to its press position plus (6, 5).
    if (m_state == State::Pressed && moved.manhattanLength() >= QApplication::startDragDistance())
        m_state = State::Moving;
    if (m_state == State::Moving)
        m_window->move(m_windowAtPress + moved);
    return true;
}
