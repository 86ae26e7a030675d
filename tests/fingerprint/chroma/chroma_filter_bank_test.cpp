#include "fingerprint/chroma/chroma_filter_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "fingerprint/chroma/newmat_lock.h"
#include "newmat.h"
#include "tests/fingerprint/chroma/tone_spectrum.h"

namespace sonvik {
namespace {

using test::kChromaFrameSize;
using test::kChromaSampleRate;

// W(p, k) from the definition: Gaussian bands 48 x 2^(j/36) Hz wide 0.5475 x centre x (2^(1/36) -
// 1), at least one bin, each scaled to a sum of squares of 0.5, summed over the octaves of row p.
std::vector<std::vector<double>> ReferenceBank(double fs, int n, int bands) {
  const int bins = n / 2 + 1;
  std::vector<std::vector<double>> bank(36, std::vector<double>(bins, 0.0));
  for (int j = 0; j < bands; ++j) {
    const double centre = 48.0 * std::pow(2.0, j / 36.0);
    const double width = std::max(centre * (std::pow(2.0, 1.0 / 36.0) - 1.0), fs / n);
    std::vector<double> g(bins);
    double squares = 0.0;
    for (int k = 0; k < bins; ++k) {
      const double z = (centre - k * fs / n) / (0.5475 * width);
      g[k] = std::exp(-0.5 * z * z);
      squares += g[k] * g[k];
    }
    for (int k = 0; k < bins; ++k) {
      bank[j % 36][k] += g[k] / std::sqrt(2.0 * squares);
    }
  }
  return bank;
}

TEST(ChromaFilterBankTest, FoldsTheBandsOfEveryOctaveIntoThirtySixRows) {
  const CChromaFilterBank bank(static_cast<float>(kChromaSampleRate), kChromaFrameSize);
  ASSERT_EQ(bank.BinCount(), 1025u);
  ASSERT_EQ(bank.BandCount(), 210);  // 48 Hz up to 48 x 2^(209/36), about 2684.6 Hz
  const auto want = ReferenceBank(kChromaSampleRate, kChromaFrameSize, 210);
  for (uint32_t p = 0; p < 36; ++p) {
    for (uint32_t k = 0; k < bank.BinCount(); ++k) {
      ASSERT_NEAR(bank.Weight(p, k), want[p][k], 1e-12 * (1.0 + want[p][k])) << p << " " << k;
    }
  }
}

TEST(ChromaFilterBankTest, EachBandHasASumOfSquaresOfOneHalf) {
  const auto newmatLock = LockNewmat();
  const NEWMAT::Matrix weights = BuildChromaBandWeights(kChromaSampleRate, kChromaFrameSize);
  ASSERT_EQ(weights.Nrows(), 210);
  ASSERT_EQ(weights.Ncols(), 1025);
  for (int j = 1; j <= weights.Nrows(); ++j) {
    EXPECT_NEAR(weights.Row(j).SumSquare(), 0.5, 1e-12) << "band " << j;
  }
  // The widest bands lie at the top: their centre is where their weight peaks.
  const double top = 48.0 * std::pow(2.0, 209.0 / 36.0);
  int peak = 1;
  for (int k = 1; k <= weights.Ncols(); ++k) {
    if (weights(210, k) > weights(210, peak)) {
      peak = k;
    }
  }
  EXPECT_NEAR((peak - 1) * kChromaSampleRate / kChromaFrameSize, top, kChromaSampleRate / 2048);
}

TEST(ChromaFilterBankTest, AppliesTheBankToTheMagnitudeInAscendingBinOrder) {
  const CChromaFilterBank bank(static_cast<float>(kChromaSampleRate), kChromaFrameSize);
  const std::vector<float> power =
      test::PowerSpectrum(test::ToneFrame(440.0, 1000.0, 0.3, 10.0, 7));
  double column[36];
  bank.Apply(power.data(), column);
  for (uint32_t p = 0; p < 36; ++p) {
    double want = 0.0;
    for (uint32_t k = 0; k < bank.BinCount(); ++k) {
      want += bank.Weight(p, k) * std::sqrt(static_cast<double>(power[k]));
    }
    EXPECT_EQ(column[p], want) << "row " << p + 1;
  }
}

TEST(ChromaFilterBankTest, IsBuiltOncePerProcessForTheSameArguments) {
  // A pair of arguments that no other test uses, so that the threads race for the first build.
  std::vector<std::shared_ptr<const CChromaFilterBank>> banks(8);
  std::vector<std::thread> threads;
  threads.reserve(banks.size());
  for (auto& bank : banks) {
    threads.emplace_back([&bank] { bank = CChromaFilterBank::Get(8000.0f, 1024); });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  for (const auto& bank : banks) {
    EXPECT_EQ(bank, banks[0]);
  }
  EXPECT_EQ(banks[0]->BinCount(), 513u);
  EXPECT_NE(CChromaFilterBank::Get(8000.0f, 2048), banks[0]);
  EXPECT_NE(CChromaFilterBank::Get(8000.5f, 1024), banks[0]);
}

}  // namespace
}  // namespace sonvik
