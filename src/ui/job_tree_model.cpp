/*
 * Builds and maintains a Qt item model of one pool's jobs, each job's three frame lists, and the
 * frames in each list. Every index carries its parent's node as its internal pointer: job rows
 * point to the shared root node, list rows to their JobNode, and frame rows to their ListNode.
 * That is how KindOf, parent and the accessors tell the three levels apart without a search. The
 * tree is filled once in the constructor. After that, only the pool and farm observer callbacks
 * change jobs_, nodeOf_ or a list's FrameRows, and each wraps its change in the matching begin/end
 * or dataChanged signal.
 */
#include "ui/job_tree_model.h"

#include <QBrush>
#include <QColor>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <string>

#include "farm/job.h"
#include "jobdef/settings_columns.h"
#include "support/string_table.h"

namespace tessary {

namespace {

// Shifting more rows than this after a change in the middle rebuilds the row map lazily instead.
constexpr std::size_t kRenumberLimit = 64;

// String table ids of the titles of columns 0 to 15, in column order. The flag columns from
// kFirstFlagColumn on take their titles from SettingsFlagTitleId instead.
constexpr std::array<std::int32_t, 16> kTitleIds{190, 194, 209, 189, 220, 227, 157, 262,
                                                 162, 166, 158, 159, 160, 161, 267, 164};
// Columns from this one to kColumnCount - 1 show render and output flags, and column minus this
// value is the SettingsFlagColumn: column 16 is flag 0 and column 32 is flag 16.
constexpr int kFirstFlagColumn = 16;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Foreground of every row under a disabled job; see data.
QColor DisabledColor() { return QColor(Qt::gray); }

}  // namespace

// --- FrameRows ---------------------------------------------------------------------------------

void FrameRows::Assign(std::vector<Frame*> frames) {
  // Replaces the whole list and starts with no headroom. The map is only marked stale, and the
  // next RowOf that needs it rebuilds it.
  slots_ = std::move(frames);
  start_ = 0;
  slotOf_.clear();
  mapValid_ = false;
}

void FrameRows::Insert(std::size_t row, Frame* frame) {
  // A front insert into a non-empty list uses the spare null slots before start_. An empty list
  // takes the push_back path below instead.
  if (row == 0 && Size() != 0) {
    if (start_ == 0) {
      // Room at the front, as much as the list holds, so that taking and giving back heads stays
      // cheap.
      const std::size_t headroom = std::max<std::size_t>(16, Size());
      // With 10 frames and no room left, headroom is 16. The new vector holds 26 slots, the frames
      // move to slots 16 to 25, and the new frame then lands in slot 15. Every slot index changed,
      // so the map is marked stale.
      std::vector<Frame*> grown(headroom + Size(), nullptr);
      std::copy(slots_.begin(), slots_.end(), grown.begin() + static_cast<std::ptrdiff_t>(headroom));
      slots_ = std::move(grown);
      start_ = headroom;
      mapValid_ = false;
    }
    slots_[--start_] = frame;
    // Only the new frame's slot is new; the other frames did not move, so their entries stay
    // right.
    if (mapValid_) slotOf_[frame] = start_;
    return;
  }
  if (row == Size()) {
    slots_.push_back(frame);
    if (mapValid_) slotOf_[frame] = slots_.size() - 1;
    return;
  }
  // A middle insert shifts every later slot by one. Renumber then fixes their map entries or drops
  // the map.
  slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(start_ + row), frame);
  Renumber(row);
}

void FrameRows::Erase(std::size_t row) {
  // The map entry goes first, while At(row) still names the frame being erased.
  if (mapValid_) slotOf_.erase(At(row));
  if (row == 0) {
    // The head slot is nulled and skipped rather than shifting the rest, so it becomes headroom
    // for a later front insert. When the last frame leaves this way, the vector is reset, leaving
    // no dead slots behind an empty list.
    slots_[start_++] = nullptr;
    if (start_ == slots_.size()) {
      slots_.clear();
      start_ = 0;
      slotOf_.clear();
    }
    return;
  }
  // Dropping the tail moves no other slot, so the map needs no further change.
  if (row + 1 == Size()) {
    slots_.pop_back();
    return;
  }
  slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(start_ + row));
  Renumber(row);
}

