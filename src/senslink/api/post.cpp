#include "senslink/api/post.h"

#include <atomic>

namespace senslink {
namespace {

std::atomic<SenslinkPostFunction> g_post{nullptr};

} // namespace

void SetPostFunction(SenslinkPostFunction post) {
    g_post.store(post);
}

void PostToProgram(void* target, std::uint32_t message, std::int32_t wParam, std::int32_t lParam) {
    if (const SenslinkPostFunction post = g_post.load())
        post(target, message, wParam, lParam);
}

} // namespace senslink
