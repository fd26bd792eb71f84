#include "jobdef/job_wizard_logic.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tessary
