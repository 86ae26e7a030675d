// The tuning estimate and the pitch-class frames of CChromaExtractor.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>

#include "fingerprint/chroma/chroma_extractor.h"
#include "fingerprint/chroma/newmat_lock.h"
#include "newmat.h"
#include "newmatap.h"

namespace sonvik {
namespace {

constexpr double kCandidateStep = 0.05;  // thirds of a semitone between tuning candidates
constexpr uint32_t kLastCandidate = CChromaExtractor::kCandidateCount - 1;
constexpr int32_t kNormalizeColumns = 1;
constexpr int32_t kNormalizeRows = 2;
// A sum at or below this is taken for silence and left unnormalised.
constexpr double kSmallestSum = 1e-6;
constexpr double kQuantisationScale = 32768.0;  // a frame's whole total
constexpr uint32_t kRowsPerSemitone = 3;
constexpr uint32_t kChromaBlockFrames = 512;

double Candidate(uint32_t index) {
  return kCandidateStep * index;
}

// The vertex of the parabola through three levels in dB, the middle one a strict peak: its
// offset from the middle point, between -0.5 and 0.5. A level of minus infinity (a magnitude of 0)
// takes the limit of the parabola as that neighbour falls without bound: the vertex moves half a
// point toward the other neighbour, or stays in the middle when both neighbours are silent.
double PeakVertex(float a, float b, float c) {
  const bool lowSilent = std::isinf(a);
  const bool highSilent = std::isinf(c);
  if (lowSilent || highSilent) {
    return lowSilent == highSilent ? 0.0 : (lowSilent ? 0.5 : -0.5);
  }
  // The differences of the f32 levels are taken in f32, their quotient in double.
  return 0.5 * (a - c) / (a - 2 * b + c);
}

float Decibels(double magnitude) {
  return static_cast<float>(20.0 * std::log10(magnitude));
}

// Runs `step`, turning a report of exhausted memory, from newmat or the standard library, into
// kChromaNoMemory. newmat's other faults need wrong dimensions, which this file does not make.
template <typename Step>
int32_t ReportingNoMemory(Step&& step) noexcept {
  try {
    step();
    return kChromaOk;
  } catch (const std::bad_alloc&) {
    return kChromaNoMemory;
  } catch (const RBD_COMMON::BaseException&) {
    return kChromaNoMemory;
  }
}

// Wraps a row number, counted from 1, into 1..36: row 0 is row 36 and row 37 is row 1.
uint32_t WrapRow(int32_t row) {
  const int32_t rows = static_cast<int32_t>(CChromaExtractor::kRows);
  return static_cast<uint32_t>((row - 1 + rows) % rows + 1);
}

}  // namespace

uint32_t CChromaExtractor::NearestCandidate(double offset) noexcept {
  // The nearest candidate is within one step of the quotient's floor; checking its neighbours in
  // ascending order with <= lets the higher of two equally near ones win.
  const double quotient = offset / kCandidateStep;
  const double below =
      std::isnan(quotient) ? 0.0 : std::clamp(std::floor(quotient), 0.0, double{kLastCandidate});
  const uint32_t first = below >= 1.0 ? static_cast<uint32_t>(below) - 1 : 0;
  const uint32_t last = std::min(static_cast<uint32_t>(below) + 2, kLastCandidate);
  uint32_t best = first;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (uint32_t m = first; m <= last; ++m) {
    const double distance = std::fabs(Candidate(m) - offset);
    if (distance <= bestDistance) {
      best = m;
      bestDistance = distance;
    }
  }
  return best;
}

NEWMAT::ColumnVector CChromaExtractor::FindPeakOffsets(const NEWMAT::ColumnVector& column) {
  NEWMAT::ColumnVector offsets(kRows);
  offsets = 0.0;
  const double* v = column.Store();
  float levels[kRows];
  for (uint32_t i = 0; i < kRows; ++i) {
    levels[i] = Decibels(v[i]);
  }
  double* q = offsets.Store();
  uint32_t peaks = 0;
  // Rows counted from 1; the first and the last are never peaks.
  for (uint32_t i = 2; i < kRows; ++i) {
    const float a = levels[i - 2];
    const float b = levels[i - 1];
    const float c = levels[i];
    if (b > a && b > c) {
      ++peaks;
      // Row i spans i - 1 to i.
      const double position = i + PeakVertex(a, b, c) - 0.5;
      const double whole = std::floor(position);
      q[i - 1] = std::fmod(whole, kRowsPerSemitone) + (position - whole);
    }
  }
  NEWMAT::SortDescending(offsets);
  q[kRows - 1] = peaks;
  return offsets;
}

float CChromaExtractor::ScoreSegment(const NEWMAT::Matrix& segment) {
  std::array<uint32_t, kCandidateCount> votes{};
  for (int c = 1; c <= segment.Ncols(); ++c) {
    const NEWMAT::ColumnVector offsets = FindPeakOffsets(segment.Column(c));
    const double* q = offsets.Store();
    const auto peaks = static_cast<uint32_t>(q[kRows - 1]);
    for (uint32_t e = 0; e < peaks; ++e) {
      ++votes[NearestCandidate(q[e])];
    }
  }
  uint32_t best = 0;
  for (uint32_t m = 0; m < kCandidateCount; ++m) {
    if (votes[m] >= votes[best]) {
      best = m;
    }
  }
  return static_cast<float>(Candidate(best));
}

NEWMAT::Matrix CChromaExtractor::NormalizeMatrix(const NEWMAT::Matrix& m, int32_t mode) {
  if (mode != kNormalizeColumns && mode != kNormalizeRows) {
    return m;
  }
  const int rows = m.Nrows();
  const int cols = m.Ncols();
  NEWMAT::Matrix result(rows, cols);
  const double* in = m.Store();
  double* out = result.Store();
  // Mode 1 runs down each column, mode 2 along each row.
  const bool byColumn = mode == kNormalizeColumns;
  const int lines = byColumn ? cols : rows;
  const int length = byColumn ? rows : cols;
  const ptrdiff_t lineStep = byColumn ? 1 : cols;
  const ptrdiff_t elementStep = byColumn ? cols : 1;
  for (int line = 0; line < lines; ++line) {
    const ptrdiff_t start = line * lineStep;
    double sum = 0.0;
    for (int e = 0; e < length; ++e) {
      sum += in[start + e * elementStep];
    }
    const auto total = static_cast<float>(sum);
    const bool divide = total > kSmallestSum;
    for (int e = 0; e < length; ++e) {
      const double value = in[start + e * elementStep];
      out[start + e * elementStep] = divide ? value / total : value;
    }
  }
  return result;
}

NEWMAT::Matrix CChromaExtractor::GroupPitchClasses(const NEWMAT::Matrix& columns, float tuning) {
  const int frames = columns.Ncols();
  NEWMAT::Matrix classes(kBins, frames);
  classes = 0.0;
  // The peaks lie in the first third of each semitone for a tuning below 1, in the middle one
  // from 1 to 2 and in the last one above 2; a pitch class sums the three thirds around them.
  if (!(tuning >= 0.0f && tuning <= 3.0f)) {
    return classes;
  }
  const int32_t shift = tuning < 1.0f ? -1 : (tuning <= 2.0f ? 0 : 1);
  const double* in = columns.Store();
  double* out = classes.Store();
  for (int32_t q = 1; q <= static_cast<int32_t>(kBins); ++q) {
    // Output row q holds class r = q - 7 (mod 12, in 1..12): rows 1 to 7 take classes 6 to 12.
    int32_t r = (q - 7) % static_cast<int32_t>(kBins);
    if (r <= 0) {
      r += kBins;
    }
    const int32_t firstRow = static_cast<int32_t>(kRowsPerSemitone) * r - 2 + shift;
    const double* y1 = in + static_cast<size_t>(WrapRow(firstRow) - 1) * frames;
    const double* y2 = in + static_cast<size_t>(WrapRow(firstRow + 1) - 1) * frames;
    const double* y3 = in + static_cast<size_t>(WrapRow(firstRow + 2) - 1) * frames;
    double* row = out + static_cast<size_t>(q - 1) * frames;
    for (int k = 0; k < frames; ++k) {
      row[k] = y1[k] + y2[k] + y3[k];
    }
  }
  return classes;
}

NEWMAT::Matrix CChromaExtractor::ColumnsAsMatrix(uint32_t first, uint32_t count) const {
  NEWMAT::Matrix matrix(kRows, static_cast<int>(count));
  double* store = matrix.Store();
  for (uint32_t row = 0; row < kRows; ++row) {
    for (uint32_t c = 0; c < count; ++c) {
      store[static_cast<size_t>(row) * count + c] =
          columns_[static_cast<size_t>(first + c) * kRows + row];
    }
  }
  return matrix;
}

int32_t CChromaExtractor::ComputeSegmentScores() noexcept {
  if (lostSpectrum_) {
    return kChromaNoMemory;
  }
  return ReportingNoMemory([this] {
    const uint32_t frames = columnsTaken_;
    const uint32_t segments = std::max(frames / kSegmentHop, 1u);
    std::vector<float> scores(segments);
    for (uint32_t s = 0; s < segments; ++s) {
      const uint32_t first = s * kSegmentHop;
      const uint32_t count = std::min(first + kSegmentLength, frames) - first;
      // One segment at a time, so that other sessions wait for newmat only briefly.
      const auto newmatLock = LockNewmat();
      scores[s] = ScoreSegment(ColumnsAsMatrix(first, count));
    }
    float sum = 0.0f;
    for (const float score : scores) {
      sum += score;
    }
    frameCount_ = frames;
    segmentCount_ = segments;
    scores_.swap(scores);
    tuning_ = sum / static_cast<float>(segments);
  });
}

int32_t CChromaExtractor::ComputeChroma() noexcept {
  if (lostSpectrum_) {
    return kChromaNoMemory;
  }
  return ReportingNoMemory([this] {
    const uint32_t frames = frameCount_;
    std::vector<uint16_t> data(static_cast<size_t>(kBins) * frames);
    // Each frame is normalised on its own, so blocks of frames give the same values as the whole,
    // with less memory and shorter waits for newmat.
    for (uint32_t first = 0; first < frames; first += kChromaBlockFrames) {
      const uint32_t count = std::min(kChromaBlockFrames, frames - first);
      const auto newmatLock = LockNewmat();
      const NEWMAT::Matrix shares = NormalizeMatrix(
          GroupPitchClasses(ColumnsAsMatrix(first, count), tuning_), kNormalizeColumns);
      const double* share = shares.Store();
      for (uint32_t q = 0; q < kBins; ++q) {
        uint16_t* out = data.data() + static_cast<size_t>(q) * frames + first;
        for (uint32_t k = 0; k < count; ++k) {
          out[k] =
              static_cast<uint16_t>(share[static_cast<size_t>(q) * count + k] * kQuantisationScale);
        }
      }
    }
    data_.swap(data);
  });
}

}  // namespace sonvik
