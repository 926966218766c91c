// A one-entry memo of a pure function, keyed on exactly the arguments the function takes.
#pragma once

#include <bit>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ostrel {

// Keeps the arguments and the result of the last call of `Evaluate`. Neighbouring pixels
// often hand a routine the same inputs (the day's climate comes in tenths of a degree, classes
// come in patches), and a pure function given the same bits returns the same bits: on a
// repeat the memo hands back the stored result instead of evaluating again, so results do not
// change. The key is the function's own argument list, so it cannot miss an input the
// evaluation reads; `Evaluate` must read nothing else (no globals, no pointers).
// Floating-point arguments compare by their bits (0.0 and -0.0 are different keys, a NaN
// matches only itself). A memo belongs to one worker's workspace and is handed to the routine
// that uses it; nothing is shared between threads.
template <auto Evaluate>
class PureCallMemo;

template <typename Result, typename... Args, Result (*Evaluate)(Args...)>
class PureCallMemo<Evaluate> {
    static_assert((std::is_arithmetic_v<Args> && ...),
                  "a memo's key is a list of numbers passed by value");

public:
    // The result of Evaluate(args...); it stays valid until the next call on this memo.
    const Result& operator()(Args... args) {
        if (!(m_filled && Matches(std::index_sequence_for<Args...>{}, args...))) {
            m_result = Evaluate(args...);
            m_key = std::tuple<Args...>(args...);
            m_filled = true;
        }
        return m_result;
    }

private:
    template <typename T>
    static bool SameBits(T a, T b) {
        if constexpr (std::is_same_v<T, double>)
            return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
        else if constexpr (std::is_same_v<T, float>)
            return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
        else
            return a == b;
    }

    template <std::size_t... I>
    bool Matches(std::index_sequence<I...>, Args... args) const {
        return (SameBits(std::get<I>(m_key), args) && ...);
    }

    bool m_filled = false;
    std::tuple<Args...> m_key{};
    Result m_result{};
};

}  // namespace ostrel
