#pragma once
// What the job view's tree needs to know about a job, a frame list or a frame besides its texts,
// and the ids of the commands on them.

namespace tessary {

struct TreeItemTraits {
  int image;           // 0 job, 1 frame list, 2 frame
  bool canDelete;      // jobs and frames; frame lists stay
  int menuId;          // the context menu; 0 for none
  int defaultCommand;  // run by a double click; 0 for none
};

inline constexpr TreeItemTraits kJobItemTraits{0, true, 157, 32788};
inline constexpr TreeItemTraits kFrameListItemTraits{1, false, 0, 0};
inline constexpr TreeItemTraits kCompletedListItemTraits{1, false, 6052, 0};
inline constexpr TreeItemTraits kFrameItemTraits{2, true, 160, 32813};

// Job commands.
inline constexpr int kCommandEnableJob = 101;
inline constexpr int kCommandDeleteJob = 32783;
inline constexpr int kCommandModifyJob = 32788;
inline constexpr int kCommandDisableJob = 32789;
inline constexpr int kCommandAddFrames = 32790;
inline constexpr int kCommandDeleteFrames = 32791;
inline constexpr int kCommandResetFrames = 32792;
inline constexpr int kCommandShowErrors = 32802;
inline constexpr int kCommandClearErrors = 32803;
inline constexpr int kCommandShowBans = 32806;
inline constexpr int kCommandClearBans = 32807;
// Frame commands.
inline constexpr int kCommandEditFrame = 32813;
inline constexpr int kCommandDeleteFrame = 32814;
inline constexpr int kCommandResetFrame = 32815;
// Sorting the completed frames: key 0 to 3 in this order.
inline constexpr int kCommandSortByNumber = 32818;
inline constexpr int kCommandSortByRenderedOrder = 32819;
inline constexpr int kCommandSortBySlaveName = 32820;
inline constexpr int kCommandSortByRenderedTime = 32821;

}  // namespace tessary
