#pragma once
// The job view's tree over one pool: jobs at the top, each with its three frame lists, each list
// with its frames. Fed by the core's observers, it updates only the rows that changed.

#include <QAbstractItemModel>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "farm/farm_observer.h"
#include "farm/pool_doc.h"
#include "support/time_text.h"

namespace tessary {

// The frames of one list in the order the view shows them. Taking from and putting at either end
// costs constant time; a frame's row is found through a map rebuilt only after changes in the
// middle of a long list.
class FrameRows {
 public:
  std::size_t Size() const { return slots_.size() - start_; }
  Frame* At(std::size_t row) const { return slots_[start_ + row]; }
  std::span<const Frame* const> Span() const {
    return {const_cast<const Frame* const*>(slots_.data()) + start_, Size()};
  }
  void Assign(std::vector<Frame*> frames);
  void Insert(std::size_t row, Frame* frame);
  void Erase(std::size_t row);
  std::optional<std::size_t> RowOf(const Frame* frame) const;

 private:
  void Renumber(std::size_t fromRow) const;

  std::vector<Frame*> slots_;
  std::size_t start_ = 0;
  mutable std::unordered_map<const Frame*, std::size_t> slotOf_;
  mutable bool mapValid_ = false;
};

class JobTreeModel final : public QAbstractItemModel, private FarmObserver, private PoolObserver {
  Q_OBJECT
 public:
  static constexpr int kColumnCount = 33;
  static constexpr int kProgressColumn = 1;
  // A frame's Progress cell: its percent, 0.0 to 1.0, for the bar the delegate draws.
  static constexpr int kPercentRole = Qt::UserRole + 1;

  enum class ItemKind { None, Job, FrameList, Frame };

  explicit JobTreeModel(CPoolDoc& pool, QObject* parent = nullptr);
  ~JobTreeModel() override;

  CPoolDoc& Pool() const { return pool_; }
  // The "Time Units" format of the frame range column.
  void SetTimeFormat(int timeFormat);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Jobs and frames can be dragged; the view decides about drops itself.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  ItemKind KindOf(const QModelIndex& index) const;
  // The job of a job row, or of a list or frame row under it.
  Job* JobOf(const QModelIndex& index) const;
  // The list of a list row; none otherwise.
  const FrameContainer* ListAt(const QModelIndex& index) const;
  Frame* FrameAt(const QModelIndex& index) const;

  QModelIndex IndexOf(const Job& job, int column = 0) const;
  QModelIndex IndexOfList(const Job& job, FrameListKind list, int column = 0) const;
  QModelIndex IndexOf(const Frame& frame, int column = 0) const;

 private:
  struct Node {
    enum class Kind { Root, Job, List } kind;
  };
  struct JobNode;
  struct ListNode : Node {
    ListNode() : Node{Kind::List} {}
    JobNode* owner = nullptr;
    FrameListKind list = FrameListKind::Pending;
    FrameRows rows;
  };
  struct JobNode : Node {
    JobNode() : Node{Kind::Job} {}
    Job* job = nullptr;
    int row = 0;
    bool shownDisabled = false;
    std::array<ListNode, 3> lists;
  };

  // FarmObserver
  void JobChanged(const Job& job) override;
  void JobDestroying(const Job& job) override;
  void FrameAdded(const Frame& frame) override;
  void FrameMoved(const Frame& frame, FrameListKind from) override;
  void FrameRemoved(const Frame& frame) override;
  void FrameChanged(const Frame& frame) override;
  void FramesReordered(const Job& job) override;
  void FramesReset(const Job& job) override;
  // PoolObserver
  void JobAdded(const CPoolDoc& pool, const Job& job) override;
  void JobMoved(const CPoolDoc& pool, const Job& job) override;
  void JobLeaving(const CPoolDoc& pool, const Job& job) override;

  // Takes the job's row out of the tree.
  void RemoveJobRow(const Job& job);
  // Gives each job node its row number again from `first` on.
  void RenumberJobs(std::size_t first);

  JobNode* NodeOf(const Job& job) const;
  ListNode& ListOf(JobNode& node, FrameListKind list) const {
    return node.lists[static_cast<std::size_t>(list)];
  }
  QModelIndex ListIndex(const ListNode& list) const;
  // Where a frame now in `list` goes among its shown rows.
  std::size_t PlaceFor(const ListNode& list, const Frame& frame) const;
  static std::vector<Frame*> FramesInShownOrder(const FrameContainer& list);
  void FillLists(JobNode& node);
  QVariant JobText(const Job& job, int column) const;

  CPoolDoc& pool_;
  Node root_{Node::Kind::Root};
  std::vector<std::unique_ptr<JobNode>> jobs_;
  std::unordered_map<const Job*, JobNode*> nodeOf_;
  int timeFormat_ = kTimeUnitsFrames;
};

}  // namespace tessary
