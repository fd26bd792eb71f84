#pragma once
// Keyword ids of project, choreography, model and camera files that the scanner and the job
// wizard's validation read (their texts are in res/keywords.tsv).

#include <array>
#include <cstdint>

namespace tessary {

namespace scan_label {
constexpr std::int32_t kFileVersion = 1354;
constexpr std::int32_t kFramesPerSecond = 1223;
constexpr std::int32_t kName = 4007;
constexpr std::int32_t kValue = 4011;
constexpr std::int32_t kTargetName = 4017;
constexpr std::int32_t kTargetFile = 4031;
constexpr std::int32_t kAliasName = 4051;
constexpr std::int32_t kInstanceNumber = 4068;
constexpr std::int32_t kHasOwnName = 4115;
constexpr std::int32_t kReferencePath = 4801;
constexpr std::int32_t kChoreographyFile = 1390;
constexpr std::int32_t kModelFile = 1410;
constexpr std::int32_t kCameraFile = 2073;
constexpr std::int32_t kObjectFile = 1460;
// Files that are only checked for existence.
constexpr std::array<std::int32_t, 3> kCheckedFiles = {1510, 1572, 2072};
constexpr std::int32_t kFilename = 1222;
constexpr std::int32_t kStep = 1221;
constexpr std::int32_t kStartTime = 1828;
constexpr std::int32_t kEndTime = 1829;
}  // namespace scan_label

namespace scan_block {
constexpr std::int32_t kObjects = 14;
constexpr std::int32_t kChorBlock15 = 15;
constexpr std::int32_t kBonesSecondForm = 45;
constexpr std::int32_t kFileObject63 = 63;
constexpr std::int32_t kFileObject64 = 64;
constexpr std::int32_t kOutputFilename = 158;
constexpr std::int32_t kChoreographies = 251;
constexpr std::int32_t kChorFileRoot = 301;
// File-level blocks whose contents belong to the project itself.
constexpr std::array<std::int32_t, 9> kProjectRoots = {12, 293, 301, 314, 317, 329, 333, 336, 365};
}  // namespace scan_block

}  // namespace tessary
