#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// An allocator whose value-initialisation leaves the element as default-initialisation does: for
// numbers, untouched. `resize` of a vector with it grows without zeroing, so a buffer that a read is
// about to fill is written once, by the read, and not first by a loop of zeros.
template <class T, class Base = std::allocator<T>>
class CDefaultInitAllocator : public Base {
    using Traits = std::allocator_traits<Base>;

public:
    template <class U>
    struct rebind {
        using other = CDefaultInitAllocator<U, typename Traits::template rebind_alloc<U>>;
    };

    using Base::Base;
    CDefaultInitAllocator() = default;
    template <class U, class B>
    CDefaultInitAllocator(const CDefaultInitAllocator<U, B>& other) noexcept : Base(other) {}

    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        Traits::construct(static_cast<Base&>(*this), p, std::forward<Args>(args)...);
    }
};

// Numbers in a vector that grows without zeroing (see above). Elements added by `resize` hold
// whatever the memory held until they are written.
template <class T>
using UninitializedVector = std::vector<T, CDefaultInitAllocator<T>>;
