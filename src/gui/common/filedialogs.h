#pragma once

#include <QString>

#include <functional>

class QFileDialog;

// Every file dialog of the main window runs through RunFileDialog, so that tests can choose a path
// without a modal loop: a hook set with SetFileDialogHook receives the configured dialog (filter,
// default suffix, accept mode) and returns the path, or an empty text for Cancel.
using FileDialogHook = std::function<QString(QFileDialog& dialog)>;

// Returns the previous hook; an empty hook restores the real dialogs.
FileDialogHook SetFileDialogHook(FileDialogHook hook);

// Runs the dialog modally; returns the chosen path or an empty text.
QString RunFileDialog(QFileDialog& dialog);
