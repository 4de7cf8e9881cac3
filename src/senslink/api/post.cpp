#include "senslink/api/post.h"

#include <atomic>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace senslink {
namespace {

std::atomic<SenslinkPostFunction> g_post{nullptr};

} // namespace

void SetPostFunction(SenslinkPostFunction post) {
    g_post.store(post);
}

void PostToProgram(void* target, std::uint32_t message, std::int32_t wParam, std::int32_t lParam) {
    if (const SenslinkPostFunction post = g_post.load()) {
        post(target, message, wParam, lParam);
        return;
    }
#if defined(_WIN32)
    // Windows programs written for this library's C interface pass their window as the target and never
    // register a post function: the message goes to that window's queue, as they expect.
    const HWND window = static_cast<HWND>(target);
    if (window && ::IsWindow(window))
        ::PostMessageW(window, message, static_cast<WPARAM>(static_cast<std::uint32_t>(wParam)),
                       static_cast<LPARAM>(lParam));
#endif
}

} // namespace senslink
