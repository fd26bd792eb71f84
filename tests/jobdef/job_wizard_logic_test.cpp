#include "jobdef/job_wizard_logic.h"

#include <gtest/gtest.h>

#include <limits>

#include "jobdef/project_scan.h"
#include "test_support.h"

namespace tessary {
namespace {

using testing::Fixture;
using testing::RecordingPrompts;
using testing::ScratchFolder;

std::vector<std::string> Texts(const WizardList& list) {
  std::vector<std::string> texts;
  for (const WizardListEntry& entry : list.entries) texts.push_back(entry.text);
  return texts;
}

TEST(CheckOutputName, FolderPartRules) {
  struct Case {
    const char* name;
    const char* after;
    bool changed;
    bool message;
  };
  const Case cases[] = {
      {"shot.tga", "shot.tga", false, true},                             // no folder
      {"a/shot.tga", "a/shot.tga", false, true},                         // folder part "a/" too short
      {"/shot.tga", "/shot.tga", false, true},                           // "/" alone is too short too
      {"renders/shot.tga", "/renders/shot.tga", true, false},            // relative: made absolute
      {"ab\\shot.tga", "/ab\\shot.tga", true, false},                    // three characters are enough
      {"/renders/shot.tga", "/renders/shot.tga", false, false},          // absolute here
      {"C:\\renders\\shot.tga", "C:\\renders\\shot.tga", false, false},  // a drive
      {"C:\\shot.tga", "C:\\shot.tga", false, false},
      {"\\\\farm\\out\\shot.tga", "\\\\farm\\out\\shot.tga", false, false},  // a share
      {"\\out\\shot.tga", "\\out\\shot.tga", false, false},
      {"", "", false, true},
  };
  for (const Case& c : cases) {
    RecordingPrompts prompts;
    std::string name = c.name;
    EXPECT_EQ(CheckOutputName(name, &prompts), c.changed) << c.name;
    EXPECT_EQ(name, c.after) << c.name;
    EXPECT_EQ(prompts.messages.size(), c.message ? 1u : 0u) << c.name;
    if (c.message) {
      EXPECT_EQ(prompts.messages[0], kCheckOutputNameMessage);
      EXPECT_EQ(prompts.kinds[0], kRequestOk | kRequestErrorIcon);
    }
  }
}

TEST(CheckOutputFolder, TheFolderMustExist) {
  ScratchFolder folder("output-folder");
  RecordingPrompts prompts;
  EXPECT_TRUE(CheckOutputFolder(folder.Path("shot.tga"), &prompts));
  EXPECT_FALSE(CheckOutputFolder(folder.Path("missing/shot.tga"), &prompts));
  EXPECT_EQ(prompts.messages, (std::vector<std::string>{kOutputFolderMessage}));
}

TEST(JobTitle, ProjectChoreographyAndCamera) {
  EXPECT_EQ(JobTitle("/films/Studio.prj", "Scene1", "Shortcut to Camera1"),
            "Studio:Scene1:Shortcut to Camera1");
  EXPECT_EQ(JobTitle("/films/Studio.prj", "\"/films/chors/Extra.cho\"", "Cam"), "Studio:Extra:Cam");
  // The job's file is the choreography file itself: only the choreography and the camera.
  EXPECT_EQ(JobTitle("/films/Extra.cho", "/films/extra.CHO", "Cam"), "extra:Cam");
  EXPECT_EQ(JobTitle("/films/Extra.cho", "\"/films/Extra.cho\"", "Cam"), "Extra:Cam");
}

TEST(WizardLists, FromTheTreeAndFromTheJobsStoredNames) {
  ScanEnvironment environment;
  const std::string path = Fixture("studio/studio.prj");
  std::unique_ptr<NetProject> tree = LoadProjectTree(path, environment);
  ASSERT_NE(tree, nullptr);

  // A new job: the first choreography, its first camera.
  WizardList choreographies = ChoreographyEntries(tree.get(), "", path);
  EXPECT_EQ(Texts(choreographies), (std::vector<std::string>{"Scene1", "extra"}));
  EXPECT_EQ(choreographies.shown, 0);
  WizardList cameras = CameraEntries(choreographies.Shown()->node, "");
  EXPECT_EQ(cameras.entries.size(), 5u);
  EXPECT_EQ(cameras.shown, 0);
  EXPECT_TRUE(InputPageCanGoOn("Job", choreographies, cameras));
  EXPECT_FALSE(InputPageCanGoOn("", choreographies, cameras));

  // A job that names the choreography file and a camera: those are shown, without regard to case.
  choreographies = ChoreographyEntries(tree.get(), "\"" + Fixture("studio/chors/extra.cho") + "\"", path);
  EXPECT_EQ(choreographies.shown, 1);
  cameras = CameraEntries(choreographies.Shown()->node, "shortcut to " + Fixture("studio/cameras/"));
  EXPECT_EQ(cameras.shown, 1);
  JobSource source;
  TakeInputChoices(choreographies, cameras, source);
  EXPECT_EQ(source.choreography, "\"" + Fixture("studio/chors/extra.cho") + "\"");
  EXPECT_TRUE(source.choreographyIsFile);
  EXPECT_EQ(source.cameraName, "Shortcut to " + Fixture("studio/cameras/crane.cam"));
  EXPECT_EQ(source.cameraPath, Fixture("studio/cameras/crane.cam") + "1");

  // A name that begins no entry shows none, and Next waits.
  cameras = CameraEntries(choreographies.Shown()->node, "Nobody");
  EXPECT_EQ(cameras.shown, -1);
  EXPECT_FALSE(InputPageCanGoOn("Job", choreographies, cameras));

  // Without a tree: the job's stored names, which Next leaves as they are.
  choreographies = ChoreographyEntries(nullptr, "\"/films/chors/Extra.cho\"", path);
  cameras = CameraEntries(nullptr, "Shortcut to Camera1");
  EXPECT_EQ(Texts(choreographies), (std::vector<std::string>{"Extra"}));
  EXPECT_EQ(Texts(cameras), (std::vector<std::string>{"Shortcut to Camera1"}));
  EXPECT_TRUE(InputPageCanGoOn("Job", choreographies, cameras));
  JobSource stored{"\"/films/chors/Extra.cho\"", true, "Shortcut to Camera1", "Camera11"};
  JobSource after = stored;
  TakeInputChoices(choreographies, cameras, after);
  EXPECT_EQ(after.choreography, stored.choreography);
  EXPECT_EQ(after.cameraPath, stored.cameraPath);
  // Nothing stored, nothing read: empty lists, disabled.
  EXPECT_FALSE(ChoreographyEntries(nullptr, "", path).Enabled());
  EXPECT_FALSE(CameraEntries(nullptr, "").Enabled());
}

TEST(WizardLists, AChoreographyWithoutANameTakesTheProjectPath) {
  ScratchFolder folder("unnamed-chor");
  const std::string path = folder.Write("Night.prj",
                                        "<Project>\n<Choreographies>\n<Chor>\n</Chor>\n"
                                        "</Choreographies>\n</Project>\n");
  ScanEnvironment environment;
  std::unique_ptr<NetProject> tree = LoadProjectTree(path, environment);
  ASSERT_NE(tree, nullptr);
  const WizardList list = ChoreographyEntries(tree.get(), "", path);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"Night"}));
  EXPECT_EQ(list.Shown()->node->name, path);
}

