// A memo of a pure function, keyed on exactly the arguments the function takes.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ostrel {

// Keeps the arguments and the results of earlier calls of `Evaluate`, in a table of 512 entries
// indexed by the bits of the arguments (each entry holds the last call whose arguments land
// on it). Pixels hand a routine the same inputs again and again for a reason: the day's
// climate comes in tenths of a degree, so a day's grid holds a few hundred temperatures, and
// classes and texture rows are few. 512 entries hold a day's temperatures on varied terrain
// (with 64 they pushed each other out on rough terrain: about 390 more instructions per
// pixel-day). A pure function given the same bits returns the same bits: on a repeat the memo
// hands back the stored result instead of evaluating again, so results do not change. The key
// is the function's own argument list, so it cannot miss an input the evaluation reads;
// `Evaluate` must read nothing else (no globals, no pointers). Floating-point arguments compare
// by their bits (0.0 and -0.0 are different keys, a NaN matches only itself). A memo belongs to
// one worker's workspace and is handed to the routine that uses it; nothing is shared between
// threads.
template <auto Evaluate>
class PureCallMemo;

template <typename Result, typename... Args, Result (*Evaluate)(Args...)>
class PureCallMemo<Evaluate> {
    static_assert((std::is_arithmetic_v<Args> && ...),
                  "a memo's key is a list of numbers passed by value");
    static constexpr int kEntryBits = 9;

public:
    // The result of Evaluate(args...); it stays valid until the next call on this memo.
    const Result& operator()(Args... args) {
        Entry& entry = m_entries[Slot(args...)];
        if (!(entry.filled && Matches(entry, std::index_sequence_for<Args...>{}, args...))) {
            entry.result = Evaluate(args...);
            entry.key = std::tuple<Args...>(args...);
            entry.filled = true;
        }
        return entry.result;
    }

private:
    struct Entry {
        bool filled = false;
        std::tuple<Args...> key{};
        Result result{};
    };

    template <typename T>
    static std::uint64_t Bits(T a) {
        if constexpr (std::is_same_v<T, double>)
            return std::bit_cast<std::uint64_t>(a);
        else if constexpr (std::is_same_v<T, float>)
            return std::bit_cast<std::uint32_t>(a);
        else
            return static_cast<std::uint64_t>(a);
    }

    // The top bits of a multiplicative hash of the arguments' bits.
    static std::size_t Slot(Args... args) {
        std::uint64_t h = 0;
        ((h = (h ^ Bits(args)) * 0x9e3779b97f4a7c15ull), ...);
        return static_cast<std::size_t>(h >> (64 - kEntryBits));
    }

    template <std::size_t... I>
    static bool Matches(const Entry& entry, std::index_sequence<I...>, Args... args) {
        return ((Bits(std::get<I>(entry.key)) == Bits(args)) && ...);
    }

    std::array<Entry, std::size_t{1} << kEntryBits> m_entries{};
};

}  // namespace ostrel
