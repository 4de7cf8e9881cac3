/*
 * Collects the messages sent to a hidden window and lets a test wait for one by pumping the
 * thread's queue. The constructor stores the object's address in the window, the static procedure
 * uses it to append to m_received, and waitFor scans that vector between pumps. Windows delivers a
 * window's messages on the thread that created it, so waitFor has to run on the constructing
 * thread.
 */
#include "messagewindow.h"

namespace {
constexpr wchar_t kClassName[] = L"SenslinkTestMessageWindow";
}

MessageWindow::MessageWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &MessageWindow::Procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    ::RegisterClassW(&windowClass); // fails harmlessly when a previous window registered it
    m_window = ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 windowClass.hInstance, nullptr);
    ::SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MessageWindow::~MessageWindow() {
    if (m_window)
        ::DestroyWindow(m_window);
}

LRESULT CALLBACK MessageWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Still null during CreateWindowExW, because the address is stored afterwards; those early
    // messages get default handling.
    auto* self = reinterpret_cast<MessageWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message >= WM_USER) {
        self->m_received.push_back({message, wParam, lParam});
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool MessageWindow::waitFor(const std::function<bool(const Message&)>& predicate,
                            std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Scanning starts at the first message ever received, so one that arrived before the call
    // satisfies it at once.
    std::size_t seen = 0;
    for (;;) {
        for (; seen < m_received.size(); ++seen)
            if (predicate(m_received[seen]))
                return true;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::milliseconds::zero())
            return false;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(ms), QS_ALLINPUT);
        MSG msg;
        // The queue is drained completely because the wait above wakes for new input, not for
        // messages it has already reported.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

bool MessageWindow::waitFor(UINT message, std::chrono::milliseconds timeout) {
    return waitFor([message](const Message& m) { return m.message == message; }, timeout);
}
