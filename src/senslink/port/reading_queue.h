#pragma once

#include "senslink/senslink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace senslink {

// Fixed-capacity ring of readings. When full, the oldest reading gives way, so a slow consumer still
// sees the newest values; the loss is counted. Not synchronised: the port's lock guards it.
class CReadingQueue final {
public:
    explicit CReadingQueue(std::size_t capacity) : m_items(capacity) {}

    // missing: samples of the reading's window lost on the line.
    void push(const SReadItem& item, std::uint32_t missing = 0) {
        if (m_size == m_items.size()) {
            m_head = (m_head + 1) % m_items.size();
            --m_size;
            ++m_overflows;
        }
        m_items[(m_head + m_size) % m_items.size()] = {item, missing};
        ++m_size;
    }

    bool pop(SReadItem& item, std::uint32_t* missing = nullptr) {
        if (m_size == 0)
            return false;
        item = m_items[m_head].item;
        if (missing)
            *missing = m_items[m_head].missing;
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
    struct Entry {
        SReadItem item;
        std::uint32_t missing;
    };
    std::vector<Entry> m_items;
    std::size_t m_head = 0;
    std::size_t m_size = 0;
    std::uint64_t m_overflows = 0;
};

} // namespace senslink