// Called after a middle insert or erase, when only slots from fromRow on have moved. With 200 rows
// and a change at row 100, about 100 entries would be rewritten, which is over kRenumberLimit. So
// the map is marked stale instead, and RowOf rebuilds it in one pass when next needed.
void FrameRows::Renumber(std::size_t fromRow) const {
  if (!mapValid_) return;
  if (Size() - fromRow > kRenumberLimit) {
    mapValid_ = false;
    return;
  }
  for (std::size_t slot = start_ + fromRow; slot < slots_.size(); ++slot) slotOf_[slots_[slot]] = slot;
}

// Both ends are checked first, so looking up the head or tail frame never rebuilds the map.
// Otherwise a stale map is rebuilt from the live slots, and the stored slot is turned back into a
// row by subtracting start_. A frame not in the list gives nullopt. Works although const, through
// the mutable map.
std::optional<std::size_t> FrameRows::RowOf(const Frame* frame) const {
  const std::size_t size = Size();
  if (size == 0) return std::nullopt;
  if (At(0) == frame) return 0;
  if (At(size - 1) == frame) return size - 1;
  if (!mapValid_) {
    slotOf_.clear();
    slotOf_.reserve(size);
    for (std::size_t slot = start_; slot < slots_.size(); ++slot) slotOf_.emplace(slots_[slot], slot);
    mapValid_ = true;
  }
  const auto found = slotOf_.find(frame);
  if (found == slotOf_.end()) return std::nullopt;
  return found->second - start_;
}

// --- JobTreeModel --------------------------------------------------------------------------------

JobTreeModel::JobTreeModel(CPoolDoc& pool, QObject* parent) : QAbstractItemModel(parent), pool_(pool) {
  // Job rows follow the pool's order. Each node gets its row number and its lists, plus an entry
  // in nodeOf_ so that observer callbacks can find it by job.
  jobs_.reserve(pool.Jobs().size());
  for (const auto& job : pool.Jobs()) {
    auto node = std::make_unique<JobNode>();
    node->job = job.get();
    node->row = static_cast<int>(jobs_.size());
    FillLists(*node);
    nodeOf_[job.get()] = node.get();
    jobs_.push_back(std::move(node));
  }
  // The model registers only once the tree is complete. The destructor removes both registrations,
  // so no callback reaches a destroyed model.
  pool_.Context().farm.Observers().Add(this);
  pool_.Observers().Add(this);
}

JobTreeModel::~JobTreeModel() {
  pool_.Context().farm.Observers().Remove(this);
  pool_.Observers().Remove(this);
}

void JobTreeModel::SetTimeFormat(int timeFormat) {
  if (timeFormat == timeFormat_) return;
  timeFormat_ = timeFormat;
  // Only column 8, the frame range, depends on the format. So only that column of the job rows is
  // reported changed; list and frame rows are left alone.
  if (!jobs_.empty()) emit dataChanged(index(0, 8), index(static_cast<int>(jobs_.size()) - 1, 8));
}

std::vector<Frame*> JobTreeModel::FramesInShownOrder(const FrameContainer& list) {
  // Completed lists show in their chosen sort order; the other lists show in the container's own
  // iteration order.
  if (list.Kind() == FrameListKind::Completed) {
    return static_cast<const FrameCompleteContainer&>(list).SortedFrames();
  }
  std::vector<Frame*> frames;
  frames.reserve(list.Count());
  for (Frame& frame : list) frames.push_back(&frame);
  return frames;
}

void JobTreeModel::FillLists(JobNode& node) {
  // Records the disabled state as shown, which JobChanged compares against. List i gets
  // FrameListKind i, so a list node's place in lists, its kind and its row under the job are one
  // number.
  node.shownDisabled = node.job->IsDisabled();
  for (std::size_t i = 0; i < node.lists.size(); ++i) {
    ListNode& list = node.lists[i];
    list.owner = &node;
    list.list = static_cast<FrameListKind>(i);
    list.rows.Assign(FramesInShownOrder(node.job->List(list.list)));
  }
}

