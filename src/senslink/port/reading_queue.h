#pragma once

#include "senslink/senslink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace senslink {

// Fixed-capacity ring of readings. When full, the oldest reading gives way, so a slow consumer still
// sees the newest values; the loss is counted. Not synchronised: the port's lock guards it.
class ReadingQueue final {
public:
    explicit ReadingQueue(std::size_t capacity) : m_items(capacity) {}

    void push(const SReadItem& item) {
        if (m_size == m_items.size()) {
            m_head = (m_head + 1) % m_items.size();
            --m_size;
            ++m_overflows;
        }
        m_items[(m_head + m_size) % m_items.size()] = item;
        ++m_size;
    }

    bool pop(SReadItem& item) {
        if (m_size == 0)
            return false;
        item = m_items[m_head];
        m_head = (m_head + 1) % m_items.size();
        --m_size;
        return true;
    }

    void clear() {
        m_head = 0;
        m_size = 0;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::uint64_t overflows() const { return m_overflows; }

private:
    std::vector<SReadItem> m_items;
    std::size_t m_head = 0;
    std::size_t m_size = 0;
    std::uint64_t m_overflows = 0;
};

} // namespace senslink
