/*
 * Builds and keeps the project tree read from a scene stream. Each node owns its children and may
 * point at a target node; the target keeps a list of its referrers, so either side can go and the
 * link is cleared both ways. A child with a target is registered with its parent under that target
 * and an instance number: per target the parent counts the holders of each number and keeps the
 * runs of consecutive numbers in use, which LowestFreeInstance reads. ParseArg receives each label
 * or block id from the scan and reads a value, ends the block, or hands the id on to NetObject's.
 * Names go through GetName, which FindChildByName and FindByPath use to follow "|"-separated
 * paths.
 */
#include "jobdef/net_object.h"

#include <algorithm>
#include <limits>

#include "jobdef/project_scan.h"
#include "jobdef/scan_keywords.h"
#include "support/string_table.h"
#include "support/strings.h"

namespace tessary {

namespace {

constexpr std::int32_t kShortcutTo = 278;  // "Shortcut to %1"

std::string_view Unquoted(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

// The first child of `container` of type `type` whose name is `name` (any case).
NetObject* FindObjectNamed(const NetObject& container, std::int32_t type, std::string_view name) {
  // Only direct children are searched; both type and name must match, and the first in child order
  // wins.
  for (const auto& child : container.Children()) {
    if (child->GetType() == type && EqualsNoCase(child->name, name)) return child.get();
  }
  return nullptr;
}

// A model or camera placed in a choreography names the object it shows by name or by file.
ParseArgResult ReadTargetReference(NetObject& node, ProjectScan& scan, std::int32_t id, std::int32_t type) {
  std::string reference;
  // A file reference is read as a path, a name as a plain string; both are then looked up by name
  // in the project's object cache, where an object read from its own file is named by that file's
  // path.
  const bool read =
      id == scan_label::kTargetFile ? scan.Stream().ReadPath(reference) : scan.Stream().ReadString(reference);
  NetProject* project = ProjectOf(node);
  NetObject* found =
      read && project != nullptr ? FindObjectNamed(project->Objects(), type, reference) : nullptr;
  // An unresolved reference marks the node discarded and skips the rest of its block.
  if (found == nullptr) {
    node.discarded = true;
    return ParseArgResult::SkipBlock;
  }
  // The node keeps its current instance number here, even if a sibling with the same target
  // already holds it.
  node.SetTarget(found);
  return ParseArgResult::Handled;
}

}  // namespace

// --- Lifetime and references ------------------------------------------------------------------------

NetObject::~NetObject() {
  // Leaving its own target drops this node from that target's referrers and from its parent's
  // instance counts.
  SetTarget(nullptr);
  while (!referrers_.empty()) referrers_.back()->SetTarget(nullptr);
  // Children go while this node is whole: their destructors still reach its instance numbers.
  while (!children_.empty()) {
    // Each child is moved out before it dies, so during its destructor it is no longer in
    // children_, while this node's instance maps are still there to unregister from.
    std::unique_ptr<NetObject> child = std::move(children_.back());
    children_.pop_back();
  }
}

// Unlike SetTargetPath, this never looks for a free number.
void NetObject::SetTarget(NetObject* target) { ChangeTarget(target, /*uniqueNumber=*/false); }

void NetObject::ChangeTarget(NetObject* target, bool uniqueNumber) {
  // Unregistering before the change uses the old target as the key; registering after it files the
  // node under the new one, so no stale count stays with the old target.
  if (IsRegistered()) parent_->UnregisterInstance(*this);
  if (target != target_) {
    if (target_ != nullptr) {
      auto& list = target_->referrers_;
      // Referrers mostly go in the reverse order of their coming: search from the end.
      const auto it = std::find(list.rbegin(), list.rend(), this);
      // std::next(it).base() turns the reverse iterator into the forward iterator of the same
      // element.
      if (it != list.rend()) list.erase(std::next(it).base());
    }
    target_ = target;
    if (target_ != nullptr) target_->referrers_.push_back(this);
  }
  if (IsRegistered()) {
    // The node was unregistered above, so its own number does not count as taken; e.g. numbers 1
    // to 3 held and this node at 2 means others hold 1 and 3, so it stays at 2 only if no one else
    // holds 2.
    if (uniqueNumber) instanceNumber_ = parent_->LowestFreeInstance(target_, instanceNumber_);
    parent_->RegisterInstance(*this);
  }
}

void NetObject::SetInstanceNumber(std::int32_t number) {
  // An unchanged number skips the unregister and register pair.
  if (number == instanceNumber_) return;
  if (IsRegistered()) parent_->UnregisterInstance(*this);
  instanceNumber_ = number;
  if (IsRegistered()) parent_->RegisterInstance(*this);
}

void NetObject::RegisterInstance(const NetObject& child) {
  // operator[] creates the target's entry on first use; count lets several children share one
  // number.
  InstanceNumbers& numbers = instances_[child.target_];
  const std::int32_t n = child.instanceNumber_;
  // Only the first holder of a number changes the runs; later holders only raise its count.
  if (++numbers.count[n] > 1) return;
  auto& runs = numbers.runs;
  auto next = runs.upper_bound(n);
  // Compared in 64 bits so that n + 1 and n - 1 cannot overflow at the int32 limits.
  const bool joinsNext = next != runs.end() && static_cast<std::int64_t>(next->first) == std::int64_t{n} + 1;
  // previous is the run starting before n; as n was not held, it cannot lie inside either run, so
  // only touching matters.
  auto previous = next == runs.begin() ? runs.end() : std::prev(next);
  const bool joinsPrevious =
      previous != runs.end() && static_cast<std::int64_t>(previous->second) == std::int64_t{n} - 1;
  // E.g. runs {1-2, 4-5} and n = 3 join into {1-5}.
  if (joinsPrevious && joinsNext) {
    previous->second = next->second;
    runs.erase(next);
  } else if (joinsPrevious) {
    previous->second = n;
  } else if (joinsNext) {
    // A run's key is its first number and map keys cannot change, so a run extended downward is
    // erased and inserted again from n.
    const std::int32_t last = next->second;
    runs.erase(next);
    runs.emplace(n, last);
  } else {
    runs.emplace(n, n);
  }
}

void NetObject::UnregisterInstance(const NetObject& child) {
  const auto group = instances_.find(child.target_);
  // A target without an entry, or a number not counted, leaves everything as it is.
  if (group == instances_.end()) return;
  InstanceNumbers& numbers = group->second;
  const std::int32_t n = child.instanceNumber_;
  const auto counted = numbers.count.find(n);
  if (counted == numbers.count.end()) return;
  // Only the last holder of a number takes it out of the runs.
  if (--counted->second == 0) {
    numbers.count.erase(counted);
    // Since n is counted, the last run starting at or before n is the one holding it.
    auto run = std::prev(numbers.runs.upper_bound(n));
    const std::int32_t first = run->first, last = run->second;
    numbers.runs.erase(run);
    // E.g. run {1-5} without 3 becomes {1-2} and {4-5}; removing an end number leaves one part,
    // removing a run's only number leaves none.
    if (first < n) numbers.runs.emplace(first, n - 1);
    if (n < last) numbers.runs.emplace(n + 1, last);
  }
  // The target's entry goes once no child with that target is registered.
  if (numbers.count.empty()) instances_.erase(group);
}

// Gives `from` when it is free, else the number just past the run holding it; e.g. runs {1-3,
// 5-6}: from 2 gives 4, from 4 gives 4, from 5 gives 7.
std::int32_t NetObject::LowestFreeInstance(const NetObject* target, std::int32_t from) const {
  const auto group = instances_.find(target);
  if (group == instances_.end()) return from;
  const auto& runs = group->second.runs;
  auto run = runs.upper_bound(from);
  // No run starts at or before `from`, so it is free.
  if (run == runs.begin()) return from;
  --run;
  if (run->second < from) return from;
  // Every number up to the top is taken: the number stays shared rather than wrapping around.
  if (run->second == std::numeric_limits<std::int32_t>::max()) return from;
  return run->second + 1;
}

NetProject* ProjectOf(NetObject& node) {
  // The walk starts at the node itself, so a project is its own project; a node outside any
  // project gives null.
  return static_cast<NetProject*>(node.FindAncestorOfType(net_type::kProject));
}

// --- Tree --------------------------------------------------------------------------------------------

NetObject* NetObject::NextSibling() const {
  // A root and the last child have no next sibling; the parent's children are searched from the
  // front.
  if (parent_ == nullptr) return nullptr;
  const auto& siblings = parent_->children_;
  for (std::size_t i = 0; i + 1 < siblings.size(); ++i) {
    if (siblings[i].get() == this) return siblings[i + 1].get();
  }
  return nullptr;
}

NetObject& NetObject::AppendChild(std::unique_ptr<NetObject> child) {
  // The reference is taken before the move, after which `child` is empty.
  NetObject& added = *child;
  added.parent_ = this;
  children_.push_back(std::move(child));
  // parent_ is set first, so the child counts under this node; a child without a target is not
  // counted.
  if (added.target_ != nullptr) RegisterInstance(added);
  return added;
}

void NetObject::RemoveChild(NetObject& child) {
  // Nodes are removed mostly right after they were appended: search from the end.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if (it->get() != &child) continue;
    // The child is destroyed after the erase, when it is no longer among the children; the
    // unregistering in its destructor still reaches this node.
    std::unique_ptr<NetObject> removed = std::move(*it);
    children_.erase(std::next(it).base());
    return;  // destroyed here, its parent pointer still this node
  }
}

void NetObject::RemoveChildrenIf(const std::function<bool(const NetObject&)>& condition) {
  // Both lists keep their order; the removed children are destroyed when `removed` goes out of
  // scope, after children_ already holds only the kept ones.
  std::vector<std::unique_ptr<NetObject>> removed;
  std::vector<std::unique_ptr<NetObject>> kept;
  for (auto& child : children_) (condition(*child) ? removed : kept).push_back(std::move(child));
  children_ = std::move(kept);
}

NetObject* NetObject::FindAncestorOfType(std::int32_t type) {
  for (NetObject* node = this; node != nullptr; node = node->parent_) {
    if (node->GetType() == type) return node;
  }
  return nullptr;
}

// --- Names -------------------------------------------------------------------------------------------

std::string NetObject::GetName() const {
  // A file-named node is matched by the file name of its unquoted path; an instance without its
  // own name is its target's name plus its number, e.g. "Cam" and 2 give "Cam2".
  if (!nameIsText) return GetFileNamesMatchName(Unquoted(name));
  if (!hasOwnName && target_ != nullptr) return target_->name + std::to_string(instanceNumber_);
  return name;
}

std::string NetObject::GetDisplayName() const {
  // Only an instance without its own name uses the shortcut text; " (n)" is added for numbers
  // above 1, e.g. 2 adds " (2)".
  if (hasOwnName || target_ == nullptr) return name;
  std::string shown = Strings().Format(kShortcutTo, target_->name);
  if (instanceNumber_ > 1) shown += " (" + std::to_string(instanceNumber_) + ")";
  return shown;
}

NetObject* NetObject::FindChildByName(std::string_view text) const {
  // An empty element never matches.
  if (text.empty()) return nullptr;
  for (const auto& child : children_) {
    if (EqualsNoCase(child->GetName(), text)) return child.get();
    // User containers are looked through: their children are searched depth first, before this
    // node's next child.
    if (child->GetType() == net_type::kUserContainer) {
      if (NetObject* inside = child->FindChildByName(text)) return inside;
    }
  }
  return nullptr;
}

NetObject* FindByPath(NetObject& start, std::string_view path) {
  if (path.empty()) return nullptr;
  // Leading ".." elements climb to parents and a first remaining element equal to the project's
  // name is skipped; e.g. "..|..|Cam" goes up twice and looks for Cam, and "Proj|Chor|Cam" from
  // project Proj looks for Chor, then Cam inside it.
  const std::vector<std::string> elements = Split(path, '|');
  NetObject* at = &start;
  std::size_t i = 0;
  for (; i < elements.size() && elements[i] == ".."; ++i) {
    at = at->Parent();
    // Climbing past the root gives null.
    if (at == nullptr) return nullptr;
  }
  if (i < elements.size() && at->GetType() == net_type::kProject && !at->name.empty() &&
      EqualsNoCase(elements[i], at->name)) {
    ++i;
  }
  // The walk stops at the first element not found; a path of only ".." elements gives the ancestor
  // reached.
  for (; i < elements.size() && at != nullptr; ++i) at = at->FindChildByName(elements[i]);
  return at;
}

void NetObject::SetTargetPath(ProjectScan&, const std::string& path) {
  // Only a path beginning with ".." starts at this node; any other starts at the node's project.
  const bool relative = path == ".." || path.starts_with("..|");
  NetProject* project = ProjectOf(*this);
  NetObject* start = relative ? this : project;
  NetObject* found = start != nullptr ? FindByPath(*start, path) : nullptr;
  if (found == nullptr) {
    // An unresolved path clears the target, so the node is no longer counted as an instance.
    SetTarget(nullptr);
    return;
  }
  // Joined with a number that no sibling with the same target holds.
  ChangeTarget(found, /*uniqueNumber=*/true);
}

// --- Reading -----------------------------------------------------------------------------------------

ParseArgResult NetObject::ParseArg(ProjectScan& scan, std::int32_t id) {
  KivoStream& in = scan.Stream();
  switch (id) {
    case scan_label::kName: {
      // The first name read is kept.
      if (!name.empty()) return ParseArgResult::Handled;
      // hasOwnName is set here only for a non-empty name in a stream of version 9.0 or later;
      // older streams rely on the own-name label or an alias.
      if (in.ReadString(name) && !name.empty() && in.Version() >= 9.0f) hasOwnName = true;
      return ParseArgResult::Handled;
    }
    case scan_label::kAliasName:
      if (!in.ReadString(aliasName)) return ParseArgResult::Handled;
      // An alias fills an empty name and then counts as the node's own name.
      if (name.empty()) {
        name = aliasName;
        hasOwnName = true;
      }
      return ParseArgResult::Handled;
    case scan_label::kInstanceNumber: {
      std::int32_t number = 0;
      if (in.ReadInt(number)) SetInstanceNumber(number);
      return ParseArgResult::Handled;
    }
    case scan_label::kHasOwnName: {
      bool own = false;
      if (in.ReadBool(own)) hasOwnName = own;
      return ParseArgResult::Handled;
    }
    case scan_label::kReferencePath: {
      pathWasRelative = true;
      std::string stored;
      if (!in.ReadString(stored)) return ParseArgResult::Handled;
      // Paths from streams older than 10.1 go through the scan's conversion first.
      if (in.Version() < 10.1f) stored = scan.ConvertOldReferencePath(*this, stored);
      const std::string path = ToAbsolutePathDescription(stored, pathWasRelative);
      // Virtual: the camera's override also copies the found camera's settings.
      SetTargetPath(scan, path);
      return ParseArgResult::Handled;
    }
    default:
      return ParseArgResult::NotHandled;
  }
}

ParseArgResult NetProject::ParseArg(ProjectScan& scan, std::int32_t id) {
  switch (id) {
    case scan_label::kFileVersion: {
      float version = 0;
      // The version set here is what later version tests, as in NetObject::ParseArg, compare
      // against.
      if (scan.Stream().ReadFloat(version)) scan.Stream().SetVersion(version);
      return ParseArgResult::Handled;
    }
    case scan_label::kFramesPerSecond: {
      int fps = 0;
      // A rate of zero or below is ignored.
      if (scan.Stream().ReadInt(fps) && fps > 0) scan.Environment().frameRate = fps;
      return ParseArgResult::Handled;
    }
    case scan_block::kChorFileRoot:
      // NetChor reads this flag at its block's end to name itself by the file being read.
      scan.choreographyFile = true;
      return ParseArgResult::Handled;
    case EndOf(scan_block::kChorFileRoot):
      scan.choreographyFile = false;
      return ParseArgResult::EndOfBlock;
    case EndOf(net_type::kCamera):
      return ParseArgResult::EndOfBlock;
    default:
      break;
  }
  // Any project root block is entered without a node, and its end closes it.
  for (const std::int32_t root : scan_block::kProjectRoots) {
    if (id == root) return ParseArgResult::Handled;
    if (id == EndOf(root)) return ParseArgResult::EndOfBlock;
  }
  return NetObject::ParseArg(scan, id);
}

NetProject::NetProject() {
  // The object cache is always the first child and the choreography container the second; the
  // stored pointers stay valid because children are owned through unique_ptr.
  objects_ = static_cast<NetObjectCacheContainer*>(&AppendChild(std::make_unique<NetObjectCacheContainer>()));
  choreographies_ = static_cast<NetChorContainer*>(&AppendChild(std::make_unique<NetChorContainer>()));
}

ParseArgResult NetObjectCacheContainer::ParseArg(ProjectScan& scan, std::int32_t id) {
  if (id == scan_label::kModelFile || id == scan_label::kCameraFile) {
    const bool model = id == scan_label::kModelFile;
    std::string path;
    // An unreadable or empty path is left to the caller as not handled.
    if (!scan.Stream().ReadPath(path) || path.empty()) return ParseArgResult::NotHandled;
    // An object already in the cache is not read again; an object from its own file is named by
    // that path, so the name test finds it.
    if (FindObjectNamed(*this, model ? net_type::kModel : net_type::kCamera, path) != nullptr) {
      return ParseArgResult::Handled;
    }
    const auto flag = model ? ProjectScan::FileFlag::Model : ProjectScan::FileFlag::Camera;
    // A file that cannot be read makes the label not handled.
    return scan.ReadObjectFile(path, flag) ? ParseArgResult::Handled : ParseArgResult::NotHandled;
  }
  if (id == EndOf(net_type::kObjectCacheContainer)) return ParseArgResult::EndOfBlock;
  return NetObject::ParseArg(scan, id);
}

ParseArgResult NetChorContainer::ParseArg(ProjectScan& scan, std::int32_t id) {
  if (id == scan_label::kChoreographyFile) {
    std::string path;
    if (scan.Stream().ReadPath(path) && !path.empty()) {
      // The read's result is not checked; the label counts as handled either way.
      scan.ReadObjectFile(path, ProjectScan::FileFlag::Choreography);
    }
    return ParseArgResult::Handled;
  }
  if (id == EndOf(scan_block::kChoreographies)) return ParseArgResult::EndOfBlock;
  return NetObject::ParseArg(scan, id);
}

ParseArgResult NetChor::ParseArg(ProjectScan& scan, std::int32_t id) {
  if (id == EndOf(net_type::kChor)) {
    // Inside a choreography file, the choreography is named by the quoted UNC form of that file's
    // path and marked as a file; ShortFileName and JobTitle drop the quotes.
    if (scan.choreographyFile) {
      nameIsText = false;
      name = "\"" + GetUNCFileName(scan.FilePath()) + "\"";
    }
    return ParseArgResult::EndOfBlock;
  }
  return NetObject::ParseArg(scan, id);
}

// The end of an object's own block. An object read from a file of its own (a model or camera
// file) is named by that file's path.
static ParseArgResult EndOfOwnBlock(NetObject& node, const ProjectScan& scan, bool readFromItsFile) {
  // The flag belongs to the scan, so a block end names the object only while a model or camera
  // file is the one being read.
  if (readFromItsFile) {
    node.nameIsText = false;
    node.name = scan.FilePath();
  }
  return ParseArgResult::EndOfBlock;
}

ParseArgResult NetModel::ParseArg(ProjectScan& scan, std::int32_t id) {
  switch (id) {
    case scan_label::kTargetName:
    case scan_label::kTargetFile:
      return ReadTargetReference(*this, scan, id, net_type::kModel);
    case EndOf(net_type::kModel):
      return EndOfOwnBlock(*this, scan, scan.modelFile);
    case EndOf(net_type::kCamera):
      // A model block closed by a camera's end takes its name only when a camera file is being
      // read.
      return EndOfOwnBlock(*this, scan, scan.cameraFile);
    // These ends close the model's block with no other work.
    case EndOf(net_type::kSegment):
    case EndOf(10):
    case EndOf(11):
    case EndOf(47):
    case EndOf(53):
    case EndOf(56):
    case EndOf(57):
    case EndOf(259):
      return ParseArgResult::EndOfBlock;
    default:
      return NetObject::ParseArg(scan, id);
  }
}

ParseArgResult NetSegment::ParseArg(ProjectScan& scan, std::int32_t id) {
  switch (id) {
    case EndOf(net_type::kSegment):
    case EndOf(net_type::kCamera):
    case EndOf(10):
    case EndOf(11):
    case EndOf(53):
    case EndOf(56):
    case EndOf(57):
      return ParseArgResult::EndOfBlock;
    default:
      return NetObject::ParseArg(scan, id);
  }
}

ParseArgResult NetCamera::ParseArg(ProjectScan& scan, std::int32_t id) {
  switch (id) {
    case scan_label::kTargetName:
      return ReadTargetReference(*this, scan, id, net_type::kCamera);
    case EndOf(net_type::kCamera):
      return EndOfOwnBlock(*this, scan, scan.cameraFile);
    case EndOf(net_type::kSegment):
    case EndOf(10):
    case EndOf(11):
    case EndOf(47):
    case EndOf(53):
    case EndOf(56):
    case EndOf(57):
    case EndOf(221):
      return ParseArgResult::EndOfBlock;
    case scan_label::kStartTime:
    case scan_label::kEndTime: {
      Time time;
      if (scan.Stream().ReadTime(time)) {
        if (id == scan_label::kStartTime) {
          // Start, end and step labels go straight into the output record, not through its own
          // parsing.
          outputSettings.SetStart(time);
        } else {
          outputSettings.SetEnd(time);
        }
      }
      return ParseArgResult::Handled;
    }
    case scan_label::kStep: {
      int step = 0;
      if (scan.Stream().ReadInt(step)) outputSettings.SetStep(step);
      return ParseArgResult::Handled;
    }
    default:
      break;
  }
  // The camera's own settings, as labels of its block or blocks of the records.
  for (SettingsRecord* record :
       {static_cast<SettingsRecord*>(&renderSettings), static_cast<SettingsRecord*>(&outputSettings)}) {
    // The records receive the raw current token, not the id; the render record is tried first, and
    // either one's Handled or EndOfBlock stops the search.
    const ParseArgResult result = record->ParseArg(scan.Stream(), scan.CurrentToken());
    // The end of a record's block inside the camera's block is only that.
    if (result == ParseArgResult::Handled || result == ParseArgResult::EndOfBlock)
      return ParseArgResult::Handled;
  }
  return NetObject::ParseArg(scan, id);
}

void NetCamera::SetTargetPath(ProjectScan& scan, const std::string& path) {
  NetObject::SetTargetPath(scan, path);
  // Once the path resolves to a camera, this camera takes its render and output settings and alias
  // name, replacing any read so far.
  if (Target() != nullptr && Target()->GetType() == net_type::kCamera) {
    const NetCamera& found = static_cast<const NetCamera&>(*Target());
    CopySettingsFrom(found);
    aliasName = found.aliasName;
  }
}

void NetCamera::CopySettingsFrom(const NetCamera& other) {
  renderSettings = other.renderSettings;
  outputSettings = other.outputSettings;
}

void NetCamera::ReadOutputFilename(ProjectScan& scan) {
  Token filename;
  filename.type = TokenType::Label;
  filename.id = scan_label::kFilename;
  // A made-up Filename label token makes the output record read the next value in the stream as
  // its file name.
  outputSettings.ParseArg(scan.Stream(), filename);
}

ParseArgResult NetUserContainer::ParseArg(ProjectScan& scan, std::int32_t id) {
  if (id == EndOf(net_type::kUserContainer)) return ParseArgResult::EndOfBlock;
  // A container without a parent has no one to hand its labels to.
  if (Parent() == nullptr) return ParseArgResult::NotHandled;
  // Labels inside a user container are parsed by its parent as if the container were not there; a
  // skipped block is noted against that parent.
  const ParseArgResult result = Parent()->ParseArg(scan, id);
  if (result == ParseArgResult::SkipBlock) scan.NoteSkipAnswer(*Parent());
  return result;
}

ParseArgResult NetPlainNode::ParseArg(ProjectScan& scan, std::int32_t id) {
  // Each plain node ends on the end of its own type.
  if (id == EndOf(GetType())) return ParseArgResult::EndOfBlock;
  return NetObject::ParseArg(scan, id);
}

ParseArgResult NetBoneContainer::ParseArg(ProjectScan& scan, std::int32_t id) {
  // A bone container also ends on the end of the second-form bones block.
  if (id == EndOf(scan_block::kBonesSecondForm)) return ParseArgResult::EndOfBlock;
  return NetPlainNode::ParseArg(scan, id);
}

namespace {

bool ReadValue(KivoStream& in, bool& value) { return in.ReadBool(value); }
bool ReadValue(KivoStream& in, float& value) { return in.ReadFloat(value); }
bool ReadValue(KivoStream& in, std::int32_t& value) { return in.ReadInt(value); }
bool ReadValue(KivoStream& in, Time& value) { return in.ReadTime(value); }
bool ReadValue(KivoStream& in, std::string& value) { return in.ReadString(value); }

// A value node: its one value under label Value, then its own end; anything else as any node.
template <typename Node, typename T>
ParseArgResult ParseValueNode(Node& node, ProjectScan& scan, std::int32_t id, T& value) {
  if (id == scan_label::kValue) {
    // The read's result is ignored; on a failed read the value keeps what it held.
    ReadValue(scan.Stream(), value);
    return ParseArgResult::Handled;
  }
  if (id == EndOf(node.GetType())) return ParseArgResult::EndOfBlock;
  // The qualified call reaches NetObject's own ParseArg, so the node's override is not entered
  // again.
  return node.NetObject::ParseArg(scan, id);
}

}  // namespace

ParseArgResult NetBool::ParseArg(ProjectScan& scan, std::int32_t id) {
  return ParseValueNode(*this, scan, id, value);
}
ParseArgResult NetFloat::ParseArg(ProjectScan& scan, std::int32_t id) {
  return ParseValueNode(*this, scan, id, value);
}
ParseArgResult NetInt::ParseArg(ProjectScan& scan, std::int32_t id) {
  return ParseValueNode(*this, scan, id, value);
}
ParseArgResult NetTime::ParseArg(ProjectScan& scan, std::int32_t id) {
  return ParseValueNode(*this, scan, id, value);
}
ParseArgResult NetType::ParseArg(ProjectScan& scan, std::int32_t id) {
  return ParseValueNode(*this, scan, id, value);
}

// --- Object types ------------------------------------------------------------------------------------

std::unique_ptr<NetObject> MakeNetObject(std::int32_t type) {
  // Any type not listed gives null; NetObjectTypes lists the same types in the same order.
  switch (type) {
    case net_type::kChor:
      return std::make_unique<NetChor>();
    case net_type::kModel:
      return std::make_unique<NetModel>();
    case net_type::kSegment:
      return std::make_unique<NetSegment>();
    case net_type::kCamera:
      return std::make_unique<NetCamera>();
    case net_type::kProject:
      return std::make_unique<NetProject>();
    case net_type::kObjectCacheContainer:
      return std::make_unique<NetObjectCacheContainer>();
    case net_type::kChorContainer:
      return std::make_unique<NetChorContainer>();
    case net_type::kChorAction:
      return std::make_unique<NetChorAction>();
    case net_type::kUserContainer:
      return std::make_unique<NetUserContainer>();
    case net_type::kBoneContainer:
      return std::make_unique<NetBoneContainer>();
    case net_type::kActionContainer:
      return std::make_unique<NetActionContainer>();
    case net_type::kConstDriver:
      return std::make_unique<NetConstDriver>();
    case net_type::kBool:
      return std::make_unique<NetBool>();
    case net_type::kFloat:
      return std::make_unique<NetFloat>();
    case net_type::kInt:
      return std::make_unique<NetInt>();
    case net_type::kTime:
      return std::make_unique<NetTime>();
    case net_type::kType:
      return std::make_unique<NetType>();
    case net_type::kEmptyDriver:
      return std::make_unique<NetEmptyDriver>();
    default:
      return nullptr;
  }
}

const std::vector<std::int32_t>& NetObjectTypes() {
  // Built once on first call and then shared for the rest of the run.
  static const std::vector<std::int32_t> types = {net_type::kChor,
                                                  net_type::kModel,
                                                  net_type::kSegment,
                                                  net_type::kCamera,
                                                  net_type::kProject,
                                                  net_type::kObjectCacheContainer,
                                                  net_type::kChorContainer,
                                                  net_type::kChorAction,
                                                  net_type::kUserContainer,
                                                  net_type::kBoneContainer,
                                                  net_type::kActionContainer,
                                                  net_type::kConstDriver,
                                                  net_type::kBool,
                                                  net_type::kFloat,
                                                  net_type::kInt,
                                                  net_type::kTime,
                                                  net_type::kType,
                                                  net_type::kEmptyDriver};
  return types;
}

}  // namespace tessary