// --- Tree shape ----------------------------------------------------------------------------------

QModelIndex JobTreeModel::index(int row, int column, const QModelIndex& parent) const {
  // Out-of-range rows or columns give an invalid index. Job rows carry &root_. List rows carry
  // their job's node, found by the parent job row's row. Frame rows carry their list's node, found
  // by the parent list row's row, which is its kind.
  if (row < 0 || column < 0 || column >= kColumnCount) return {};
  if (!parent.isValid()) {
    if (static_cast<std::size_t>(row) >= jobs_.size()) return {};
    return createIndex(row, column, const_cast<Node*>(&root_));
  }
  switch (KindOf(parent)) {
    case ItemKind::Job: {
      // Each job has exactly three list rows.
      if (row >= 3) return {};
      return createIndex(row, column,
                         static_cast<Node*>(jobs_[static_cast<std::size_t>(parent.row())].get()));
    }
    case ItemKind::FrameList: {
      auto* job = static_cast<JobNode*>(parent.internalPointer());
      ListNode& list = job->lists[static_cast<std::size_t>(parent.row())];
      if (static_cast<std::size_t>(row) >= list.rows.Size()) return {};
      return createIndex(row, column, static_cast<Node*>(&list));
    }
    default:
      return {};
  }
}

QModelIndex JobTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  const auto* node = static_cast<const Node*>(child.internalPointer());
  // The child's pointer names its parent. Root means a job row, which has no parent. A job node
  // means a list row, whose parent is that job's row. A list node means a frame row, whose parent
  // is its list row.
  switch (node->kind) {
    case Node::Kind::Root:
      return {};
    case Node::Kind::Job: {
      const auto* job = static_cast<const JobNode*>(node);
      return createIndex(job->row, 0, const_cast<Node*>(&root_));
    }
    case Node::Kind::List:
      return ListIndex(*static_cast<const ListNode*>(node));
  }
  return {};
}

QModelIndex JobTreeModel::ListIndex(const ListNode& list) const {
  // A list row's row number is its kind, and its pointer is the owning job node.
  return createIndex(static_cast<int>(list.list), 0, static_cast<Node*>(list.owner));
}

int JobTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(jobs_.size());
  // Only column 0 has children, as Qt tree views expect.
  if (parent.column() != 0) return 0;
  switch (KindOf(parent)) {
    case ItemKind::Job:
      return 3;
    case ItemKind::FrameList: {
      auto* job = static_cast<JobNode*>(parent.internalPointer());
      return static_cast<int>(job->lists[static_cast<std::size_t>(parent.row())].rows.Size());
    }
    default:
      return 0;
  }
}

int JobTreeModel::columnCount(const QModelIndex&) const { return kColumnCount; }

JobTreeModel::ItemKind JobTreeModel::KindOf(const QModelIndex& index) const {
  // Invalid indexes and indexes of another model are None. Otherwise the parent node in the
  // pointer decides the kind, one level further down.
  if (!index.isValid() || index.model() != this) return ItemKind::None;
  switch (static_cast<const Node*>(index.internalPointer())->kind) {
    case Node::Kind::Root:
      return ItemKind::Job;
    case Node::Kind::Job:
      return ItemKind::FrameList;
    case Node::Kind::List:
      return ItemKind::Frame;
  }
  return ItemKind::None;
}

Job* JobTreeModel::JobOf(const QModelIndex& index) const {
  // Each kind reaches its job from the node its pointer names: the jobs_ entry, the JobNode
  // itself, or the ListNode's owner.
  switch (KindOf(index)) {
    case ItemKind::Job:
      return jobs_[static_cast<std::size_t>(index.row())]->job;
    case ItemKind::FrameList:
      return static_cast<JobNode*>(index.internalPointer())->job;
    case ItemKind::Frame:
      return static_cast<ListNode*>(index.internalPointer())->owner->job;
    default:
      return nullptr;
  }
}

