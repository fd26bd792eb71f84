/*
 * Loads a project file into a tree of scan nodes, follows the model, camera and choreography files
 * it refers to, and then gives choreography models copies of their targets' cameras.
 * LoadProjectTree hands the top file to ReadFile. ReadFile saves the outer stream and path, pushes
 * the path onto openFiles_ and calls ParseBlock. ParseBlock offers each token to the current
 * node's ParseArg hook and descends into the nodes CreateChild makes. Hooks read referenced files
 * through ReadObjectFile, which enters ReadFile again, so stream_, filePath_, depth_ and
 * skipAnswerer_ are shared across files. Node, camera, byte, file-read and depth counts cover the
 * whole scan.
 */
#include "jobdef/project_scan.h"

#include <algorithm>

#include "jobdef/scan_keywords.h"
#include "support/files.h"
#include "support/prompts.h"
#include "support/strings.h"

namespace tessary {

namespace {

// Counts one level of block or file nesting for as long as it lives.
class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  // Runs on every exit from ParseBlock, early returns included, so each level taken is given back.
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  // Bound to the scan's own counter, which must outlive the guard.
  int& depth_;
};

}  // namespace

// A fresh scan per call, so every bound starts from zero for each load.
std::unique_ptr<NetProject> LoadProjectTree(const std::string& path, ScanEnvironment& environment) {
  ProjectScan scan(environment);
  return scan.LoadProjectTree(path);
}

std::unique_ptr<NetProject> ProjectScan::LoadProjectTree(const std::string& path) {
  const std::string file = GetUNCFileName(path);
  if (!FileExists(file)) return nullptr;
  auto project = std::make_unique<NetProject>();
  project->filePath = file;
  // Set so that hooks calling ReadObjectFile or Project() add to this tree; cleared again once the
  // load is done.
  project_ = project.get();
  // The top file is read with all three file flags off.
  choreographyFile = modelFile = cameraFile = false;
  if (!ReadFile(file, *project)) return nullptr;
  // Runs while project_ is still set and uses the scan's MakeCamera, so the copied cameras count
  // against the same node and camera bounds.
  InstanceModelCameras(*project, *this);
  project_ = nullptr;
  return project;
}

bool ProjectScan::ReadObjectFile(const std::string& path, FileFlag flag) {
  // A reference to the one flag that `flag` selects, so it can be set and put back without
  // branching again.
  bool& fileFlag = flag == FileFlag::Choreography ? choreographyFile
                   : flag == FileFlag::Model      ? modelFile
                                                  : cameraFile;
  // A file read inside another keeps the reading flags of the outer file intact for its rest.
  const bool before = fileFlag;
  fileFlag = true;
  const bool read = ReadFile(GetUNCFileName(path), *project_);
  // Restores the value from before the call, so a model file read inside a choreography file
  // leaves choreographyFile on for the rest of the outer file.
  fileFlag = before;
  return read;
}

bool ProjectScan::ReadFile(const std::string& path, NetProject& project) {
  // A file that refers to itself, directly or through others, is not read again inside itself.
  for (const std::string& open : openFiles_) {
    // Compared without regard to case against every file still being read; the refusal looks to
    // the caller like an unreadable file.
    if (EqualsNoCase(open, path)) return false;
  }
  if (depth_ >= kMaxNestingDepth || fileReads_ >= kMaxFileReads || bytesRead_ >= kMaxScanBytes) return false;
  std::string contents;
  // The limit passed is the smaller of the per-file cap and what is left of the scan's budget:
  // with 900 MiB already read, a file may bring at most 124 MiB.
  if (!ReadFileContents(path, contents, std::min(kMaxFileBytes, kMaxScanBytes - bytesRead_))) return false;
  // Counts the bytes actually read, not the limit.
  bytesRead_ += contents.size();
  ++fileReads_;
  if (environment_.onLoadingFile) environment_.onLoadingFile(path);

  KivoStream stream(std::move(contents));
  stream.SetBasePath(path);
  // The outer stream and path are kept here and restored at the end, so hooks see Stream() and
  // FilePath() of the inner file only while it is being read.
  KivoStream* const outerStream = stream_;
  std::string outerPath = std::move(filePath_);
  stream_ = &stream;
  filePath_ = path;
  openFiles_.push_back(path);

  // A binary file is not parsed, but it still counts as read and the call returns true.
  if (IsBinary(stream.Data())) {
    if (environment_.prompts != nullptr) {
      environment_.prompts->MessageRequest(kBinaryFileMessage, kRequestOk | kRequestErrorIcon, kAnswerYes);
    }
  } else {
    // No header: the whole stream is one block, and its result is not passed on to the caller.
    ParseBlock(project, nullptr);
  }
  // A skip answered in one file never reaches into the file that referred to it.
  skipAnswerer_ = nullptr;

  // Popped after reading, so a later reference to the same file from elsewhere is read again; only
  // a file still open is refused.
  openFiles_.pop_back();
  stream_ = outerStream;
  filePath_ = std::move(outerPath);
  return true;
}

