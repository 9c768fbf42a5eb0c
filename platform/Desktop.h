// Desktop services with test seams: opening an address in the desktop's
// browser, the system beep and flashing a window to draw attention.
#pragma once

#include <QString>
#include <functional>

class QWidget;

void ShellOpen(QWidget* owner, const QString& address);  // result ignored
void SystemBeep();
void FlashWindow(QWidget* window, int count, int intervalMs);

struct DesktopHooks {
    std::function<void(const QString&)> ShellOpen;
    std::function<void()> Beep;
    std::function<void(QWidget*, int, int)> Flash;
};
// Replaces the services (tests); empty members keep the real ones.
void SetDesktopHooks(DesktopHooks hooks);