const FrameContainer* JobTreeModel::ListAt(const QModelIndex& index) const {
  if (KindOf(index) != ItemKind::FrameList) return nullptr;
  const Job* job = static_cast<JobNode*>(index.internalPointer())->job;
  // The row of a list row is its FrameListKind.
  return &job->List(static_cast<FrameListKind>(index.row()));
}

Frame* JobTreeModel::FrameAt(const QModelIndex& index) const {
  if (KindOf(index) != ItemKind::Frame) return nullptr;
  return static_cast<ListNode*>(index.internalPointer())->rows.At(static_cast<std::size_t>(index.row()));
}

JobTreeModel::JobNode* JobTreeModel::NodeOf(const Job& job) const {
  // Null for a job with no row: one that was never added, or one that RemoveJobRow has taken out.
  const auto found = nodeOf_.find(&job);
  return found == nodeOf_.end() ? nullptr : found->second;
}

QModelIndex JobTreeModel::IndexOf(const Job& job, int column) const {
  const JobNode* node = NodeOf(job);
  return node == nullptr ? QModelIndex() : createIndex(node->row, column, const_cast<Node*>(&root_));
}

QModelIndex JobTreeModel::IndexOfList(const Job& job, FrameListKind list, int column) const {
  JobNode* node = NodeOf(job);
  return node == nullptr ? QModelIndex()
                         : createIndex(static_cast<int>(list), column, static_cast<Node*>(node));
}

QModelIndex JobTreeModel::IndexOf(const Frame& frame, int column) const {
  // Goes through the frame's job and its current list, then RowOf. The result is invalid if the
  // frame is not among that list's shown rows.
  JobNode* node = NodeOf(frame.GetJob());
  if (node == nullptr) return {};
  ListNode& list = ListOf(*node, frame.List());
  const std::optional<std::size_t> row = list.rows.RowOf(&frame);
  if (!row) return {};
  return createIndex(static_cast<int>(*row), column, static_cast<Node*>(&list));
}

// --- Cells ---------------------------------------------------------------------------------------

QVariant JobTreeModel::JobText(const Job& job, int column) const {
  const NewRenderSettings& render = job.RenderSettings();
  const NewOutputSettings& output = job.OutputSettings();
  // A few columns are formatted here from the settings. The flag columns come from
  // SettingsFlagText, and every other column is the job's own ColumnText.
  switch (column) {
    case 7:
      return Text(QualityColumnText(render));
    // The cell holds either the custom range text, or start and end joined by a dash with the step
    // after an "s"; a step of 2 ends in "s2". Both forms use the view's time format.
    case 8: {
      const int fps = output.Fps();
      if (output.RangeType() == FrameRangeType::CustomRange) {
        return Text(output.CustomRangeValue().ToString(fps, timeFormat_, 0));
      }
      return Text(TimeToString(output.Start(), fps, timeFormat_) + "-" +
                  TimeToString(output.End(), fps, timeFormat_) + "s" + std::to_string(output.Step()));
    }
    case 11:
      return Text(WidthColumnText(output));
    case 12:
      return Text(HeightColumnText(output));
    case 13:
      return Text(AspectColumnText(output));
    case 14:
      return Text(PassesColumnText(render));
    case 15:
      return Text(GammaColumnText(output));
    default:
      break;
  }
  if (column >= kFirstFlagColumn) {
    return Text(SettingsFlagText(static_cast<SettingsFlagColumn>(column - kFirstFlagColumn), render, output));
  }
  return Text(job.ColumnText(column));
}