// Only the first answerer is kept; later calls while an answer is pending change nothing.
void ProjectScan::NoteSkipAnswer(NetObject& answering) {
  if (skipAnswerer_ == nullptr) skipAnswerer_ = &answering;
}

// With a header, skips to that block's end; without one (a file's top block), moves to the end of
// the stream.
void ProjectScan::SkipRestOfBlock(const Token* header) {
  if (header != nullptr) {
    stream_->SkipHeader(*header);
  } else {
    stream_->Seek(stream_->Data().size());
  }
}

bool ProjectScan::ParseBlock(NetObject& node, const Token* header) {
  // Too deep: the block is passed over, but true lets the outer block go on reading.
  if (depth_ >= kMaxNestingDepth) {
    SkipRestOfBlock(header);
    return true;
  }
  const DepthGuard guard(depth_);
  KivoStream& in = *stream_;

  // After a hook answered SkipBlock: the block of the node that answered is passed over, by the
  // innermost reading of that node; readings of nodes inside it end on the way there.
  const auto finishSkip = [&](NetObject& answering) {
    // Another node answered: record it and return, so that each enclosing ParseBlock returns until
    // the answering node's own reading is reached.
    if (&answering != &node) {
      skipAnswerer_ = &answering;
      return;
    }
    skipAnswerer_ = nullptr;
    SkipRestOfBlock(header);
  };

  for (Token token; in.ReadToken(token);) {
    if (token.type == TokenType::Line) continue;
    // Cleared before each token, so only an answer given during this token's hook is acted on.
    skipAnswerer_ = nullptr;
    // Points at the loop's own token; valid only while this ParseArg call runs.
    currentToken_ = &token;
    switch (node.ParseArg(*this, token.ArgId())) {
      case ParseArgResult::Handled:
        continue;
      case ParseArgResult::EndOfBlock:
        return true;
      // False makes every enclosing ParseBlock of this file return false as well.
      case ParseArgResult::Abort:
        return false;
      case ParseArgResult::SkipBlock:
        // A user container may have passed on an answer from a node inside it via NoteSkipAnswer;
        // otherwise the node itself answered.
        finishSkip(skipAnswerer_ != nullptr ? *skipAnswerer_ : node);
        return true;
      case ParseArgResult::NotHandled:
        break;
    }
    if (token.type == TokenType::EndHeader) {
      // The block's own end closes it; a stray end of some other block is passed over.
      if (header != nullptr && SameKeyword(token, *header)) return true;
      continue;
    }
    // Labels no hook handled are ignored.
    if (token.type != TokenType::Header) continue;

    // May return `node` itself, in which case the block's contents are read into the same node
    // under the new header.
    NetObject* child = CreateChild(node, token.id);
    if (child == nullptr) {
      // An output file name block opens no node; it is handed to the enclosing camera, and
      // whatever that leaves is skipped.
      if (token.id == scan_block::kOutputFilename) HandOutputFilename(node);
      // A block whose end cannot be found ends this block's reading.
      if (!in.SkipHeader(token)) return true;
      continue;
    }
    // The nested read matches its end header against this copy.
    const Token opened = token;
    const bool read = ParseBlock(*child, &opened);
    // A discarded node is removed from its parent only after its block is read; `node` itself is
    // never removed here.
    if (child != &node && child->discarded) child->Parent()->RemoveChild(*child);
    if (!read) return false;
    // A skip answered inside the child for this node or one above it.
    if (skipAnswerer_ != nullptr) {
      finishSkip(*skipAnswerer_);
      return true;
    }
    if (node.discarded) {
      // The node went while a block inside it was read: the rest of its own block goes too.
      SkipRestOfBlock(header);
      return true;
    }
  }
  return true;
}

