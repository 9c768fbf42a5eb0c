// Every message box of the program goes through ShowMessageBox, so tests can
// replace the box by a handler that records it and answers.
#pragma once

#include <QString>
#include <functional>

class QWidget;

enum class MessageIcon { Error, Warning, Information, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageResult { Ok, Yes, No };

struct MessageBoxRequest {
    QWidget* Owner = nullptr;  // null: a box without owner
    QString Text;
    QString Caption;
    MessageIcon Icon = MessageIcon::Error;
    MessageButtons Buttons = MessageButtons::Ok;
};

using MessageBoxHandler = std::function<MessageResult(const MessageBoxRequest&)>;

// Shows a modal box and returns the user's answer. From a worker thread the
// box is shown on the GUI thread and the caller waits for the answer.
MessageResult ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon,
                             MessageButtons buttons = MessageButtons::Ok);

// Replaces how boxes are shown (tests); returns the handler it replaced.
// An empty handler restores the real boxes.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The platform's display of an exception that escaped a handler.
void ShowException(const QString& message);
