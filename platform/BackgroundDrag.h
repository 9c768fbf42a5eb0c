// Moving a window by a drag on a free spot of it, as by its caption bar.
// The move starts only once the pointer has gone the platform's drag
// distance with the button still held, so a press alone or a tap moves
// nothing; from then on the window follows the pointer until the button
// comes up. The window is moved here rather than handed to the window
// manager: a manager handed a move after the button came up (a tap, or a
// program that is slow to see the drag) moves the window with the pointer,
// no button held, until the next click.
#pragma once

#include <QPoint>
#include <Qt>

class QEvent;
class QWidget;

class BackgroundDrag {
public:
    explicit BackgroundDrag(QWidget* window) : m_window(window) {}

    // A press of `button` on a free spot of the window, at `globalPos`.
    void Press(Qt::MouseButton button, QPoint globalPos);
    // A mouse move or release of the window or one of its children: true
    // when it belongs to a drag (the caller leaves it alone then).
    bool Track(const QEvent* event);

private:
    enum class State { Idle, Pressed, Moving };
    QWidget* m_window;
    State m_state = State::Idle;
    Qt::MouseButton m_button = Qt::NoButton;
    QPoint m_pressAt;       // the pointer at the press
    QPoint m_windowAtPress; // the window's frame position at the press
};
