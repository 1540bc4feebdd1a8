#pragma once
// The progress values the two transfers show.
#include <algorithm>
#include <cstdint>

namespace tk::settings {

// Receive: 20 before the satellite list, 28 before the Enigma folder, then 36, 38, ... per
// listed name, never above 100.
inline constexpr int kReceiveStart = 20;
inline constexpr int kReceiveAfterSatellites = 28;
inline constexpr int kReceiveFirstEntry = 36;
inline constexpr int receiveNextEntry(int q) { return std::min(q + 2, 100); }

// Send: one step per entry of the folder, never above 80.
inline constexpr int kSendUploadCeiling = 80;
inline constexpr int sendAfterEntry(int p) { return p < kSendUploadCeiling ? p + 1 : p; }

// While the box reloads its settings: one step per full 10 s of waiting, never above 95
// (a value already above 95 stays).
inline constexpr int kReloadStepMs = 10000;
inline constexpr int kReloadCeiling = 95;
inline constexpr int sendWhileReloading(int startP, int64_t waitedMs)
{
    if (startP >= kReloadCeiling || waitedMs < kReloadStepMs)
        return startP;
    const int64_t steps = waitedMs / kReloadStepMs;
    return static_cast<int>(std::min<int64_t>(startP + steps, kReloadCeiling));
}

// After the bouquets have been reloaded: ten steps, never above 100; at the end 100.
inline constexpr int sendAfterBouquetReload(int p) { return std::min(p + 10, 100); }
inline constexpr int kDone = 100;

} // namespace tk::settings
