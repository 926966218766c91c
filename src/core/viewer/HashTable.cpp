/*
 * Implements the key table as index-linked chains over parallel arrays: m_entries and m_next grow
 * together in Append, m_buckets holds each chain's newest entry, and m_sorted orders entry indices
 * by key once FinishBuild has run. Contains leaves its bucket and node in the iteration fields,
 * which Lookup, Find and InsertAtLastBucket read back, so no other lookup or iteration may come
 * between. A table is filled by BeginBuild and Add, Insert, Read or CopyFrom, sealed by
 * FinishBuild, and then classified, searched and written in sorted order.
 */
#include "viewer/HashTable.h"

#include <algorithm>
#include <new>

#include "viewer/LittleEndian.h"

namespace ostrel {

namespace {

// On disk an entry is an 8-byte key and a 1-byte class, after a block head of power and count, 4
// bytes each.
constexpr long kBlockHeaderBytes = 8;
constexpr long kBytesPerEntry = 9;

// Bytes from `offset` to the end of the file; -1 when the file cannot be measured.
long BytesAfter(std::FILE* file, long offset) {
    // Leaves the stream at the end of the file, so callers seek before reading; an offset past the
    // end gives a negative result.
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file);
    if (size < 0) return -1;
    return size - offset;
}

}  // namespace

int32_t CHashTable::BucketOf(MapKey key) const {
    // |key| taken in 64 bits (the most negative key is its own absolute value and falls
    // into bucket 0 for every power of two).
    const uint64_t magnitude =
        key < 0 ? 0u - static_cast<uint64_t>(key) : static_cast<uint64_t>(key);
    // Callers check m_bucketCount > 0 first. Opposite signs share a bucket: with 8 buckets both 13
    // and -13 land in bucket 5.
    return static_cast<int32_t>(magnitude % static_cast<uint64_t>(m_bucketCount));
}

