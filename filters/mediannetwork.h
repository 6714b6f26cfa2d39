#pragma once

#include <array>
#include <cstddef>

// The comparators that bring the median of `count` values to position count / 2 (for an
// even count the upper middle one): Batcher's odd-even merge sort of the next power of
// two, with the places above `count` taken as larger than every value, cut down to the
// comparators the median depends on. A comparator (a, b), a < b, puts the smaller of its
// two values at a and the larger at b. Built at compile time.
struct MedianNetwork {
    static constexpr std::size_t kMaxComparators = 256;

    struct Comparator {
        unsigned char a;
        unsigned char b;
    };

    std::size_t count = 0;        // values
    std::size_t comparators = 0;  // entries of pairs in use
    std::array<Comparator, kMaxComparators> pairs{};

    static constexpr MedianNetwork Build(std::size_t count)
    {
        std::size_t n = 1;
        while (n < count)
            n *= 2;
        // The whole sort. Comparators with a place above `count` never move anything:
        // the larger place keeps its larger value.
        std::array<Comparator, 1024> sort{};
        std::size_t sorted = 0;
        for (std::size_t p = 1; p < n; p *= 2)
            for (std::size_t k = p; k >= 1; k /= 2)
                for (std::size_t j = k % p; j + k < n; j += 2 * k)
                    for (std::size_t i = 0; i < k && i + j + k < n; ++i)
                        if ((i + j) / (2 * p) == (i + j + k) / (2 * p) && i + j + k < count)
                            sort[sorted++] = {static_cast<unsigned char>(i + j), static_cast<unsigned char>(i + j + k)};
        // Backwards from the median's place: a comparator counts when either of its
        // places does, and then both of its places count before it.
        std::array<bool, 64> needed{};
        needed[count / 2] = true;
        std::array<bool, 1024> keep{};
        for (std::size_t c = sorted; c-- > 0;)
            if (needed[sort[c].a] || needed[sort[c].b]) {
                keep[c] = true;
                needed[sort[c].a] = needed[sort[c].b] = true;
            }
        MedianNetwork network;
        network.count = count;
        for (std::size_t c = 0; c < sorted; ++c)
            if (keep[c])
                network.pairs[network.comparators++] = sort[c];
        return network;
    }
};

inline constexpr MedianNetwork kMedianOf9 = MedianNetwork::Build(9);
inline constexpr MedianNetwork kMedianOf25 = MedianNetwork::Build(25);