void ProjectScan::HandOutputFilename(NetObject& node) {
  // Climbs past user containers; if the first other node is not a camera, nothing is read here.
  NetObject* holder = &node;
  while (holder != nullptr && holder->GetType() == net_type::kUserContainer) holder = holder->Parent();
  if (holder != nullptr && holder->GetType() == net_type::kCamera) {
    static_cast<NetCamera*>(holder)->ReadOutputFilename(*this);
  }
}

std::unique_ptr<NetObject> ProjectScan::MakeNode(std::int32_t type) {
  // Returns null once the node bound is reached, and the caller then skips the block.
  if (nodesMade_ >= kMaxNodes) return nullptr;
  std::unique_ptr<NetObject> node =
      type == net_type::kCamera ? std::unique_ptr<NetObject>(MakeCamera()) : MakeNetObject(type);
  // Cameras are counted inside MakeCamera; other nodes only when one was actually made.
  if (node != nullptr && type != net_type::kCamera) ++nodesMade_;
  return node;
}

std::unique_ptr<NetCamera> ProjectScan::MakeCamera() {
  // Both bounds apply to cameras; each new camera takes the environment's frame rate.
  if (nodesMade_ >= kMaxNodes || camerasMade_ >= kMaxCameras) return nullptr;
  ++nodesMade_;
  ++camerasMade_;
  return std::make_unique<NetCamera>(environment_.frameRate);
}

NetObject* ProjectScan::CreateChild(NetObject& node, std::int32_t id) {
  std::int32_t type = -1;
  switch (id) {
    case 0:
      type = net_type::kChor;
      break;
    case 1:
    case 257:
    case 258:
    case 259:
      type = net_type::kModel;
      break;
    case 2:
      type = net_type::kSegment;
      break;
    case 9:
    case 221:
      type = net_type::kCamera;
      break;
    case 10:
    case 11:
    case 47:
    case 56:
    case 57:
      // These blocks make no node; their contents go into the current node.
      return &node;
    case scan_block::kObjects:
      // The project's own containers are reused, so such blocks from several files gather in one
      // container.
      return &project_->Objects();
    case scan_block::kChoreographies:
      return &project_->Choreographies();
    case net_type::kChorAction:
    case net_type::kUserContainer:
    case net_type::kBoneContainer:
    case net_type::kActionContainer:
    case net_type::kConstDriver:
    case net_type::kBool:
    case net_type::kFloat:
    case net_type::kInt:
    case net_type::kTime:
    case net_type::kType:
    case net_type::kEmptyDriver:
      // For these blocks the node type is the block id itself.
      type = id;
      break;
    default:
      // Unknown blocks get no node and are skipped by ParseBlock.
      return nullptr;
  }
  std::unique_ptr<NetObject> made = MakeNode(type);
  if (made == nullptr) return nullptr;
  // The parent owns the new node; the pointer stays valid while it remains attached.
  return &node.AppendChild(std::move(made));
}

std::string ProjectScan::ConvertOldReferencePath(NetObject& node, const std::string& stored) const {
  const std::vector<std::string> elements = Split(stored, '|');
  std::vector<std::string> converted;
  NetObject* at = &node;
  std::size_t i = 0;
  // Relative form: each stored ".." climbs one level and keeps climbing past user containers,
  // writing one ".." per level. From a node whose parent is a user container inside a model,
  // "..|Arm" becomes "..|..|Arm".
  if (!elements.empty() && elements[0] == "..") {
    for (; i < elements.size() && elements[i] == ".."; ++i) {
      // Older files did not count user containers as levels.
      do {
        at = at->Parent();
        // Climbing past the top leaves the stored path unchanged.
        if (at == nullptr) return stored;
        converted.emplace_back("..");
      } while (at->GetType() == net_type::kUserContainer);
    }
  } else {
    // Absolute form: resolved from the project, whose name may be the first element.
    at = ProjectOf(node);
    if (at == nullptr) return stored;
    if (!elements.empty() && !at->name.empty() && EqualsNoCase(elements[0], at->name)) {
      converted.push_back(elements[0]);
      i = 1;
    }
  }
  for (; i < elements.size(); ++i) {
    // Once a lookup fails, `at` stays null and the remaining elements are copied as stored.
    NetObject* next = at != nullptr ? at->FindChildByName(elements[i]) : nullptr;
    if (next == nullptr && at != nullptr && at->GetType() == net_type::kObjectCacheContainer) {
      // An object of a file of its own went by the file's path.
      const std::string file = GetAbsolutePath(elements[i], filePath_);
      for (const auto& child : at->Children()) {
        // Only children named by a file path, not by text, are matched against the absolute path.
        if (!child->nameIsText && EqualsNoCase(child->name, file)) {
          next = child.get();
          break;
        }
      }
    }
    // A found node contributes its current name, otherwise the stored element is kept.
    converted.push_back(next != nullptr ? next->GetName() : elements[i]);
    at = next;
  }
  std::string path;
  for (std::size_t k = 0; k < converted.size(); ++k) {
    if (k > 0) path += '|';
    path += converted[k];
  }
  return path;
}

