#include "tests/support/fft_reference.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <random>

namespace sonvik {

std::uint32_t ReverseBits(std::uint32_t x, int bits) {
  std::uint32_t r = 0;
  for (int b = 0; b < bits; ++b) r |= ((x >> b) & 1u) << (bits - 1 - b);
  return r;
}

namespace {

int Log2(std::size_t n) {
  int m = 0;
  while ((std::size_t{1} << m) < n) ++m;
  return m;
}

}  // namespace

ComplexVector ReferenceFft(const ComplexVector& x) {
  const std::size_t n = x.size();
  if (n < 2) return x;
  const int m = Log2(n);
  ComplexVector a(n);
  for (std::size_t i = 0; i < n; ++i) a[ReverseBits(static_cast<std::uint32_t>(i), m)] = x[i];
  for (std::size_t len = 2; len <= n; len *= 2) {
    for (std::size_t k = 0; k < len / 2; ++k) {
      const double angle =
          -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(len);
      const std::complex<double> w(std::cos(angle), std::sin(angle));
      for (std::complex<double>* p = a.data() + k; p < a.data() + n; p += len) {
        const std::complex<double> u = p[0];
        const std::complex<double> t = p[len / 2] * w;
        p[0] = u + t;
        p[len / 2] = u - t;
      }
    }
  }
  return a;
}

std::vector<double> ReferenceRealSpectrum(const std::vector<float>& x) {
  if (x.size() < 2) return std::vector<double>(x.begin(), x.end());
  ComplexVector z(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) z[i] = x[i];
  const ComplexVector spectrum = ReferenceFft(z);
  const std::size_t half = x.size() / 2;
  std::vector<double> packed(x.size());
  // The two real bins are plain sums.
  for (std::size_t j = 0; j < x.size(); ++j) {
    packed[0] += x[j];
    packed[1] += (j % 2 == 0) ? x[j] : -x[j];
  }
  for (std::size_t k = 1; k < half; ++k) {
    packed[2 * k] = spectrum[k].real();
    packed[2 * k + 1] = spectrum[k].imag();
  }
  return packed;
}

std::vector<float> PackedHalfSpectrum(const std::vector<float>& x) {
  const int n = static_cast<int>(x.size() / 2);
  const ComplexVector z = ReferenceFft(ToComplex(x.data(), n));
  std::vector<float> packed(x.size());
  for (int k = 1; k < n; ++k) {
    packed[2 * k] = static_cast<float>(z[k].real());
    packed[2 * k + 1] = static_cast<float>(z[k].imag());
  }
  double sum = 0.0;  // X_0 and X_(N/2) as plain sums
  double alternating = 0.0;
  for (std::size_t j = 0; j < x.size(); ++j) {
    sum += x[j];
    alternating += (j % 2 == 0) ? x[j] : -x[j];
  }
  packed[0] = static_cast<float>(sum);
  packed[1] = static_cast<float>(alternating);
  return packed;
}

std::complex<double> ReferenceBin(const std::vector<float>& x, int n, long long k) {
  // The twiddle advances by one multiplication per term and is evaluated afresh every 1024 terms,
  // so its error stays far below single precision.
  constexpr int kReseed = 1024;
  const double step = -2.0 * std::numbers::pi / static_cast<double>(n);
  const std::complex<double> w = std::polar(1.0, step * static_cast<double>(k % n));
  std::complex<double> sum = 0.0;
  std::complex<double> twiddle = 1.0;
  for (int j = 0; j < n; ++j) {
    if (j % kReseed == 0) {
      twiddle = std::polar(1.0, step * static_cast<double>((static_cast<long long>(j) * k) % n));
    }
    sum += std::complex<double>(x[2 * j], x[2 * j + 1]) * twiddle;
    twiddle *= w;
  }
  return sum;
}

std::vector<float> RandomFloats(int count, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> values(static_cast<std::size_t>(count));
  for (float& v : values) v = uniform(generator);
  return values;
}

ComplexVector ToComplex(const float* interleaved, int n) {
  ComplexVector z(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) z[i] = {interleaved[2 * i], interleaved[2 * i + 1]};
  return z;
}

double RelativeError(const float* got, const ComplexVector& want) {
  std::vector<double> flat;
  flat.reserve(2 * want.size());
  for (const auto& w : want) {
    flat.push_back(w.real());
    flat.push_back(w.imag());
  }
  return RelativeError(got, flat);
}

double RelativeError(const float* got, const std::vector<double>& want) {
  double largest = 0.0;
  double worst = 0.0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    largest = std::max(largest, std::abs(want[i]));
    if (!std::isfinite(got[i])) return INFINITY;
    worst = std::max(worst, std::abs(static_cast<double>(got[i]) - want[i]));
  }
  return largest > 0.0 ? worst / largest : worst;
}