QVariant JobTreeModel::data(const QModelIndex& index, int role) const {
  const ItemKind kind = KindOf(index);
  if (kind == ItemKind::None) return {};
  const int column = index.column();
  // Every row under a disabled job, list and frame rows included, is drawn grey. This is why
  // JobChanged repaints the child rows when the disabled state flips.
  if (role == Qt::ForegroundRole) {
    const Job* job = JobOf(index);
    return job->IsDisabled() ? QVariant(QBrush(DisabledColor())) : QVariant();
  }
  switch (kind) {
    case ItemKind::Job:
      if (role == Qt::DisplayRole) return JobText(*JobOf(index), column);
      return {};
    case ItemKind::FrameList:
      if (role == Qt::DisplayRole) return Text(ListAt(index)->ColumnText(column));
      return {};
    case ItemKind::Frame: {
      const Frame* frame = FrameAt(index);
      // Frames fill only columns 0 to 3, the same range FrameChanged reports. The progress column
      // also answers the percent role, which the delegate draws as a bar.
      if (role == Qt::DisplayRole) return column <= 3 ? Text(frame->ColumnText(column)) : QVariant();
      if (role == kPercentRole && column == kProgressColumn) return static_cast<double>(frame->Percent());
      return {};
    }
    default:
      return {};
  }
}

Qt::ItemFlags JobTreeModel::flags(const QModelIndex& index) const {
  const ItemKind kind = KindOf(index);
  if (kind == ItemKind::None) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  // List rows can be selected but not dragged.
  if (kind == ItemKind::Job || kind == ItemKind::Frame) flags |= Qt::ItemIsDragEnabled;
  return flags;
}

QVariant JobTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  // Columns below kFirstFlagColumn index kTitleIds directly; the rest map through their flag
  // column.
  const std::int32_t id =
      section < kFirstFlagColumn
          ? kTitleIds[static_cast<std::size_t>(section)]
          : SettingsFlagTitleId(static_cast<SettingsFlagColumn>(section - kFirstFlagColumn));
  const std::string title = Strings().Get(id);
  // "Re\nReflections": the short caption heads the column, the long one is its tip.
  const std::size_t newline = title.find('\n');
  if (newline == std::string::npos) return Text(title);
  return Text(role == Qt::DisplayRole ? title.substr(0, newline) : title.substr(newline + 1));
}

// --- Updates from the core -----------------------------------------------------------------------

std::size_t JobTreeModel::PlaceFor(const ListNode& list, const Frame& frame) const {
  // Completed frames go where the list's sort puts them among the rows shown now. In the other
  // lists, no previous frame means the head and no next frame means the tail. Otherwise the frame
  // goes just after its previous frame's row, or at the tail if that frame is not shown.
  if (list.list == FrameListKind::Completed) {
    const auto& completed = static_cast<const FrameCompleteContainer&>(list.owner->job->List(list.list));
    return completed.SortedPlace(list.rows.Span(), frame);
  }
  if (frame.Prev() == nullptr) return 0;
  if (frame.Next() == nullptr) return list.rows.Size();
  const std::optional<std::size_t> previous = list.rows.RowOf(frame.Prev());
  return previous ? *previous + 1 : list.rows.Size();
}

void JobTreeModel::JobAdded(const CPoolDoc& pool, const Job& job) {
  // Events from other pools, and jobs that already have a row, are ignored.
  if (&pool != &pool_ || NodeOf(job) != nullptr) return;
  // The pool's place for the job, among the jobs shown so far (the others keep their order).
  const std::optional<std::size_t> place = pool_.IndexOf(job);
  // A job the pool gives no index for, or an index past the end, is appended: with 4 rows shown
  // and a pool index of 7, the row is 4.
  const int row = static_cast<int>(std::min(place.value_or(jobs_.size()), jobs_.size()));
  // beginInsertRows has to come before the node enters jobs_. The later rows are renumbered before
  // endInsertRows, so parent() gives correct rows to views that react to the signal.
  beginInsertRows({}, row, row);
  auto node = std::make_unique<JobNode>();
  node->job = const_cast<Job*>(&job);
  FillLists(*node);
  nodeOf_[&job] = node.get();
  jobs_.insert(jobs_.begin() + row, std::move(node));
  RenumberJobs(static_cast<std::size_t>(row));
  endInsertRows();
}

