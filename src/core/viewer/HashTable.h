// The distinct keys of a map (64-bit, so that no scaled value leaves the key range) with the
// colour class (0..255) of each. Values are
// found by hashing (|key| mod bucket count, chains newest first); grouping into classes,
// the colour intervals and the colour file work on the entries sorted by key.
//
// Nodes live in flat arrays (entry i, next[i] links its chain) instead of one heap node per
// key: the visiting order and every result are those of linked chains, at a fraction of the
// allocations for rasters with hundreds of thousands of distinct values.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace ostrel {

// A map's value as a key: an integer raster's value, or a float's value x 10^decimals.
using MapKey = int64_t;

struct HashEntry {
    MapKey key;
    uint8_t colorClass;
};

class CHashTable {
public:
    CHashTable() = default;

    bool Init(int32_t power);
    bool Contains(MapKey key);
    bool Lookup(MapKey key, uint8_t& colorClass);
    HashEntry* Find(MapKey key);
    // Inserts {key, class 0} at the head of the bucket found by the preceding Contains.
    bool InsertAtLastBucket(MapKey key);
    // Inserts without a duplicate check.
    bool Insert(MapKey key, uint8_t colorClass);

    bool IterBegin();
    HashEntry* IterNext();  // null after the last entry

    bool BuildSortedArray();
    // Marks the table built and sorts it; on failure the table is cleared.
    bool FinishBuild();
    void Clear();

    // The table block of the colour file: power, count, then key (64 bits) and class of each
    // sorted entry, little-endian, at `offset`.
    bool Write(std::FILE* file, long offset) const;
    bool Read(std::FILE* file, long offset);
    bool CopyTo(CHashTable& other) const;
    bool CopyFrom(const CHashTable& other);

    // `skip`, when given, is a key left out of the table (a fill shown as background).
    bool Build(int32_t power, const MapKey* values, int32_t rows, int32_t columns,
               const MapKey* skip = nullptr);
    // The same build in pieces, for rasters read a strip at a time: BeginBuild, then Add for
    // each strip, then FinishBuild. A failed Add clears the table.
    bool BeginBuild(int32_t power);
    bool Add(const MapKey* values, int64_t count, const MapKey* skip = nullptr);
    bool AssignClasses();
    bool AssignClasses(int32_t& n);
    // Values equal to `skip` get `skipClass` instead of a class of the table.
    bool MapValues(const MapKey* values, int32_t rows, int32_t columns, uint8_t* out,
                   const MapKey* skip = nullptr, uint8_t skipClass = 0);
    uint8_t ClassForValue(MapKey value) const;
    // The class MapValues gives `value` (its own entry's, else ClassForValue's). Touches no
    // lookup state, so several threads may classify with one built table.
    uint8_t ClassOf(MapKey value) const;
    int32_t IndexOf(MapKey key) const;

    bool IsBuilt() const { return m_built; }
    int32_t GetPower() const { return m_power; }
    int32_t GetBucketCount() const { return m_bucketCount; }
    int32_t GetCount() const { return m_count; }
    MapKey GetMin() const { return m_min; }
    MapKey GetMax() const { return m_max; }
    // Number of sorted entries (0 until BuildSortedArray succeeded) and the k-th of them.
    int32_t GetSortedCount() const { return static_cast<int32_t>(m_sorted.size()); }
    const HashEntry& GetSorted(int32_t k) const { return m_entries[m_sorted[k]]; }
    HashEntry& GetSorted(int32_t k) { return m_entries[m_sorted[k]]; }

    // Largest power accepted by Init: the map uses 8 and 16; a colour file claiming more is
    // damaged and must not make us allocate gigabytes of buckets.
    static constexpr int32_t kMaxPower = 20;

private:
    int32_t BucketOf(MapKey key) const;
    bool Append(int32_t bucket, MapKey key, uint8_t colorClass);
    void SortRange(int32_t lo, int32_t hi);

    bool m_built = false;
    int32_t m_power = 0;
    int32_t m_bucketCount = 0;
    int32_t m_count = 0;
    int32_t m_iterBucket = -1;
    int32_t m_iterNode = -1;
    std::vector<int32_t> m_buckets;  // head entry of each chain, -1 when empty
    std::vector<int32_t> m_sorted;   // entry indices ascending by key
    std::vector<HashEntry> m_entries;
    std::vector<int32_t> m_next;     // next entry of the same chain, -1 at the end
    MapKey m_min = 0;
    MapKey m_max = 0;
};

}  // namespace ostrel
