#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <vector>

// A hidden message-only window that collects what the library posts, as a Windows program's main
// window would: the library is given its handle as the target and no post function.
class MessageWindow final {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    MessageWindow();
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    HWND handle() const { return m_window; }
    const std::vector<Message>& received() const { return m_received; }

    // Runs this thread's message loop until a received message satisfies the predicate; false after
    // the time-out.
    bool waitFor(const std::function<bool(const Message&)>& predicate, std::chrono::milliseconds timeout);
    bool waitFor(UINT message, std::chrono::milliseconds timeout);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    std::vector<Message> m_received;
};