void JobTreeModel::JobMoved(const CPoolDoc& pool, const Job& job) {
  JobNode* node = NodeOf(job);
  const std::optional<std::size_t> place = pool_.IndexOf(job);
  if (&pool != &pool_ || node == nullptr || !place) return;
  const int from = node->row;
  // The target row is clamped to the last job row.
  const int to = static_cast<int>(std::min(*place, jobs_.size() - 1));
  if (to == from) return;
  // Qt counts the destination before the move: one further down when moving down.
  if (!beginMoveRows({}, from, from, {}, to > from ? to + 1 : to)) return;
  std::unique_ptr<JobNode> moving = std::move(jobs_[static_cast<std::size_t>(from)]);
  jobs_.erase(jobs_.begin() + from);
  jobs_.insert(jobs_.begin() + to, std::move(moving));
  // Every row between from and to shifted, so renumbering from the lower of the two covers them
  // all.
  RenumberJobs(static_cast<std::size_t>(std::min(from, to)));
  endMoveRows();
}

void JobTreeModel::JobLeaving(const CPoolDoc& pool, const Job& job) {
  // A job not shown is ignored in RemoveJobRow. So a job that left the pool and is later destroyed
  // is removed only once.
  if (&pool == &pool_) RemoveJobRow(job);
}

void JobTreeModel::JobDestroying(const Job& job) { RemoveJobRow(job); }

void JobTreeModel::RemoveJobRow(const Job& job) {
  JobNode* node = NodeOf(job);
  if (node == nullptr) return;
  const int row = node->row;
  beginRemoveRows({}, row, row);
  // The map entry goes before the erase from jobs_ frees the node it points to.
  nodeOf_.erase(&job);
  jobs_.erase(jobs_.begin() + row);
  RenumberJobs(static_cast<std::size_t>(row));
  endRemoveRows();
}

void JobTreeModel::RenumberJobs(std::size_t first) {
  // Job nodes carry their row so that parent() of a list row can answer without a search.
  for (std::size_t i = first; i < jobs_.size(); ++i) jobs_[i]->row = static_cast<int>(i);
}

void JobTreeModel::JobChanged(const Job& job) {
  JobNode* node = NodeOf(job);
  if (node == nullptr) return;
  emit dataChanged(IndexOf(job, 0), IndexOf(job, kColumnCount - 1));
  // The lists' frame counts, and every row's grey when the job was enabled or disabled.
  const bool greyChanged = node->shownDisabled != job.IsDisabled();
  node->shownDisabled = job.IsDisabled();
  emit dataChanged(IndexOfList(job, FrameListKind::Pending, 0),
                   IndexOfList(job, FrameListKind::Completed, kColumnCount - 1));
  if (!greyChanged) return;
  // Only lists with rows are reported, since a dataChanged range needs at least one row.
  for (ListNode& list : node->lists) {
    if (list.rows.Size() == 0) continue;
    const QModelIndex parent = ListIndex(list);
    emit dataChanged(index(0, 0, parent),
                     index(static_cast<int>(list.rows.Size()) - 1, kColumnCount - 1, parent));
  }
}

void JobTreeModel::FrameAdded(const Frame& frame) {
  JobNode* node = NodeOf(frame.GetJob());
  if (node == nullptr) return;
  ListNode& list = ListOf(*node, frame.List());
  // The place is found before beginInsertRows, while the rows are still as the views know them.
  const std::size_t row = PlaceFor(list, frame);
  beginInsertRows(ListIndex(list), static_cast<int>(row), static_cast<int>(row));
  list.rows.Insert(row, const_cast<Frame*>(&frame));
  endInsertRows();
}

