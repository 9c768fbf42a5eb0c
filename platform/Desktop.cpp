/*
 * Each service calls its hook when the shared hooks hold one. Otherwise it uses Qt: opening the
 * address as user input, the application beep, or an alert plus a timed opacity blink.
 */
#include "platform/Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

static DesktopHooks s_hooks;

void SetDesktopHooks(DesktopHooks hooks) { s_hooks = std::move(hooks); }

void ShellOpen(QWidget*, const QString& address)
{
    if (s_hooks.ShellOpen) {
        s_hooks.ShellOpen(address);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

void SystemBeep()
{
    if (s_hooks.Beep) {
        s_hooks.Beep();
        return;
    }
    QApplication::beep();
}

void FlashWindow(QWidget* window, int count, int intervalMs)
{
    if (s_hooks.Flash) {
        s_hooks.Flash(window, count, intervalMs);
        return;
    }
    if (window == nullptr)
        return;
    QApplication::alert(window, count * intervalMs);
    // Blink the window's opacity as a visible flash where alerts do nothing.
    QPointer<QWidget> target(window);
    // The 2*count timers alternate half and full opacity. For count 3 and 200 ms, the window dims
    // at 0, 400 and 800 ms, is restored at 200, 600 and 1000 ms, and is reset at 1200 ms.
    for (int i = 0; i < 2 * count; ++i) {
        QTimer::singleShot(i * intervalMs, window, [target, i] {
            if (target)
                target->setWindowOpacity(i % 2 == 0 ? 0.5 : 1.0);
        });
    }
    QTimer::singleShot(2 * count * intervalMs, window, [target] {
        if (target)
            target->setWindowOpacity(1.0);
    });
}
