/*
 * Gives a frame's display texts and keeps its percent between 0 and 1. The time column of an
 * unrendered frame counts up to the job's current clock.
 */
#include "farm/frame.h"

#include <cmath>

#include "farm/job.h"
#include "support/string_table.h"
#include "support/strings.h"
#include "support/time_text.h"

namespace tessary {

std::string Frame::Name() const { return Strings().Get(4695) + " " + std::to_string(number_); }

void Frame::SetPercent(float percent) {
  // isnan is checked first because NaN fails every comparison: -0.5 becomes 0, and 1.7 becomes 1
  // on the next line.
  if (std::isnan(percent) || percent < 0.0f) percent = 0.0f;
  percent_ = percent > 1.0f ? 1.0f : percent;
}

std::string Frame::ColumnText(int column) const {
  switch (column) {
    case 0:
      return Name();
    case 1:
      return std::to_string(static_cast<int>(percent_ * 100.0f)) + "%";
    case 2:
      if (percent_ == 0.0f) return {};
      return FormatTime((IsRendered() ? endTime_ : job_->Context().Now()) - startTime_, 1);
    case 3:
      return percent_ == 0.0f ? std::string() : slaveName_;
    default:
      return {};
  }
}

std::string Frame::RenderedFileName() const {
  return NumberFrame(job_->OutputSettings().Filename(), number_);
}

}  // namespace tessary
