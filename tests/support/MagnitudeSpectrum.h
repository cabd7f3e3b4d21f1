#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace tesk::test
{

// Magnitude spectrum by an iterative radix-2 FFT, zero-padded to `size` (a power of two): bins 0
// to size / 2 - 1. Inline, so that the benchmarks can use it without the rest of the test support.
inline std::vector<double> magnitudeSpectrum(const std::vector<double>& x, size_t size)
{
    constexpr double pi = 3.14159265358979323846;
    std::vector<std::complex<double>> a(size);
    std::copy(x.begin(), x.begin() + std::ptrdiff_t(std::min(x.size(), size)), a.begin());
    for (size_t i = 1, j = 0; i < size; ++i)
    {
        size_t bit = size >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= size; len <<= 1)
    {
        const auto step = std::polar(1.0, -2.0 * pi / double(len));
        for (size_t i = 0; i < size; i += len)
        {
            std::complex<double> w(1.0);
            for (size_t k = 0; k < len / 2; ++k, w *= step)
            {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    std::vector<double> magnitude(size / 2);
    for (size_t i = 0; i < magnitude.size(); ++i)
        magnitude[i] = std::abs(a[i]);
    return magnitude;
}

} // namespace tesk::test
