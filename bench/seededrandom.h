#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace velmora {

// Random numbers that are the same for a seed on every machine and library: std::mt19937_64's
// sequence is fixed by the standard, the distributions below are our own (the standard ones
// may differ between library versions).
class SeededRandom
{
public:
    explicit SeededRandom(std::uint64_t seed)
        : m_engine(seed)
    {}

    std::uint64_t next() { return m_engine(); }

    // A whole number in [0, n); 0 for n <= 0.
    std::int64_t below(std::int64_t n)
    {
        return n <= 0 ? 0 : static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(n));
    }
    // A whole number in [lo, hi].
    std::int64_t between(std::int64_t lo, std::int64_t hi) { return lo + below(hi - lo + 1); }
    // A number in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
    bool chance(double p) { return unit() < p; }

    template <class T> const T &pick(const std::vector<T> &items)
    {
        return items[static_cast<std::size_t>(below(static_cast<std::int64_t>(items.size())))];
    }

private:
    std::mt19937_64 m_engine;
};

} // namespace velmora
