#pragma once
// Reading a project (.prj) or choreography (.cho) file into the scan tree (net_object.h), with the
// model, camera and choreography files it refers to, and making the cameras of referenced models
// available in each choreography.
//
// A damaged or hostile file ends the scan with what was read: every file, block nesting, node
// count and byte count is bounded, and a file is never read again while it is being read.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jobdef/net_object.h"
#include "support/kivo_stream.h"

namespace tessary {

class Prompts;

// What a scan needs from the program around it.
struct ScanEnvironment {
  // Asked to show the binary-file message; none in tests that do not look.
  Prompts* prompts = nullptr;
  // The application's frame rate: new cameras take it as their "FPS", and a project's frame rate
  // label sets it.
  int frameRate = 30;
  // Told the path of each file as its reading starts ("Loading File:").
  std::function<void(const std::string& path)> onLoadingFile;
};

// The message shown for a file in binary form.
inline constexpr const char* kBinaryFileMessage = "Can't Read Binary Files At The Moment!";

class ProjectScan {
 public:
  // Bounds of one scan.
  static constexpr int kMaxNestingDepth = 256;                   // blocks and files, together
  static constexpr std::size_t kMaxNodes = 500'000;              // nodes made by one scan
  static constexpr std::size_t kMaxCameras = 20'000;             // of which cameras: they carry settings
  static constexpr std::uintmax_t kMaxFileBytes = 256ull << 20;  // one file
  static constexpr std::uintmax_t kMaxScanBytes = 1ull << 30;    // all files of one scan
  static constexpr int kMaxFileReads = 4096;                     // file reads of one scan

  enum class FileFlag { Choreography, Model, Camera };

  explicit ProjectScan(ScanEnvironment& environment) : environment_(environment) {}
  ProjectScan(const ProjectScan&) = delete;
  ProjectScan& operator=(const ProjectScan&) = delete;

  // Reads `path` into a new tree: null when the file does not exist or cannot be read.
  std::unique_ptr<NetProject> LoadProjectTree(const std::string& path);

  // --- The reading state that ParseArg hooks use ------------------------------------------------
  KivoStream& Stream() { return *stream_; }
  // The label, header or end header being offered to a ParseArg hook.
  const Token& CurrentToken() const { return *currentToken_; }
  // The absolute path of the file being read.
  const std::string& FilePath() const { return filePath_; }
  NetProject& Project() { return *project_; }
  ScanEnvironment& Environment() { return environment_; }
  bool choreographyFile = false;  // reading a choreography file (its choreographies are named by it)
  bool modelFile = false;
  bool cameraFile = false;

  // Reads a referenced file into the project with `flag` set. False when it cannot be opened (or
  // would exceed the scan's bounds, or is already being read).
  bool ReadObjectFile(const std::string& path, FileFlag flag);
  // Reads the block that `header` opened (none: the rest of the stream) into `node`.
  bool ParseBlock(NetObject& node, const Token* header);
  // The node a block of type `id` read inside `node` goes into: a new node, `node` itself, one of
  // the project's containers, or null when the block is to be skipped.
  NetObject* CreateChild(NetObject& node, std::int32_t id);
  // Makes a node for the tree, unless the scan has made its share of nodes already.
  std::unique_ptr<NetObject> MakeNode(std::int32_t type);
  std::unique_ptr<NetCamera> MakeCamera();
  // Called by a user container that passed a SkipBlock answer up from `answering`.
  void NoteSkipAnswer(NetObject& answering);

  // Reference paths of files older than version 10.1: leading ".." elements passed over user
  // containers, and objects of their own files were named by the file's path. Answers the path in
  // today's form for `node`.
  std::string ConvertOldReferencePath(NetObject& node, const std::string& stored) const;

 private:
  bool ReadFile(const std::string& path, NetProject& project);
  void SkipRestOfBlock(const Token* header);
  // An output file name block inside a camera (user containers between them passed over).
  void HandOutputFilename(NetObject& node);

  ScanEnvironment& environment_;
  NetProject* project_ = nullptr;
  KivoStream* stream_ = nullptr;
  std::string filePath_;
  std::vector<std::string> openFiles_;  // the files being read, outermost first
  int depth_ = 0;
  const Token* currentToken_ = nullptr;
  std::size_t nodesMade_ = 0;
  std::size_t camerasMade_ = 0;
  std::uintmax_t bytesRead_ = 0;
  int fileReads_ = 0;
  NetObject* skipAnswerer_ = nullptr;  // set while a SkipBlock answer unwinds to its node
};

// The whole load as the job wizard runs it.
std::unique_ptr<NetProject> LoadProjectTree(const std::string& path, ScanEnvironment& environment);

// Turns a stored reference path into the form SetTargetPath resolves; reports whether it was
// relative (began with "..").
std::string ToAbsolutePathDescription(const std::string& stored, bool& wasRelative);

// After a load: drops empty models from the objects container and gives each choreography model
// whose target has cameras a camera of its own for each of them.
void InstanceModelCameras(NetProject& project, ProjectScan& scan);

// The cameras a choreography offers: every camera with a target in its subtree, depth first.
std::vector<NetCamera*> CameraList(const NetObject& choreography);
// The choreographies of a tree, in order.
std::vector<NetObject*> ChoreographyList(const NetProject& project);

}  // namespace tessary
