/*
 * Works out what the job wizard's pages decide, as plain functions. The choreography and camera
 * lists come from a project tree, or from the job's stored names when there is none; the shown
 * entries decide whether Next is offered, and are then copied into the job's source fields. A
 * project camera's settings are taken in a fixed order: option groups found in the tree go into
 * the camera's records, then the output format and file name are chosen, then both records are
 * copied into the job's. The output page's checks work on the folder part of the file name and
 * report through Prompts only when one is given.
 */
#include "jobdef/job_wizard_logic.h"

#include <cmath>

#include "imageio/image_writers.h"

#include "jobdef/net_object.h"
#include "jobdef/project_scan.h"
#include "support/files.h"
#include "support/prompts.h"
#include "support/strings.h"

namespace tessary {

namespace {

// A text shorter than the prefix never matches, whatever its case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Only one pair of surrounding quotes is dropped; a single quote character, or a string with only
// one end quoted, comes back unchanged.
std::string_view Unquoted(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

// An empty prefix matches entry 0, so a job without a stored name shows the first entry; an empty
// list gives -1.
int FirstBeginningWith(const std::vector<WizardListEntry>& entries, std::string_view prefix) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (StartsWithNoCase(entries[i].text, prefix)) return static_cast<int>(i);
  }
  return -1;
}

// The folder part of a file name, its last separator included ("C:\", "renders/").
std::string_view FolderPart(std::string_view name) {
  // Both separators count, so "C:\renders/a.tga" gives "C:\renders/"; a name with no separator has
  // an empty folder part.
  const std::size_t last = name.find_last_of("/\\");
  return last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1);
}

}  // namespace

std::string ShortFileName(const std::string& path) { return GetNameOnlyWithoutSuffix(Unquoted(path)); }

WizardList ChoreographyEntries(NetProject* tree, const std::string& jobChoreography,
                               const std::string& projectPath) {
  WizardList list;
  if (tree != nullptr) {
    for (NetObject* choreography : ChoreographyList(*tree)) {
      // This writes into the tree: the unnamed choreography node keeps the project's path as its
      // name from now on.
      if (choreography->name.empty()) choreography->name = projectPath;
      list.entries.push_back({ShortFileName(choreography->name), choreography});
    }
  } else if (!jobChoreography.empty()) {
    // Without a tree the single entry has no node, so TakeInputChoices will leave the job's fields
    // as they were.
    list.entries.push_back({ShortFileName(jobChoreography), nullptr});
  }
  // Matched by short name, so a stored choreography "C:\p\c.cho" shows the first entry that begins
  // with "c", in any case.
  list.shown = FirstBeginningWith(list.entries, ShortFileName(jobChoreography));
  return list;
}

WizardList CameraEntries(NetObject* choreography, const std::string& jobCameraName) {
  WizardList list;
  if (choreography != nullptr) {
    // Entries carry display names, so an unnamed instance shows its target's name and its instance
    // number rather than its own name.
    for (NetCamera* camera : CameraList(*choreography))
      list.entries.push_back({camera->GetDisplayName(), camera});
  } else if (!jobCameraName.empty()) {
    list.entries.push_back({jobCameraName, nullptr});
  }
  // TakeInputChoices stores the display name as the camera name, so reopening the job shows the
  // same camera.
  list.shown = FirstBeginningWith(list.entries, jobCameraName);
  return list;
}

bool InputPageCanGoOn(const std::string& jobName, const WizardList& choreographies,
                      const WizardList& cameras) {
  // Shown() is null both for an empty list and for one whose shown index is -1.
  return !jobName.empty() && choreographies.Shown() != nullptr && cameras.Shown() != nullptr;
}

std::string JobNameAfterBrowse(const std::string& nameBox, const std::string& previousProjectPath,
                               const std::string& newPath) {
  // The name box must equal the previous path or its short name exactly; e.g. previous
  // "C:\p\old.prj", box "old", new "C:\p\new.prj" gives "new", while a typed "mine" is kept.
  const bool holdsPrevious = !previousProjectPath.empty() && (nameBox == previousProjectPath ||
                                                              nameBox == ShortFileName(previousProjectPath));
  return nameBox.empty() || holdsPrevious ? ShortFileName(newPath) : nameBox;
}

