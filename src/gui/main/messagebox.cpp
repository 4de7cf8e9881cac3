/*
 * Puts every message through one request-based function that a process-wide hook can take over.
 * The shorter overload packs its arguments into a request without the topmost flag. The hook is
 * asked first, and a real QMessageBox is built only when none is set.
 */
#include "gui/main/messagebox.h"

#include <utility>

#include <QApplication>

namespace {
MessageBoxHook& hookSlot() {
    static MessageBoxHook hook;
    return hook;
}
} // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    // Hands back the hook that was set before, so the caller can restore it; an empty hook brings
    // the real boxes back.
    return std::exchange(hookSlot(), std::move(hook));
}

QMessageBox::StandardButton ShowMessage(QWidget* parent, const SMessageRequest& request) {
    if (const MessageBoxHook& hook = hookSlot())
        return hook(request);
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, parent);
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
