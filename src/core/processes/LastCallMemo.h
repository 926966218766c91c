// A one-entry memo of a pure function of a few doubles.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace ostrel {

// Keeps the inputs and the result of the last evaluation. Neighbouring pixels often hand a
// routine the same inputs (the day's climate comes in tenths of a degree, classes come in
// patches), and a pure function given the same bits returns the same bits: on a repeat the
// memo hands back the stored result instead of evaluating again, so results do not change.
// Inputs compare by their bits (0.0 and -0.0 are different keys, a NaN matches only itself).
// A memo is meant to be `thread_local`, so that threads never share one.
template <typename Result, std::size_t N>
class LastCallMemo {
public:
    // The result for `inputs`; it stays valid until the next Get on this memo.
    template <typename Evaluate>
    const Result& Get(const std::array<double, N>& inputs, Evaluate evaluate) {
        bool same = m_filled;
        for (std::size_t i = 0; i < N && same; ++i)
            same = std::bit_cast<std::uint64_t>(inputs[i]) == m_key[i];
        if (!same) {
            m_result = evaluate();
            for (std::size_t i = 0; i < N; ++i) m_key[i] = std::bit_cast<std::uint64_t>(inputs[i]);
            m_filled = true;
        }
        return m_result;
    }

private:
    bool m_filled = false;
    std::array<std::uint64_t, N> m_key{};
    Result m_result{};
};

}  // namespace ostrel
