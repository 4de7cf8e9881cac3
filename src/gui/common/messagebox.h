#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// Every message box of the program goes through ShowMessage, so that tests can answer it without
// a modal loop: a hook set with SetMessageBoxHook receives the request and returns the button.
struct SMessageRequest {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    bool topmost = false;
};

using MessageBoxHook = std::function<QMessageBox::StandardButton(const SMessageRequest&)>;

// Returns the previous hook; an empty hook restores the real message boxes.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// From here on no box is shown: the program is ending on a signal (a shutdown, a closed terminal)
// and must not wait for anyone. Each message goes to standard error and the trace instead, and the
// answer is the box's way out (Cancel, No or Ok).
void SendMessagesToStandardError();

QMessageBox::StandardButton ShowMessage(QWidget* parent, const SMessageRequest& request);
QMessageBox::StandardButton ShowMessage(QWidget* parent, const QString& text, const QString& caption,
                                        QMessageBox::Icon icon = QMessageBox::Information,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok);
