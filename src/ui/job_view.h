#pragma once
// The main view of a pool's window: its jobs, their frame lists and frames in 33 columns.

#include <QTreeView>

#include <array>
#include <span>
#include <vector>

#include "support/registry.h"
#include "ui/job_menu_rules.h"
#include "ui/job_tree_model.h"
#include "ui/progress_delegate.h"

namespace tessary {

inline constexpr const char* kJobListSection = "Job List";

struct JobListColumn {
  const char* widthKey;
  int defaultWidth;
};
// The registry key and default width of each column, in column order.
const std::array<JobListColumn, JobTreeModel::kColumnCount>& JobListColumns();
// The widths stored in "Job List"; the default of each column where nothing usable is stored.
std::vector<int> LoadJobListWidths(const Registry& registry);
void SaveJobListWidths(Registry& registry, std::span<const int> widths);

class CJobView final : public QTreeView {
  Q_OBJECT
 public:
  // Shows `pool`; the column widths are read from `registry` now and written back when the view
  // is destroyed.
  CJobView(CPoolDoc& pool, Registry& registry, QWidget* parent = nullptr);
  ~CJobView() override;

  JobTreeModel& Model() const { return *model_; }
  // The selected rows by kind, each item once.
  JobViewSelection Selection() const;
  std::vector<int> ColumnWidths() const;

 private:
  Registry& registry_;
  JobTreeModel* model_;
  ProgressDelegate* delegate_;
};

}  // namespace tessary
