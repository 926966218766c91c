// Counts how often each value occurs among a few samples and reports the most frequent one.
// The scaling job keeps one counter per output cell to resample categorical rasters (land
// cover and the like) by majority, and dumps the counts as text lines.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace ostrel {

class COccuranceCounter {
public:
    COccuranceCounter() = default;
    virtual ~COccuranceCounter() = default;

    // Allocates `capacity` zeroed rows of (value, count).
    bool Init(int32_t capacity);
    void Reset();
    bool Find(int32_t value);
    // Appends the row (value, 1) while there is room.
    bool Add(int32_t value);
    bool Increment(int32_t value);
    bool GetCount(int32_t value, int32_t& count);
    // "a,b" followed by ",value,count" of each used row and a line break.
    bool WriteCsvLine(std::FILE* file, int32_t a, int32_t b) const;
    // The most frequent value; the larger value wins a tie.
    bool Mode(int32_t& value) const;

    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetUsed() const { return m_used; }
    bool IsReady() const { return m_ready; }

private:
    int32_t Search(int32_t value) const;

    std::vector<std::array<int32_t, 2>> m_pairs;
    int32_t m_capacity = 0;
    int32_t m_used = 0;
    bool m_ready = false;
    int32_t m_lastValue = 0;
    int32_t m_lastIndex = -1;
};

}  // namespace ostrel