bool CHashTable::Init(int32_t power) {
    if (power < 0 || power > kMaxPower) return false;
    try {
        // Every bucket starts empty (-1) but entries are not touched, so callers clear the table
        // first. Power 0 gives one bucket holding every key.
        m_buckets.assign(std::size_t{1} << power, -1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_power = power;
    m_bucketCount = int32_t{1} << power;
    return true;
}

bool CHashTable::Contains(MapKey key) {
    if (m_bucketCount <= 0) return false;
    // The bucket and node are kept for InsertAtLastBucket, Lookup and Find, overwriting any
    // iteration in progress.
    m_iterBucket = BucketOf(key);
    for (int32_t node = m_buckets[m_iterBucket]; node >= 0; node = m_next[node]) {
        if (m_entries[node].key == key) {
            m_iterNode = node;
            return true;
        }
    }
    m_iterNode = -1;
    return false;
}

bool CHashTable::Lookup(MapKey key, uint8_t& colorClass) {
    if (!Contains(key)) return false;
    colorClass = m_entries[m_iterNode].colorClass;
    return true;
}

HashEntry* CHashTable::Find(MapKey key) {
    return Contains(key) ? &m_entries[m_iterNode] : nullptr;
}

bool CHashTable::Append(int32_t bucket, MapKey key, uint8_t colorClass) {
    if (m_count == INT32_MAX) return false;
    try {
        m_entries.push_back({key, colorClass});
        m_next.push_back(m_buckets[bucket]);
    } catch (const std::bad_alloc&) {
        // When only the m_next push failed, the new entry is dropped so both arrays keep one
        // element per node.
        if (m_entries.size() > m_next.size()) m_entries.pop_back();
        return false;
    }
    // The new entry, at index m_count, becomes the chain head, so chains run newest first.
    m_buckets[bucket] = m_count;
    if (m_count == 0) {
        m_min = m_max = key;
    } else {
        m_min = std::min(m_min, key);
        m_max = std::max(m_max, key);
    }
    ++m_count;
    return true;
}

bool CHashTable::InsertAtLastBucket(MapKey key) {
    // Only meaningful right after Contains reported the key missing; once an iteration has ended
    // the bucket is -1 and this fails.
    if (m_iterBucket < 0 || m_iterBucket >= m_bucketCount) return false;
    return Append(m_iterBucket, key, 0);
}

bool CHashTable::Insert(MapKey key, uint8_t colorClass) {
    if (m_bucketCount <= 0) return false;
    return Append(BucketOf(key), key, colorClass);
}

bool CHashTable::IterBegin() {
    m_iterBucket = -1;
    m_iterNode = -1;
    for (int32_t b = 0; b < m_bucketCount; ++b) {
        if (m_buckets[b] >= 0) {
            m_iterBucket = b;
            m_iterNode = m_buckets[b];
            return true;
        }
    }
    return false;
}

HashEntry* CHashTable::IterNext() {
    if (m_iterBucket < 0 || m_iterNode < 0) return nullptr;
    HashEntry* current = &m_entries[m_iterNode];
    m_iterNode = m_next[m_iterNode];
    while (m_iterNode < 0 && ++m_iterBucket < m_bucketCount) m_iterNode = m_buckets[m_iterBucket];
    if (m_iterNode < 0) m_iterBucket = -1;
    return current;
}

// Quicksort around the middle element (Hoare partition). The order of equal keys, which
// only a damaged colour file can contain, is the one this exact scheme produces. The smaller
// side recurses and the larger one loops, so the stack stays shallow on any input.
void CHashTable::SortRange(int32_t lo, int32_t hi) {
    while (lo < hi) {
        const MapKey pivot = m_entries[m_sorted[lo + (hi - lo) / 2]].key;
        int32_t i = lo;
        int32_t j = hi;
        while (i <= j) {
            while (m_entries[m_sorted[i]].key < pivot) ++i;
            while (m_entries[m_sorted[j]].key > pivot) --j;
            if (i <= j) {
                std::swap(m_sorted[i], m_sorted[j]);
                ++i;
                --j;
            }
        }
        if (j - lo < hi - i) {
            SortRange(lo, j);
            lo = i;
        } else {
            SortRange(i, hi);
            hi = j;
        }
    }
}

bool CHashTable::BuildSortedArray() {
    // Indices are gathered in chain order, then sorted; an empty table makes IterBegin fail, so
    // FinishBuild clears it and reports failure.
    m_sorted.clear();
    try {
        m_sorted.reserve(static_cast<std::size_t>(m_count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!IterBegin()) return false;
    while (const HashEntry* e = IterNext()) {
        m_sorted.push_back(static_cast<int32_t>(e - m_entries.data()));
    }
    if (m_count > 0) SortRange(0, m_count - 1);
    return true;
}

void CHashTable::Clear() {
    m_built = false;
    m_power = 0;
    m_bucketCount = 0;
    m_count = 0;
    m_iterBucket = -1;
    m_iterNode = -1;
    m_min = 0;
    m_max = 0;
    // Swapping with empty vectors releases the memory, which clear() would keep.
    std::vector<int32_t>().swap(m_buckets);
    std::vector<int32_t>().swap(m_sorted);
    std::vector<HashEntry>().swap(m_entries);
    std::vector<int32_t>().swap(m_next);
}

bool CHashTable::Write(std::FILE* file, long offset) const {
    // Only a built table whose sorted array covers every entry is written, in key order.
    if (!file || !m_built || GetSortedCount() != m_count) return false;
    if (std::fseek(file, offset, SEEK_SET) != 0) return false;
    std::vector<uint8_t> block;
    try {
        block.resize(static_cast<std::size_t>(kBlockHeaderBytes) +
                     static_cast<std::size_t>(kBytesPerEntry) * static_cast<std::size_t>(m_count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    le::Put32(block.data(), static_cast<uint32_t>(m_power));
    le::Put32(block.data() + 4, static_cast<uint32_t>(m_count));
    uint8_t* p = block.data() + kBlockHeaderBytes;
    for (int32_t k = 0; k < m_count; ++k, p += kBytesPerEntry) {
        const HashEntry& e = GetSorted(k);
        // The key is stored low 32 bits first, then high 32 bits; -1 becomes eight 0xFF bytes.
        // Three entries give an 8 + 27 = 35-byte block.
        le::Put32(p, static_cast<uint32_t>(static_cast<uint64_t>(e.key)));
        le::Put32(p + 4, static_cast<uint32_t>(static_cast<uint64_t>(e.key) >> 32));
        p[8] = e.colorClass;
    }
    return std::fwrite(block.data(), 1, block.size(), file) == block.size();
}

bool CHashTable::Read(std::FILE* file, long offset) {
    // Previous content is dropped first, so a failed read leaves a table with no entries.
    if (m_built || m_count > 0) Clear();
    if (!file) return false;
    const long available = BytesAfter(file, offset);
    uint8_t head[kBlockHeaderBytes];
    if (available < kBlockHeaderBytes || std::fseek(file, offset, SEEK_SET) != 0 ||
        std::fread(head, 1, sizeof head, file) != sizeof head) {
        return false;
    }
    const auto power = static_cast<int32_t>(le::Get32(head));
    const auto count = static_cast<int32_t>(le::Get32(head + 4));
    // The count is checked against the bytes really present before anything is allocated.
    if (count < 0 ||
        static_cast<int64_t>(count) * kBytesPerEntry > available - kBlockHeaderBytes) {
        return false;
    }
    std::vector<uint8_t> body;
    try {
        body.resize(static_cast<std::size_t>(count) * kBytesPerEntry);
        m_entries.reserve(static_cast<std::size_t>(count));
        m_next.reserve(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    // Init rejects a power outside 0..20; Clear then releases what was reserved.
    if (!Init(power) || std::fread(body.data(), 1, body.size(), file) != body.size()) {
        Clear();
        return false;
    }
    for (int32_t k = 0; k < count; ++k) {
        const uint8_t* p = body.data() + static_cast<std::size_t>(k) * kBytesPerEntry;
        const uint64_t bits = le::Get32(p) | (static_cast<uint64_t>(le::Get32(p + 4)) << 32);
        // Entries go in through Insert, without a duplicate check and with their stored classes;
        // FinishBuild sorts them again.
        if (!Insert(static_cast<MapKey>(bits), p[8])) {
            Clear();
            return false;
        }
    }
    return FinishBuild();
}

bool CHashTable::FinishBuild() {
    m_built = true;
    if (!BuildSortedArray()) {
        Clear();
        return false;
    }
    return true;
}

bool CHashTable::CopyTo(CHashTable& other) const {
    if (&other == this) return m_built;
    return other.CopyFrom(*this);
}

bool CHashTable::CopyFrom(const CHashTable& other) {
    if (&other == this) return m_built;
    if (!other.m_built) return false;
    if (m_built || m_count > 0) Clear();
    if (!Init(other.m_power)) {
        Clear();
        return false;
    }
    for (int32_t k = 0; k < other.GetSortedCount(); ++k) {
        const HashEntry& e = other.GetSorted(k);
        if (!Insert(e.key, e.colorClass)) {
            Clear();
            return false;
        }
    }
    return FinishBuild();
}

bool CHashTable::Build(int32_t power, const MapKey* values, int32_t rows, int32_t columns,
                       const MapKey* skip) {
    if (!values || rows < 0 || columns < 0) {
        Clear();
        return false;
    }
    // rows x columns is taken in 64 bits; a failure at any step leaves the table cleared.
    return BeginBuild(power) && Add(values, static_cast<int64_t>(rows) * columns, skip) &&
           FinishBuild();
}

bool CHashTable::BeginBuild(int32_t power) {
    Clear();
    if (!Init(power)) {
        Clear();
        return false;
    }
    return true;
}

bool CHashTable::Add(const MapKey* values, int64_t count, const MapKey* skip) {
    if (!values || count < 0) {
        Clear();
        return false;
    }
    // The repeat check compares only within one call, so the first value of each strip is looked
    // up in full.
    for (int64_t i = 0; i < count; ++i) {
        const MapKey v = values[i];
        // Neighbouring pixels often share a value: skip the hash walk for a repeat.
        if (i > 0 && v == values[i - 1]) continue;
        if (skip && v == *skip) continue;
        // Contains records the bucket that InsertAtLastBucket then uses, saving a second hash.
        if (!Contains(v) && !InsertAtLastBucket(v)) {
            Clear();
            return false;
        }
    }
    return true;
}

bool CHashTable::AssignClasses() {
    int32_t n = m_count;
    return AssignClasses(n);
}

bool CHashTable::AssignClasses(int32_t& n) {
    // n is clamped to 1..min(256, count) and written back. With 1000 keys and n 14, groups hold 71
    // keys and classes step by 18 (0, 18, ..., 234); the last group takes the remaining 77. With 5
    // keys and n 5 the classes are 0, 51, 102, 153, 204.
    if (!m_built || m_count <= 0 || GetSortedCount() != m_count) return false;
    n = std::clamp(n, 1, std::min(256, m_count));
    int32_t groupSize;
    int32_t step;
    if (m_count <= n) {
        groupSize = 1;
        step = 256 / m_count;
    } else {
        groupSize = m_count / n;
        step = 256 / n;
    }
    // The step is held in 8 bits: one key gives 256, stored as 0, never added.
    const auto step8 = static_cast<uint8_t>(step);
    uint8_t cls = 0;
    int32_t inGroup = 0;
    int32_t groups = 1;
    for (int32_t k = 0; k < m_count; ++k) {
        // New groups stop at n, so the remainder of count / n joins the last group.
        if (inGroup == groupSize && groups < n) {
            cls = static_cast<uint8_t>(cls + step8);
            ++groups;
            inGroup = 0;
        }
        GetSorted(k).colorClass = cls;
        ++inGroup;
    }
    return true;
}

bool CHashTable::MapValues(const MapKey* values, int32_t rows, int32_t columns, uint8_t* out,
                           const MapKey* skip, uint8_t skipClass) {
    if (!m_built || !values || !out || rows < 0 || columns < 0) return false;
    const int64_t n = static_cast<int64_t>(rows) * columns;
    // out must hold rows x columns bytes.
    std::fill(out, out + n, uint8_t{0});
    uint8_t cls = 0;
    for (int64_t i = 0; i < n; ++i) {
        const MapKey v = values[i];
        // The class is looked up only when the value changes: a row 7 7 7 9 costs two lookups.
        if (i == 0 || v != values[i - 1]) cls = skip && v == *skip ? skipClass : ClassOf(v);
        out[i] = cls;
    }
    return true;
}

uint8_t CHashTable::ClassOf(MapKey value) const {
    if (m_bucketCount > 0) {
        for (int32_t node = m_buckets[BucketOf(value)]; node >= 0; node = m_next[node])
            if (m_entries[node].key == value) return m_entries[node].colorClass;
    }
    // A key missing from the table, such as a value left out as skip during the build, falls back
    // to the sorted search.
    return ClassForValue(value);
}

uint8_t CHashTable::ClassForValue(MapKey value) const {
    const int32_t n = GetSortedCount();
    if (n == 0) return 0;
    // Values outside the key range take the class of the nearer end key. With keys 10 (class 0)
    // and 20 (class 128), 15 finds 20 at k 1, is not equal, and gets class 0 from k 0.
    if (value <= GetSorted(0).key) return GetSorted(0).colorClass;
    if (value >= GetSorted(n - 1).key) return GetSorted(n - 1).colorClass;
    // The first key not below the value: the value's own class when equal, otherwise the
    // class of the key before it (the nearest smaller key).
    const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), value,
                                     [this](int32_t idx, MapKey v) { return m_entries[idx].key < v; });
    const auto k = static_cast<int32_t>(it - m_sorted.begin());
    if (GetSorted(k).key == value) return GetSorted(k).colorClass;
    return GetSorted(k - 1).colorClass;
}

int32_t CHashTable::IndexOf(MapKey key) const {
    // Needs the sorted array; before FinishBuild it is empty and every key gives -1.
    const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), key,
                                     [this](int32_t idx, MapKey v) { return m_entries[idx].key < v; });
    if (it == m_sorted.end() || m_entries[*it].key != key) return -1;
    return static_cast<int32_t>(it - m_sorted.begin());
}

}  // namespace ostrel