void ChoreographyAfterBrowse(std::string& choreography, const std::string& newPath) {
  // Only an empty choreography is filled, and only by a file whose suffix is cho in any case.
  if (choreography.empty() && EqualsNoCase(GetSuffixOnly(newPath), "cho")) choreography = newPath;
}

void TakeInputChoices(const WizardList& choreographies, const WizardList& cameras, JobSource& source) {
  if (const WizardListEntry* shown = choreographies.Shown(); shown != nullptr && shown->node != nullptr) {
    source.choreography = shown->node->name;
    // A choreography read from its own file has nameIsText false, which marks the stored name as a
    // file.
    source.choreographyIsFile = !shown->node->nameIsText;
  }
  if (const WizardListEntry* shown = cameras.Shown(); shown != nullptr && shown->node != nullptr) {
    source.cameraName = shown->node->GetDisplayName();
    // GetName is the path element FindChildByName matches, e.g. the target's name plus instance
    // number for an unnamed instance, while the display name is only for the lists.
    source.cameraPath = shown->node->GetName();
  }
}

// E.g. project "C:\p\a.prj", choreography "C:\p\c.cho", camera "Cam" gives "a:c:Cam"; a
// choreography equal to the project path, any case, gives "a:Cam".
std::string JobTitle(const std::string& projectPath, const std::string& choreography,
                     const std::string& cameraName) {
  // A choreography kept as a file name may carry double quotes; it is still the same file.
  if (EqualsNoCase(Unquoted(projectPath), Unquoted(choreography)))
    return ShortFileName(choreography) + ":" + cameraName;
  return ShortFileName(projectPath) + ":" + ShortFileName(choreography) + ":" + cameraName;
}

// The walk uses an explicit stack; children are pushed last-first so they pop in order, giving the
// same pre-order as a recursive walk.
NetObject* FindOptionsNode(NetCamera& camera, std::string_view name) {
  const auto search = [&](NetObject& root) -> NetObject* {
    std::vector<NetObject*> pending = {&root};
    while (!pending.empty()) {
      NetObject* at = pending.back();
      pending.pop_back();
      if (EqualsNoCase(at->GetName(), name)) return at;
      const auto& children = at->Children();
      for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(it->get());
    }
    return nullptr;
  };
  if (NetObject* found = search(camera)) return found;
  // A camera without a parent has no siblings, so only its own subtree is searched.
  if (camera.Parent() == nullptr) return nullptr;
  bool later = false;
  for (const auto& sibling : camera.Parent()->Children()) {
    if (later) {
      if (NetObject* found = search(*sibling)) return found;
    }
    // Set after the test, so the camera itself is skipped here; its subtree was already searched
    // above.
    later = later || sibling.get() == &camera;
  }
  return nullptr;
}

void ApplyOptionGroups(const NetObject& options, SettingsRecord& record) {
  for (const auto& group : options.Children()) {
    // A group the record does not know is skipped with all its entries.
    const SettingId groupSetting = record.Find(kRootSetting, group->aliasName);
    if (groupSetting == kNoSetting) continue;
    for (const auto& entry : group->Children()) {
      // An entry is either the value node itself or a named node holding the value as its first
      // child; the entry's name picks the setting either way.
      const NetObject& value = entry->FirstChild() != nullptr ? *entry->FirstChild() : *entry;
      const SettingId setting = record.Find(groupSetting, entry->GetName());
      // Only BOOL and TYPE fall back to the group's setting; TIME, FLOAT and INTEGER values
      // without a setting of that name are dropped.
      const SettingId settingOrGroup = setting != kNoSetting ? setting : groupSetting;
      switch (value.GetType()) {
        case net_type::kTime:
          if (setting != kNoSetting) record.SetTime(setting, static_cast<const NetTime&>(value).value);
          break;
        case net_type::kFloat: {
          const float number = static_cast<const NetFloat&>(value).value;
          // NaN and infinities are skipped, so the record keeps its previous value.
          if (setting != kNoSetting && std::isfinite(number)) record.SetFloat(setting, number);
          break;
        }
        case net_type::kInt:
          if (setting != kNoSetting) record.SetInt(setting, static_cast<const NetInt&>(value).value);
          break;
        case net_type::kBool:
          record.SetBool(settingOrGroup, static_cast<const NetBool&>(value).value);
          break;
        case net_type::kType:
          record.SetEntryByName(settingOrGroup, static_cast<const NetType&>(value).value);
          break;
        default:
          break;
      }
    }
  }
}