std::vector<std::uint32_t> SwapPairList(int m) {
  const std::uint32_t quarter = 1u << (m - 2);
  std::vector<std::uint32_t> list;
  std::vector<std::uint32_t> fixed;
  for (std::uint32_t i = 1; i < quarter; ++i) {
    const std::uint32_t j = ReverseBits(i, m - 2);
    if (i < j) {
      list.push_back(4 * i);
      list.push_back(4 * j);
    } else if (i == j) {
      fixed.push_back(4 * i);
    }
  }
  list.push_back(0);
  list.insert(list.end(), fixed.rbegin(), fixed.rend());
  list.push_back(0);
  return list;
}

std::vector<std::uint32_t> BitReversalIndexTable(int m) {
  const std::uint32_t quarter = 1u << (m - 2);
  std::vector<std::uint32_t> table;
  for (std::uint32_t i = 0; i < quarter; ++i) table.push_back(2 * ReverseBits(i, m - 2));
  table.push_back(0);
  return table;
}

std::vector<float> BitReversed(const std::vector<float>& x, int n) {
  const int m = Log2(static_cast<std::size_t>(n));
  std::vector<float> out(x.size());
  for (int k = 0; k < n; ++k) {
    const std::uint32_t from = ReverseBits(static_cast<std::uint32_t>(k), m);
    out[2 * k] = x[2 * from];
    out[2 * k + 1] = x[2 * from + 1];
  }
  return out;
}

bool SameBits(const float* a, const float* b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return false;
  }
  return true;
}

bool SameBits(const float* a, const std::uint32_t* words, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (std::bit_cast<std::uint32_t>(a[i]) != words[i]) return false;
  }
  return true;
}

std::vector<float> Unsplit(const float* blocks, int n) {
  std::vector<float> out(2 * static_cast<std::size_t>(n));
  for (int v = 0; v < n; ++v) {
    out[2 * v] = blocks[8 * (v / 4) + v % 4];
    out[2 * v + 1] = blocks[8 * (v / 4) + 4 + v % 4];
  }
  return out;
}

float TwiddleCos(long long a, long long length) {
  return static_cast<float>(
      std::cos(2.0 * std::numbers::pi * static_cast<double>(a) / static_cast<double>(length)));
}

float TwiddleNegSin(long long a, long long length) {
  return static_cast<float>(
      -std::sin(2.0 * std::numbers::pi * static_cast<double>(a) / static_cast<double>(length)));
}

AlignedFloats::AlignedFloats(std::size_t count, std::size_t offset)
    : storage_(count + offset + 16), count_(count) {
  auto address = reinterpret_cast<std::uintptr_t>(storage_.data());
  const std::size_t skip = ((64 - address % 64) % 64) / sizeof(float);
  start_ = storage_.data() + skip + offset;
}

AlignedFloats::AlignedFloats(const std::vector<float>& values, std::size_t offset)
    : AlignedFloats(values.size(), offset) {
  std::copy(values.begin(), values.end(), start_);
}

}  // namespace sonvik