std::string ToAbsolutePathDescription(const std::string& stored, bool& wasRelative) {
  // Spaces and tabs are trimmed at both ends: "  ..|Cam " gives "..|Cam" with wasRelative true; an
  // all-blank string gives "" and false.
  std::size_t first = stored.find_first_not_of(" \t");
  std::size_t last = stored.find_last_not_of(" \t");
  const std::string path =
      first == std::string::npos ? std::string() : stored.substr(first, last - first + 1);
  wasRelative = path == ".." || path.starts_with("..|");
  return path;
}

void InstanceModelCameras(NetProject& project, ProjectScan& scan) {
  // Models in the objects container with no children are dropped first.
  project.Objects().RemoveChildrenIf(
      [](const NetObject& child) { return child.GetType() == net_type::kModel && child.Children().empty(); });

  for (const auto& choreography : project.Choreographies().Children()) {
    for (const auto& placed : choreography->Children()) {
      NetObject* model = placed.get();
      if (model->GetType() != net_type::kModel || model->Target() == nullptr) continue;
      if (model->Target()->Children().empty()) continue;
      // The cameras are gathered before any is added, so a target that holds the model itself
      // cannot make the walk grow.
      std::vector<NetCamera*> found;
      // Depth-first walk of the target's subtree; children are pushed in reverse so they are
      // popped in their own order.
      std::vector<const NetObject*> pending = {model->Target()};
      while (!pending.empty()) {
        const NetObject* at = pending.back();
        pending.pop_back();
        const auto& children = at->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(it->get());
        // The target itself is not collected even when it is a camera.
        if (at != model->Target() && at->GetType() == net_type::kCamera) {
          found.push_back(static_cast<NetCamera*>(const_cast<NetObject*>(at)));
        }
      }
      for (NetCamera* camera : found) {
        std::unique_ptr<NetCamera> instance = scan.MakeCamera();
        // Once the camera bound is reached the whole function stops, and later models get no
        // copies.
        if (instance == nullptr) return;
        instance->CopySettingsFrom(*camera);
        instance->hasOwnName = true;
        // Model named "Bob" and camera "Cam" give "Bob-Cam"; an unnamed model with target "Guy"
        // and instance number 2 gives "Guy2-Cam".
        instance->name = model->hasOwnName ? model->name + "-" + camera->name
                                           : model->Target()->name + std::to_string(model->InstanceNumber()) +
                                                 "-" + camera->name;
        NetObject& added = model->AppendChild(std::move(instance));
        // The copy targets the original camera, which lets CameraList offer it.
        added.SetTarget(camera);
      }
    }
  }
}

std::vector<NetCamera*> CameraList(const NetObject& choreography) {
  std::vector<NetCamera*> cameras;
  std::vector<const NetObject*> pending;
  const auto& top = choreography.Children();
  // Pre-order, depth first, in child order; only cameras that have a target are listed.
  for (auto it = top.rbegin(); it != top.rend(); ++it) pending.push_back(it->get());
  while (!pending.empty()) {
    const NetObject* at = pending.back();
    pending.pop_back();
    if (at->GetType() == net_type::kCamera && at->Target() != nullptr) {
      cameras.push_back(static_cast<NetCamera*>(const_cast<NetObject*>(at)));
    }
    const auto& children = at->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(it->get());
  }
  return cameras;
}

std::vector<NetObject*> ChoreographyList(const NetProject& project) {
  std::vector<NetObject*> list;
  // Direct children of the choreographies container only.
  for (const auto& child : project.Choreographies().Children()) list.push_back(child.get());
  return list;
}

}  // namespace tessary