void ApplyCameraOptionGroups(NetCamera& camera) {
  // Each search starts again at the camera; render options are applied before output options.
  if (const NetObject* options = FindOptionsNode(camera, camera.renderSettings.Name())) {
    ApplyOptionGroups(*options, camera.renderSettings);
  }
  if (const NetObject* options = FindOptionsNode(camera, camera.outputSettings.Name())) {
    ApplyOptionGroups(*options, camera.outputSettings);
  }
}

void ChooseCameraOutput(NetCamera& camera, const std::string& projectPath) {
  NewOutputSettings& output = camera.outputSettings;
  std::string name = output.Filename();
  // An unknown suffix or a writer flagged not for camera output falls back to Targa; e.g.
  // "frame.xyz" with no writer becomes "frame.tga".
  const ImageWriter* writer = FindWriterBySuffix(ImageWriters(), GetSuffixOnly(name));
  if (writer == nullptr || writer->Has(kWriterNotForCameraOutput)) {
    name = GetWithoutSuffix(name) + ".tga";
    writer = FindWriterBySuffix(ImageWriters(), "tga");
  }
  // The writer is null only when the table has no tga writer; the format then stays as it was, but
  // the name keeps its new suffix.
  if (writer != nullptr) output.SetFormat(writer->typeName);
  // Only a name with no folder part is joined to the project path; one with a relative folder is
  // kept as it is.
  if (GetPathOnly(name).empty()) name = GetAbsolutePath(name, projectPath);
  output.SetFilename(name);
}

void ApplyCameraSettings(NetCamera& camera, const std::string& projectPath, NewRenderSettings& render,
                         NewOutputSettings& output) {
  // The option groups go in first, so the format choice reads the file name as they left it; the
  // copies into the job come last and carry both changes.
  ApplyCameraOptionGroups(camera);
  ChooseCameraOutput(camera, projectPath);
  render = camera.renderSettings;
  output = camera.outputSettings;
}

bool CheckOutputName(std::string& name, Prompts* prompts) {
  // The folder part includes its separator, so "a/x.tga" gives "a/" of length 2 and is refused,
  // while "ab/x.tga" passes.
  const std::string_view folder = FolderPart(name);
  if (folder.size() < 3) {
    if (prompts != nullptr)
      prompts->MessageRequest(kCheckOutputNameMessage, kRequestOk | kRequestErrorIcon, kAnswerYes);
    return false;
  }
  const bool drive = folder[1] == ':';
  // E.g. "C:\x.tga" has folder "C:\" with a drive and is left as it is; "\\host\share\x.tga"
  // begins with "\" and is left too.
  if (drive || folder[0] == '\\' || folder[0] == '/') return false;
  // E.g. "renders/x.tga" becomes "/renders/x.tga"; true tells the caller the name box must show
  // the new name.
  name.insert(0, 1, '/');
  return true;
}

bool CheckOutputFolder(const std::string& name, Prompts* prompts) {
  // Separators are normalized before the existence test, so a folder written with mixed "/" and
  // "\" is tested as one path.
  if (DirExists(NormalizeSeparators(FolderPart(name)))) return true;
  if (prompts != nullptr)
    prompts->MessageRequest(kOutputFolderMessage, kRequestOk | kRequestErrorIcon, kAnswerYes);
  return false;
}

}  // namespace tessary
