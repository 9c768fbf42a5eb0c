/*
 * Routes every message box through one function. On the GUI thread the box is shown at once; from
 * another thread it is posted to the GUI thread by a blocking queued call, and the caller waits
 * for the answer. Showing means calling the installed handler if one is set. Otherwise it means a
 * real QMessageBox, or, when TESSALINE_MESSAGE_LOG names a file, a line appended to that file and
 * an automatic answer. The handler is guarded by a mutex but is copied out and called outside it,
 * so a handler may replace the handler or show further boxes without blocking on the lock.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTextStream>
#include <QThread>
#include <mutex>

namespace {
// Held only while the handler is copied or swapped, not while a box is open.
std::mutex s_handlerLock;
MessageBoxHandler s_handler;

// topLevelWidgets also lists hidden windows, so visibility is tested along with the flag.
bool AnyStayOnTopWindowShowing()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

MessageResult ShowRealBox(const MessageBoxRequest& request)
{
    // TESSALINE_MESSAGE_LOG lets a test run the real program unattended:
    // each box is appended to that file and answered with its first button.
    const QByteArray log = qgetenv("TESSALINE_MESSAGE_LOG");
    if (!log.isEmpty()) {
        QFile file(QString::fromLocal8Bit(log));
        if (file.open(QIODevice::Append | QIODevice::Text)) {
            QTextStream out(&file);
            // One line per box: caption, icon as its enum number, owner's object name (empty
            // without owner), and text with line breaks escaped so each box stays on one line of
            // the log.
            out << request.Caption << '|' << static_cast<int>(request.Icon) << '|'
                << (request.Owner ? request.Owner->objectName() : QString()) << '|'
                << QString(request.Text).replace('\n', "\\n").replace('\r', "\\r") << '\n';
        }
        return request.Buttons == MessageButtons::YesNo ? MessageResult::Yes : MessageResult::Ok;
    }
    QMessageBox box(request.Owner);
    // A box beneath a stay-on-top window (the value editor) would wait for
    // an answer the user cannot see: it joins them on top, as the newest.
    if (AnyStayOnTopWindowShowing())
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setText(request.Text);
    box.setWindowTitle(request.Caption);
    switch (request.Icon) {
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    if (request.Buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Closing the box without pressing Yes (Escape or the close box) counts as No.
        return box.exec() == QMessageBox::Yes ? MessageResult::Yes : MessageResult::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MessageResult::Ok;
}

MessageResult ShowOnThisThread(const MessageBoxRequest& request)
{
    MessageBoxHandler handler;
    {
        std::lock_guard lock(s_handlerLock);
        handler = s_handler;
    }
    // An empty std::function tests false, so an unset or cleared handler falls back to the real
    // box.
    return handler ? handler(request) : ShowRealBox(request);
}
}  // namespace

MessageResult ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon,
                             MessageButtons buttons)
{
    const MessageBoxRequest request{owner, text, caption, icon, buttons};
    // Without an application object there is no GUI thread to post to, so the box is shown on the
    // calling thread. On the GUI thread a blocking queued call would wait on itself, which is why
    // that case is shown directly.
    if (qApp == nullptr || QThread::currentThread() == qApp->thread())
        return ShowOnThisThread(request);
    MessageResult result = MessageResult::Ok;
    // The lambda captures request and result by reference; both stay alive because the blocking
    // connection holds this thread until the GUI thread has run the lambda and written result.
    QMetaObject::invokeMethod(
        qApp, [&] { result = ShowOnThisThread(request); }, Qt::BlockingQueuedConnection);
    return result;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard lock(s_handlerLock);
    // The previous handler is returned so a test can put it back afterwards.
    MessageBoxHandler previous = std::move(s_handler);
    s_handler = std::move(handler);
    return previous;
}

void ShowException(const QString& message)
{
    ShowMessageBox(nullptr, message, QApplication::applicationName(), MessageIcon::Error);
}
