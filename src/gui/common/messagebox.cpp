/*
 * Answers a message request by one of three routes, tried in this order: standard error once that
 * switch is on, the hook if one is set, else a modal QMessageBox. The shorter overload packs its
 * arguments into a request and takes the same path. Nothing here turns the switch off again.
 */
#include "gui/common/messagebox.h"

#include <atomic>
#include <cstdio>
#include <utility>

#include <QApplication>

#include "core/platform/trace.h"

namespace {
MessageBoxHook& hookSlot() {
    static MessageBoxHook hook;
    return hook;
}
std::atomic<bool> g_toStandardError{false};

// The order of the list decides: Ok and Cancel give Cancel, Yes and No give No. Yes alone matches
// nothing and gives NoButton.
QMessageBox::StandardButton WayOut(QMessageBox::StandardButtons buttons) {
    for (const QMessageBox::StandardButton button : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
        if (buttons.testFlag(button))
            return button;
    return QMessageBox::NoButton;
}
} // namespace

void SendMessagesToStandardError() {
    g_toStandardError = true;
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    return std::exchange(hookSlot(), std::move(hook));
}

QMessageBox::StandardButton ShowMessage(QWidget* parent, const SMessageRequest& request) {
    if (g_toStandardError) {
        const QString line =
            request.caption.isEmpty() ? request.text : request.caption + QStringLiteral(": ") + request.text;
        std::fprintf(stderr, "%s\n", qUtf8Printable(line));
        Trace(line);
        return WayOut(request.buttons);
    }
    if (const MessageBoxHook& hook = hookSlot())
        return hook(request);
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, parent);
    // Set before exec(), since Qt hides a visible widget when its window flags change.
    if (request.topmost) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        box.setWindowModality(Qt::ApplicationModal);
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton ShowMessage(QWidget* parent, const QString& text, const QString& caption,
                                        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons) {
    return ShowMessage(parent, SMessageRequest{text, caption, icon, buttons, false});
}