TEST(WizardBrowse, JobNameAndChoreographyFromTheChosenFile) {
  EXPECT_EQ(JobNameAfterBrowse("", "", "/films/Studio.prj"), "Studio");
  EXPECT_EQ(JobNameAfterBrowse("Old", "", "/films/Studio.prj"), "Old");
  EXPECT_EQ(JobNameAfterBrowse("/films/Old.prj", "/films/Old.prj", "/films/Studio.prj"), "Studio");
  EXPECT_EQ(JobNameAfterBrowse("Old", "/films/Old.prj", "/films/Studio.prj"), "Studio");
  EXPECT_EQ(JobNameAfterBrowse("My job", "/films/Old.prj", "/films/Studio.prj"), "My job");

  // A .cho chosen for a new job becomes its choreography, so the title is the choreography's.
  std::string choreography;
  ChoreographyAfterBrowse(choreography, "/films/Extra.CHO");
  EXPECT_EQ(choreography, "/films/Extra.CHO");
  EXPECT_EQ(JobTitle("/films/Extra.CHO", choreography, "Cam"), "Extra:Cam");
  ChoreographyAfterBrowse(choreography, "/films/Other.cho");
  EXPECT_EQ(choreography, "/films/Extra.CHO");
  std::string none;
  ChoreographyAfterBrowse(none, "/films/Studio.prj");
  EXPECT_EQ(none, "");
}

struct CamerasProject {
  ScanEnvironment environment;
  std::string path = Fixture("wizard/cameras.prj");
  std::unique_ptr<NetProject> tree = LoadProjectTree(path, environment);
  std::vector<NetCamera*> cameras =
      tree ? CameraList(*ChoreographyList(*tree)[0]) : std::vector<NetCamera*>{};
};

TEST(CameraSettings, ReadWithTheCameraAndCopiedToItsShortcuts) {
  CamerasProject project;
  ASSERT_EQ(project.cameras.size(), 3u);
  const NetCamera& main = *project.cameras[0];
  EXPECT_EQ(main.GetDisplayName(), "Shortcut to Main");
  EXPECT_EQ(main.aliasName, "Main camera");
  // Values of the camera's block, copied from the camera it stands for.
  EXPECT_EQ(main.renderSettings.Quality(), NewRenderSettings::kQualityShaded);
  EXPECT_EQ(main.renderSettings.NumberOfPasses(), 25);
  EXPECT_EQ(main.outputSettings.Width(), 800);
  EXPECT_EQ(main.outputSettings.Start(), Time{135000});
  EXPECT_EQ(main.outputSettings.End(), Time{675000});
  EXPECT_EQ(main.outputSettings.Step(), 2);
  // The project's frame rate, read before the cameras were made.
  EXPECT_EQ(main.outputSettings.Fps(), 25);
  EXPECT_EQ(project.environment.frameRate, 25);
  // The output file name block, also through a user container.
  EXPECT_EQ(main.outputSettings.Filename(), Fixture("wizard/shots/main.avi"));
  EXPECT_EQ(project.cameras[1]->outputSettings.Filename(), Fixture("wizard/side.png"));
}