void JobTreeModel::FrameMoved(const Frame& frame, FrameListKind from) {
  JobNode* node = NodeOf(frame.GetJob());
  if (node == nullptr) return;
  ListNode& source = ListOf(*node, from);
  ListNode& target = ListOf(*node, frame.List());
  const std::optional<std::size_t> oldRow = source.rows.RowOf(&frame);
  // A frame not shown in its source list is ignored.
  if (!oldRow) return;
  const int sourceRow = static_cast<int>(*oldRow);
  if (&source == &target) {
    // Within one list: out, then in at its new place among the rows that remain.
    beginRemoveRows(ListIndex(source), sourceRow, sourceRow);
    source.rows.Erase(*oldRow);
    endRemoveRows();
    FrameAdded(frame);
    return;
  }
  // The lists differ, so the target place does not depend on the removal from the source and can
  // be taken first. Qt learns of both ends in one move signal.
  const std::size_t newRow = PlaceFor(target, frame);
  beginMoveRows(ListIndex(source), sourceRow, sourceRow, ListIndex(target), static_cast<int>(newRow));
  source.rows.Erase(*oldRow);
  target.rows.Insert(newRow, const_cast<Frame*>(&frame));
  endMoveRows();
}

void JobTreeModel::FrameRemoved(const Frame& frame) {
  JobNode* node = NodeOf(frame.GetJob());
  if (node == nullptr) return;
  ListNode& list = ListOf(*node, frame.List());
  // Looked up in the list the frame reports; if it has no row there, nothing changes.
  const std::optional<std::size_t> row = list.rows.RowOf(&frame);
  if (!row) return;
  beginRemoveRows(ListIndex(list), static_cast<int>(*row), static_cast<int>(*row));
  list.rows.Erase(*row);
  endRemoveRows();
}

void JobTreeModel::FrameChanged(const Frame& frame) {
  const QModelIndex first = IndexOf(frame, 0);
  if (!first.isValid()) return;
  // Only columns 0 to 3 of a frame row show text.
  emit dataChanged(first, first.siblingAtColumn(3));
}

void JobTreeModel::FramesReordered(const Job& job) {
  JobNode* node = NodeOf(job);
  if (node == nullptr) return;
  ListNode& list = ListOf(*node, FrameListKind::Completed);
  const QPersistentModelIndex parent = ListIndex(list);
  // Only the Completed list is re-sorted. Its row is given as the changed parent, so views lay out
  // just that part again.
  emit layoutAboutToBeChanged({parent}, QAbstractItemModel::VerticalSortHint);
  // Selected and current rows follow their frames.
  const QModelIndexList before = persistentIndexList();
  // Remembers which frame each persistent index under this list pointed at, before Assign replaces
  // the rows.
  std::vector<std::pair<QModelIndex, const Frame*>> shown;
  for (const QModelIndex& index : before) {
    if (index.internalPointer() == static_cast<Node*>(&list)) shown.emplace_back(index, FrameAt(index));
  }
  list.rows.Assign(FramesInShownOrder(job.List(FrameListKind::Completed)));
  for (const auto& [index, frame] : shown) {
    const std::optional<std::size_t> row = list.rows.RowOf(frame);
    // Each index moves to its frame's new row in the same column. A frame no longer in the list
    // gets an invalid index.
    changePersistentIndex(
        index,
        row ? createIndex(static_cast<int>(*row), index.column(), static_cast<Node*>(&list)) : QModelIndex());
  }
  emit layoutChanged({parent}, QAbstractItemModel::VerticalSortHint);
}

void JobTreeModel::FramesReset(const Job& job) {
  JobNode* node = NodeOf(job);
  if (node == nullptr) return;
  // The list rows stay (and stay expanded); their frames are shown again from scratch.
  for (ListNode& list : node->lists) {
    const QModelIndex parent = ListIndex(list);
    if (list.rows.Size() != 0) {
      // All old rows leave in one removal, then the container's current frames arrive in one
      // insertion. An empty list skips the step that would have an empty range.
      beginRemoveRows(parent, 0, static_cast<int>(list.rows.Size()) - 1);
      list.rows.Assign({});
      endRemoveRows();
    }
    std::vector<Frame*> frames = FramesInShownOrder(job.List(list.list));
    if (frames.empty()) continue;
    beginInsertRows(parent, 0, static_cast<int>(frames.size()) - 1);
    list.rows.Assign(std::move(frames));
    endInsertRows();
  }
  // Brings the shown disabled state up to date for the next comparison in JobChanged.
  node->shownDisabled = job.IsDisabled();
}

}  // namespace tessary
