#pragma once
// What the job wizard's pages decide, as plain functions: the choreography and camera lists, the
// job's title, the output file name checks and taking a project camera's settings. The pages only
// show the results.

#include <string>
#include <string_view>
#include <vector>

namespace tessary {

class NetCamera;
class NetObject;
class NetProject;
class NewOutputSettings;
class NewRenderSettings;
class Prompts;
class SettingsRecord;

// The messages of the output page.
inline constexpr const char* kCheckOutputNameMessage = "Check Your output filename !";
inline constexpr const char* kOutputFolderMessage = "Cannot access selected output directory !";

// --- Input page ------------------------------------------------------------------------------------

struct WizardListEntry {
  std::string text;
  NetObject* node = nullptr;  // none for an entry made from the job's stored names
};

struct WizardList {
  std::vector<WizardListEntry> entries;
  int shown = -1;  // the entry shown, -1 for none
  // A list and its label are enabled only when the list has entries.
  bool Enabled() const { return !entries.empty(); }
  const WizardListEntry* Shown() const {
    return shown >= 0 ? &entries[static_cast<std::size_t>(shown)] : nullptr;
  }
};

// A file name without its folder and suffix; the double quotes around a choreography file's name
// are dropped first.
std::string ShortFileName(const std::string& path);

// The choreographies of `tree` by short name (a choreography without a name takes the project's
// path), or without a tree the job's own choreography. Shown: the first entry that begins with the
// job's choreography (short name, any case), which is the first entry when the job has none.
WizardList ChoreographyEntries(NetProject* tree, const std::string& jobChoreography,
                               const std::string& projectPath);
// The cameras of `choreography` by display name, or without one the job's own camera name.
// Shown: the first entry that begins with the job's camera name.
WizardList CameraEntries(NetObject* choreography, const std::string& jobCameraName);
// Next is offered only with a job name and an entry shown in both lists.
bool InputPageCanGoOn(const std::string& jobName, const WizardList& choreographies,
                      const WizardList& cameras);

// After "Browse...": the job's name becomes the new file's short name when the name box is empty
// or still holds the previous project (its path or its short name).
std::string JobNameAfterBrowse(const std::string& nameBox, const std::string& previousProjectPath,
                               const std::string& newPath);
// After "Browse...": a job without a choreography that picked a .cho file takes that file.
void ChoreographyAfterBrowse(std::string& choreography, const std::string& newPath);

// The source fields that Next on the input page writes into the job. Entries without a node (the
// job's stored names) leave the fields as they are.
struct JobSource {
  std::string choreography;
  bool choreographyIsFile = false;
  std::string cameraName;  // shown in the lists
  std::string cameraPath;  // by which the camera is found
};
void TakeInputChoices(const WizardList& choreographies, const WizardList& cameras, JobSource& source);

// --- Taking a project camera's settings ------------------------------------------------------------

// The first node named `name` (any case) from `camera` on, depth first: the camera, its subtree,
// then its later siblings and theirs.
NetObject* FindOptionsNode(NetCamera& camera, std::string_view name);
// Applies the option groups under `options` to `record`: each group names a setting by its alias
// name, each entry of the group a setting below it by its name, and the entry (or its first child)
// holds the value. TIME, FLOAT (finite only) and INTEGER set the entry's setting; BOOL and TYPE the
// entry's setting, else the group's; a TYPE that names no entry changes nothing.
void ApplyOptionGroups(const NetObject& options, SettingsRecord& record);
// The camera's "RenderOptions" and "OutputOptions" groups into its records.
void ApplyCameraOptionGroups(NetCamera& camera);
// The camera's output format from its file name's suffix: a writer not meant for a camera's
// output (flag 1) is replaced by Targa and the suffix by ".tga". A name without a folder is made
// absolute against the project file's folder.
void ChooseCameraOutput(NetCamera& camera, const std::string& projectPath);
// All of the above, then the camera's settings into the job's.
void ApplyCameraSettings(NetCamera& camera, const std::string& projectPath, NewRenderSettings& render,
                         NewOutputSettings& output);

// --- Output and options pages --------------------------------------------------------------------

// The job's title above the settings: "project:choreography:camera", or "choreography:camera" when
// the job's file is the choreography file itself.
std::string JobTitle(const std::string& projectPath, const std::string& choreography,
                     const std::string& cameraName);

// The output file name's folder part must be there and at least three characters long (else the
// message, name unchanged); a folder part that begins with a drive, "\" or "/" is absolute; any
// other is made so by a "/" in front. Answers whether `name` changed.
bool CheckOutputName(std::string& name, Prompts* prompts);
// Next on the output page: the output file name's folder must exist (else the message).
bool CheckOutputFolder(const std::string& name, Prompts* prompts);

}  // namespace tessary
