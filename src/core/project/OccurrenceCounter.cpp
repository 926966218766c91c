/*
 * Keeps a fixed-capacity table of (value, count) rows in insertion order. Init sizes it, Add
 * appends a new value with count 1, Increment and GetCount locate a value by linear search, and
 * Mode picks the most frequent value. Find caches its last hit in m_lastValue and m_lastIndex, so
 * repeated increments of one value skip the search; Init and Reset clear that cache. Add does not
 * check for duplicates, and Search returns the first matching row.
 */
#include "project/OccurrenceCounter.h"

#include <new>

namespace ostrel {

bool COccuranceCounter::Init(int32_t capacity) {
    m_pairs.clear();
    m_capacity = 0;
    m_used = 0;
    m_ready = false;
    m_lastValue = 0;
    m_lastIndex = -1;
    // All state is cleared before the capacity is checked, so a failed Init leaves the counter not
    // ready and Add refuses every value.
    if (capacity < 0) return false;
    try {
        m_pairs.assign(static_cast<std::size_t>(capacity), {0, 0});
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_capacity = capacity;
    m_ready = true;
    return true;
}

void COccuranceCounter::Reset() {
    for (auto& row : m_pairs) row = {0, 0};
    m_used = 0;
    m_lastValue = 0;
    m_lastIndex = -1;
}

int32_t COccuranceCounter::Search(int32_t value) const {
    for (int32_t i = 0; i < m_used; ++i) {
        if (m_pairs[i][0] == value) return i;
    }
    return -1;
}

bool COccuranceCounter::Find(int32_t value) {
    const int32_t i = Search(value);
    if (i < 0) return false;
    m_lastValue = value;
    m_lastIndex = i;
    return true;
}

bool COccuranceCounter::Add(int32_t value) {
    if (!m_ready || m_used >= m_capacity) return false;
    m_pairs[m_used] = {value, 1};
    ++m_used;
    return true;
}

bool COccuranceCounter::Increment(int32_t value) {
    // The cached row is reused only for the same value and only while its index lies within the
    // used rows.
    if (!(value == m_lastValue && m_lastIndex >= 0 && m_lastIndex < m_used) && !Find(value)) {
        return false;
    }
    ++m_pairs[m_lastIndex][1];
    return true;
}

bool COccuranceCounter::GetCount(int32_t value, int32_t& count) {
    if (!Find(value)) return false;
    count = m_pairs[m_lastIndex][1];
    return true;
}

bool COccuranceCounter::WriteCsvLine(std::FILE* file, int32_t a, int32_t b) const {
    if (!file || std::fprintf(file, "%d,%d", a, b) < 0) return false;
    for (int32_t i = 0; i < m_used; ++i) {
        if (std::fprintf(file, ",%d,%d", m_pairs[i][0], m_pairs[i][1]) < 0) return false;
    }
    return std::fprintf(file, "\n") >= 0;
}

bool COccuranceCounter::Mode(int32_t& value) const {
    if (!m_ready || m_used < 1) return false;
    int32_t best = 0;
    for (int32_t i = 1; i < m_used; ++i) {
        const auto& row = m_pairs[i];
        const auto& top = m_pairs[best];
        // Ties go to the larger value: rows {3: 2, 7: 2} give 7.
        if (row[1] > top[1] || (row[1] == top[1] && row[0] > top[0])) best = i;
    }
    value = m_pairs[best][0];
    return true;
}

}  // namespace ostrel
