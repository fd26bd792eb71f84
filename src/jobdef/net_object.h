#pragma once
// The scan tree: a light tree of the choreographies, models and cameras of a project file, built
// by ProjectScan (project_scan.h) so that the job wizard can offer the choreographies and cameras
// a file holds and copy a camera's settings into a job. Nodes are made only for the block types
// below; everything else in a project file is passed over.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jobdef/output_settings.h"
#include "jobdef/render_settings.h"
#include "support/kivo_stream.h"

namespace tessary {

class ProjectScan;

// Type ids of the scan nodes; each equals the id of the block its class is read from.
namespace net_type {
constexpr std::int32_t kChor = 0;
constexpr std::int32_t kModel = 1;
constexpr std::int32_t kSegment = 2;
constexpr std::int32_t kCamera = 9;
constexpr std::int32_t kProject = 12;
constexpr std::int32_t kObjectCacheContainer = 14;
constexpr std::int32_t kChorContainer = 46;
constexpr std::int32_t kChorAction = 86;
constexpr std::int32_t kUserContainer = 87;
constexpr std::int32_t kBoneContainer = 88;
constexpr std::int32_t kActionContainer = 108;
constexpr std::int32_t kConstDriver = 146;
constexpr std::int32_t kBool = 150;
constexpr std::int32_t kFloat = 159;
constexpr std::int32_t kInt = 161;
constexpr std::int32_t kTime = 169;
constexpr std::int32_t kType = 171;
constexpr std::int32_t kEmptyDriver = 182;
}  // namespace net_type

// The end header of block `id`, as ParseArg hooks see it.
constexpr std::int32_t EndOf(std::int32_t id) { return id | kEndHeaderBit; }

class NetObject {
 public:
  NetObject() = default;
  NetObject(const NetObject&) = delete;
  NetObject& operator=(const NetObject&) = delete;
  // Destroys the subtree, leaves the target's referrers and clears the target of every node that
  // refers to this one. Unlinking from the parent is RemoveChild's business.
  virtual ~NetObject();

  virtual std::int32_t GetType() const = 0;
  virtual const char* GetClassName() const = 0;
  virtual const char* GetKeyword() const = 0;
  virtual std::int32_t GetTypeNameID() const = 0;
  // Refers this node to the node that `path` names (see FindByPath); paths that do not begin with
  // ".." are resolved from the project.
  virtual void SetTargetPath(ProjectScan& scan, const std::string& path);
  // Offers one label, header or end header (`id` carries kEndHeaderBit) read from the scan's
  // current stream; a label's value is next in the stream.
  virtual ParseArgResult ParseArg(ProjectScan& scan, std::int32_t id);

  // --- Fields ----------------------------------------------------------------------------------
  std::string name;       // the object's name, or the path of the file it was read from
  std::string aliasName;  // a second name (label AliasName)
  bool hasOwnName = false;
  bool nameIsText = true;  // false when `name` holds a file path
  bool pathWasRelative = false;

  std::int32_t InstanceNumber() const { return instanceNumber_; }
  void SetInstanceNumber(std::int32_t number);
  NetObject* Target() const { return target_; }
  // Refers this node to `target` (or to nothing) and keeps both referrer lists right.
  void SetTarget(NetObject* target);
  const std::vector<NetObject*>& Referrers() const { return referrers_; }

  // --- Tree ------------------------------------------------------------------------------------
  NetObject* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<NetObject>>& Children() const { return children_; }
  NetObject* FirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
  NetObject* NextSibling() const;
  // Appends `child` after the last child.
  NetObject& AppendChild(std::unique_ptr<NetObject> child);
  // Unlinks and destroys `child`.
  void RemoveChild(NetObject& child);
  // Unlinks and destroys every child that meets `condition`, in one pass.
  void RemoveChildrenIf(const std::function<bool(const NetObject&)>& condition);
  // The enclosing node of type `type` (this one included), or null.
  NetObject* FindAncestorOfType(std::int32_t type);

