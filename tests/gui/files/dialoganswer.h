#pragma once

// A file-dialog hook for the file command tests: every dialog is answered with the path the test
// sets, and what each dialog asked is recorded.
#include <vector>

#include <QFileDialog>
#include <QString>

#include "gui/common/filedialogs.h"

class DialogAnswer {
public:
    DialogAnswer()
        : m_previous(SetFileDialogHook([this](QFileDialog& dialog) {
              asked.push_back(dialog.objectName());
              filters.push_back(dialog.nameFilters().join(QLatin1Char(';')));
              suffixes.push_back(dialog.defaultSuffix());
              confirmsOverwrite.push_back(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
              return path;
          })) {}
    ~DialogAnswer() { SetFileDialogHook(m_previous); }
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;

private:
    FileDialogHook m_previous;

public:
    QString path;
    std::vector<QString> asked;
    std::vector<QString> filters;
    std::vector<QString> suffixes;
    std::vector<bool> confirmsOverwrite;
};
