#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace sonvik {

struct RealFftSetup;

/// The forward real FFT of one power-of-two length, with its own set-up and work buffer.
///
/// Neither copied nor assigned. One thread at a time: the fingerprinter that owns it uses it under
/// its lock.
class CFft {
 public:
  /// Selects the processor path and creates the transform of `size` floats. Nothing is reported
  /// here: when the set-up cannot be made, IsValid is false and every Forward fails. Throws
  /// std::bad_alloc, holding nothing, when the work buffer cannot be had.
  explicit CFft(int32_t size);
  virtual ~CFft() = default;
  CFft(const CFft&) = delete;
  CFft& operator=(const CFft&) = delete;

  /// Replaces the `size` floats at `frame` by their unscaled packed spectrum
  /// [R0, R(N/2), Re X1, Im X1, ..., Re X(N/2-1), Im X(N/2-1)]. Returns the transform's status: 0,
  /// or the null-set-up status with `frame` unchanged when creation failed.
  int32_t Forward(float* frame);

  int32_t GetSize() const { return size_; }
  /// True when the transform was created.
  bool IsValid() const { return setup_ != nullptr; }

 private:
  struct SetupDeleter {
    void operator()(RealFftSetup* setup) const;
  };

  int32_t size_;
  std::unique_ptr<RealFftSetup, SetupDeleter> setup_;
  std::vector<unsigned char> buffer_;
};

}  // namespace sonvik
