#include "gui/common/filedialogs.h"

#include <utility>

#include <QFileDialog>

namespace {
FileDialogHook& hookSlot() {
    static FileDialogHook hook;
    return hook;
}
} // namespace

FileDialogHook SetFileDialogHook(FileDialogHook hook) {
    return std::exchange(hookSlot(), std::move(hook));
}

QString RunFileDialog(QFileDialog& dialog) {
    if (const FileDialogHook& hook = hookSlot())
        return hook(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // The dialog keeps its folder, so the next run starts where this one ended.
    return dialog.selectedFiles().value(0);
}
