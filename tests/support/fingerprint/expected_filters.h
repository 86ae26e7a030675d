#pragma once

// The resampler's low-pass filters written out as data for the tests, so that no test takes a
// tap from the table it checks: every resampled sample, and so every sub-fingerprint, changes
// with any value here.

#include <array>

namespace sonvik::test {

/// The first eight taps of the filter of each input rate, in the order of the ten rates from
/// 6000 to 96000 Hz; tap 15 - j equals tap j. The values are floats printed to nine significant
/// digits, so each literal gives back its float exactly.
inline constexpr std::array<std::array<float, 8>, 10> kExpectedFilterHalves = {{
    // 6000 Hz
    {{-0.00340632815f, 0.0039373138f, 0.00140926184f, -0.0228415001f, 0.0524847098f, -0.0491788648f,
      -0.0600086823f, 0.577604115f}},
    // 8000 Hz
    {{0.00129959907f, -0.0057043205f, -0.0010545901f, 0.028061403f, -0.0124881156f, -0.0905955955f,
      0.101157963f, 0.479323655f}},
    // 11025 Hz
    {{7.24655256e-05f, 0.00560367014f, 0.00771785202f, -0.0168110151f, -0.0506347828f,
      0.000697527896f, 0.184112087f, 0.369242191f}},
    // 16000 Hz
    {{0.000659164332f, -0.00361340982f, -0.0133626834f, -0.0190099422f, 0.00625570072f,
      0.0811197013f, 0.185388908f, 0.262562543f}},
    // 22050 Hz
    {{-0.00347257592f, -0.00482043391f, -0.00414489582f, 0.00907019805f, 0.0444161929f,
      0.100275718f, 0.15992029f, 0.198755503f}},
    // 24000 Hz
    {{-0.0032706412f, -0.00346376351f, -0.000366781314f, 0.0153314471f, 0.0503324084f, 0.101346351f,
      0.15346463f, 0.186626345f}},
    // 32000 Hz
    {{-0.000388010609f, 0.00224041333f, 0.0108592594f, 0.030554276f, 0.0622486025f, 0.100807622f,
      0.136208534f, 0.157469302f}},
    // 44100 Hz
    {{0.00343268248f, 0.00744977174f, 0.0188884921f, 0.0395110212f, 0.067687735f, 0.0984176025f,
      0.124715552f, 0.139897138f}},
    // 48000 Hz
    {{0.00427364185f, 0.00847943407f, 0.0203416031f, 0.0410027318f, 0.0684737787f, 0.0978558958f,
      0.122675598f, 0.136897311f}},
    // 96000 Hz
    {{0.00825155154f, 0.0130132772f, 0.0263563562f, 0.046806246f, 0.0711713508f, 0.0951653495f,
      0.114311978f, 0.124923885f}},
}};

}  // namespace sonvik::test