TEST(CameraSettings, ApplyingACameraToTheJob) {
  CamerasProject project;
  ASSERT_EQ(project.cameras.size(), 3u);
  NewRenderSettings render;
  NewOutputSettings output;
  ApplyCameraSettings(*project.cameras[0], project.path, render, output);

  // The camera's own values, then its "RenderOptions" groups.
  EXPECT_EQ(render.Quality(), NewRenderSettings::kQualityShaded);
  EXPECT_TRUE(render.MultiPass());
  EXPECT_EQ(render.NumberOfPasses(), 64);  // the TYPE that names no entry changed nothing
  EXPECT_FALSE(render.Bool(NewRenderSettings::kMultiPassSoften));
  EXPECT_TRUE(render.Bool(NewRenderSettings::kMotionBlur));  // a BOOL naming no child sets the group
  EXPECT_FLOAT_EQ(render.Float(NewRenderSettings::kMotionBlurPercent), 0.5f);  // the entry's first child
  EXPECT_EQ(render.Int(NewRenderSettings::kReflectionLevels), 4);
  EXPECT_EQ(render.Entry(NewRenderSettings::kBloom), NewRenderSettings::kBloomNight);
  EXPECT_FLOAT_EQ(render.Float(NewRenderSettings::kBloomStrength), 0.75f);  // with the record's rule
  EXPECT_EQ(render.Entry(NewRenderSettings::kTint), NewRenderSettings::kTintOff);

  // The "OutputOptions" groups of a later sibling; the movie format replaced by Targa.
  EXPECT_EQ(output.Width(), 1024);
  EXPECT_EQ(output.Height(), 600);
  EXPECT_EQ(output.End(), Time{1350000});
  EXPECT_EQ(output.Writer()->typeName, "Targa");
  EXPECT_EQ(output.Filename(), Fixture("wizard/shots/main.tga"));
  EXPECT_EQ(output.Fps(), 25);

  // A still format stays; the later sibling's groups apply to this camera too.
  ApplyCameraSettings(*project.cameras[1], project.path, render, output);
  EXPECT_EQ(output.Writer()->typeName, "PNG");
  EXPECT_EQ(output.Filename(), Fixture("wizard/side.png"));
  EXPECT_EQ(output.Width(), 1024);
  EXPECT_EQ(render.Quality(), NewRenderSettings().Quality());

  // No groups after the last camera; its default name gets the project's folder.
  ApplyCameraSettings(*project.cameras[2], project.path, render, output);
  EXPECT_EQ(output.Width(), NewOutputSettings().Width());
  EXPECT_EQ(output.Writer()->typeName, "Targa");
  EXPECT_EQ(GetPathOnly(output.Filename()), GetPathOnly(project.path));
  EXPECT_EQ(GetSuffixOnly(output.Filename()), "tga");
}

TEST(CameraSettings, OptionGroupValuesByKind) {
  // Groups made by hand, for values no file can hold.
  NetEmptyDriver options;
  NetObject& group = options.AppendChild(std::make_unique<NetEmptyDriver>());
  group.aliasName = "Depth of Field";
  const auto entry = [&](std::unique_ptr<NetObject> value, const char* name) -> NetObject& {
    value->name = name;
    return group.AppendChild(std::move(value));
  };
  auto nan = std::make_unique<NetFloat>();
  nan->value = std::numeric_limits<float>::quiet_NaN();
  entry(std::move(nan), "Focus Distance");
  auto infinite = std::make_unique<NetFloat>();
  infinite->value = std::numeric_limits<float>::infinity();
  entry(std::move(infinite), "Near Focus");
  auto far = std::make_unique<NetFloat>();
  far->value = 250.0f;
  entry(std::move(far), "far focus");  // any letter case
  auto notFound = std::make_unique<NetInt>();
  notFound->value = 3;
  entry(std::move(notFound), "Nothing");  // an INTEGER needs a setting of its own
  auto on = std::make_unique<NetBool>();
  on->value = true;
  entry(std::move(on), "Depth of Field");

  NewRenderSettings record;
  const NewRenderSettings defaults;
  ApplyOptionGroups(options, record);
  EXPECT_EQ(record.Float(NewRenderSettings::kFocusDistance),
            defaults.Float(NewRenderSettings::kFocusDistance));
  EXPECT_EQ(record.Float(NewRenderSettings::kNearFocus), defaults.Float(NewRenderSettings::kNearFocus));
  EXPECT_FLOAT_EQ(record.Float(NewRenderSettings::kFarFocus), 250.0f);
  EXPECT_TRUE(record.Bool(NewRenderSettings::kDepthOfField));
}

}  // namespace
}  // namespace tessary
