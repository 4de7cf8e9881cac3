#pragma once

#include <vector>

#include "gui/common/messagebox.h"

// Answers every message box of the program while it lives, recording what was asked.
class MessageRecorder {
public:
    explicit MessageRecorder(QMessageBox::StandardButton answer = QMessageBox::Ok)
        : m_previous(SetMessageBoxHook([this](const SMessageRequest& request) {
              messages.push_back(request);
              return this->answer;
          })),
          answer(answer) {}
    ~MessageRecorder() { SetMessageBoxHook(m_previous); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

private:
    MessageBoxHook m_previous;

public:
    QMessageBox::StandardButton answer;
    std::vector<SMessageRequest> messages;
};