  // --- Names -----------------------------------------------------------------------------------
  // The name by which paths find the node and by which a job names its camera.
  std::string GetName() const;
  // The name the lists show.
  std::string GetDisplayName() const;
  // The first child whose GetName equals `text` (any case); the children of a user container
  // count as children of the node that holds it.
  NetObject* FindChildByName(std::string_view text) const;

  // Set by a hook that answers SkipBlock because the node must go: its creator destroys it once
  // the reader has passed over its block.
  bool discarded = false;

 private:
  // The instance numbers in use among this node's children, per target: runs of consecutive
  // numbers, so that the lowest free number from any start is found in logarithmic time however
  // many references one parent holds.
  struct InstanceNumbers {
    std::map<std::int32_t, std::int32_t> count;  // number -> children using it
    std::map<std::int32_t, std::int32_t> runs;   // first -> last of each run of used numbers
  };
  void ChangeTarget(NetObject* target, bool uniqueNumber);
  void RegisterInstance(const NetObject& child);
  void UnregisterInstance(const NetObject& child);
  std::int32_t LowestFreeInstance(const NetObject* target, std::int32_t from) const;
  bool IsRegistered() const { return parent_ != nullptr && target_ != nullptr; }

  std::int32_t instanceNumber_ = 1;
  NetObject* target_ = nullptr;
  std::vector<NetObject*> referrers_;
  NetObject* parent_ = nullptr;
  std::vector<std::unique_ptr<NetObject>> children_;
  std::map<const NetObject*, InstanceNumbers> instances_;
};

// Resolves a "|"-separated path from `start`: each leading ".." climbs one parent, each further
// element is found with FindChildByName. From a project, a first element equal to the project's
// name is passed over. Null when any element is not found.
NetObject* FindByPath(NetObject& start, std::string_view path);

class NetProject;
// The project whose tree holds `node`, or null.
NetProject* ProjectOf(NetObject& node);

// --- Node classes ---------------------------------------------------------------------------------

#define TESSARY_NET_CLASS(Class, typeId, keyword, typeNameId)  \
  std::int32_t GetType() const override { return typeId; }     \
  const char* GetClassName() const override { return #Class; } \
  const char* GetKeyword() const override { return keyword; }  \
  std::int32_t GetTypeNameID() const override { return typeNameId; }

class NetChor final : public NetObject {
 public:
  TESSARY_NET_CLASS(NetChor, net_type::kChor, "CHOR", 5036)
  ParseArgResult ParseArg(ProjectScan& scan, std::int32_t id) override;
};

class NetModel final : public NetObject {
 public:
  TESSARY_NET_CLASS(NetModel, net_type::kModel, "MODEL", 4340)
  ParseArgResult ParseArg(ProjectScan& scan, std::int32_t id) override;
};

class NetSegment final : public NetObject {
 public:
  TESSARY_NET_CLASS(NetSegment, net_type::kSegment, "SEGMENT", 6069)
  ParseArgResult ParseArg(ProjectScan& scan, std::int32_t id) override;
};

// A camera carries the render and output settings a job made of it starts with.
class NetCamera final : public NetObject {
 public:
  // Settings at their defaults; the output's "FPS" is the application's frame rate.
  explicit NetCamera(int frameRate = 30) { outputSettings.SetFps(frameRate); }
  TESSARY_NET_CLASS(NetCamera, net_type::kCamera, "CAMERA", 4154)
  ParseArgResult ParseArg(ProjectScan& scan, std::int32_t id) override;
  void SetTargetPath(ProjectScan& scan, const std::string& path) override;

  // Takes the render and output settings of `other`.
  void CopySettingsFrom(const NetCamera& other);
  // Reads the camera's output file name from the line at the stream's position.
  void ReadOutputFilename(ProjectScan& scan);

  NewRenderSettings renderSettings;
  NewOutputSettings outputSettings;
};

class NetObjectCacheContainer final : public NetObject {
 public:
  NetObjectCacheContainer() { name = "Objects"; }
  TESSARY_NET_CLASS(NetObjectCacheContainer, net_type::kObjectCacheContainer, "OBJECTS", 4370)
  ParseArgResult ParseArg(ProjectScan& scan, std::int32_t id) override;
};

class NetChorContainer final : public NetObject {
 public:
  TESSARY_NET_CLASS(NetChorContainer, net_type::kChorContainer, "CHORCONTAINER", 5640)
  ParseArgResult ParseArg(ProjectScan& scan, std::int32_t id) override;
};

class NetProject final : public NetObject {
 public:
  // Makes the two containers as the first and second children.
  NetProject();
  TESSARY_NET_CLASS(NetProject, net_type::kProject, "PROJECT", 5619)
  ParseArgResult ParseArg(ProjectScan& scan, std::int32_t id) override;

  NetObjectCacheContainer& Objects() const { return *objects_; }
  NetChorContainer& Choreographies() const { return *choreographies_; }
  // The file the tree was read from.
  std::string filePath;

 private:
  NetObjectCacheContainer* objects_;
  NetChorContainer* choreographies_;
};

// A block whose only rule is that its own end closes it.
class NetPlainNode : public NetObject {
 public:
  ParseArgResult ParseArg(ProjectScan& scan, std::int32_t id) override;
};

class NetChorAction final : public NetPlainNode {
 public:
  TESSARY_NET_CLASS(NetChorAction, net_type::kChorAction, "CHORACTION", 4179)
};

class NetBoneContainer final : public NetPlainNode {
 public:
  TESSARY_NET_CLASS(NetBoneContainer, net_type::kBoneContainer, "BONES", 4981)
  // Also closed by the end of the bone container's second form.
  ParseArgResult ParseArg(ProjectScan& scan, std::int32_t id) override;
};

class NetActionContainer final : public NetPlainNode {
 public:
  TESSARY_NET_CLASS(NetActionContainer, net_type::kActionContainer, "ACTIONCONTAINER", 5629)
};

class NetConstDriver final : public NetPlainNode {
 public:
  TESSARY_NET_CLASS(NetConstDriver, net_type::kConstDriver, "CONSTDRIVER", 6044)
};

class NetEmptyDriver final : public NetPlainNode {
 public:
  TESSARY_NET_CLASS(NetEmptyDriver, net_type::kEmptyDriver, "EMPTYDRIVER", 6527)
};

// Transparent for values and known blocks: everything but its own end goes to its parent; new
// children are still made under it.
class NetUserContainer final : public NetObject {
 public:
  TESSARY_NET_CLASS(NetUserContainer, net_type::kUserContainer, "USERCONTAINER", 5655)
  ParseArgResult ParseArg(ProjectScan& scan, std::int32_t id) override;
};

// The value nodes: one value each, under label Value.
class NetBool final : public NetObject {
 public:
  TESSARY_NET_CLASS(NetBool, net_type::kBool, "BOOL", 5872)
  ParseArgResult ParseArg(ProjectScan& scan, std::int32_t id) override;
  bool value = false;
};

class NetFloat final : public NetObject {
 public:
  TESSARY_NET_CLASS(NetFloat, net_type::kFloat, "FLOAT", 5040)
  ParseArgResult ParseArg(ProjectScan& scan, std::int32_t id) override;
  float value = 0.0f;
};

class NetInt final : public NetObject {
 public:
  TESSARY_NET_CLASS(NetInt, net_type::kInt, "INTEGER", 5112)
  ParseArgResult ParseArg(ProjectScan& scan, std::int32_t id) override;
  std::int32_t value = 0;
};

class NetTime final : public NetObject {
 public:
  TESSARY_NET_CLASS(NetTime, net_type::kTime, "TIME", 4925)
  ParseArgResult ParseArg(ProjectScan& scan, std::int32_t id) override;
  Time value;
};

// The chosen entry's name of an enumeration.
class NetType final : public NetObject {
 public:
  TESSARY_NET_CLASS(NetType, net_type::kType, "TYPE", 5007)
  ParseArgResult ParseArg(ProjectScan& scan, std::int32_t id) override;
  std::string value;
};

#undef TESSARY_NET_CLASS

// An empty node of the class with type id `type`, or null for a type that has no class. The
// eighteen classes, for the object-type table.
std::unique_ptr<NetObject> MakeNetObject(std::int32_t type);
const std::vector<std::int32_t>& NetObjectTypes();

}  // namespace tessary
