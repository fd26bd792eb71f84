#include "jobdef/project_scan.h"

#include <gtest/gtest.h>

#include "support/string_table.h"
#include "support/strings.h"
#include "test_support.h"

namespace tessary {
namespace {

using testing::Fixture;
using testing::RecordingPrompts;
using testing::ScratchFolder;

std::vector<std::string> DisplayNames(const std::vector<NetCamera*>& cameras) {
  std::vector<std::string> names;
  for (const NetCamera* camera : cameras) names.push_back(camera->GetDisplayName());
  return names;
}

std::vector<std::string> ChildNames(const NetObject& node) {
  std::vector<std::string> names;
  for (const auto& child : node.Children()) names.push_back(child->GetName());
  return names;
}

// The tree as text: class, name, display name and target of every node, indented by depth.
std::string Dump(const NetObject& node, int depth = 0) {
  std::string text(static_cast<std::size_t>(depth) * 2, ' ');
  text += std::string(node.GetClassName()) + " '" + node.GetName() + "' [" + node.GetDisplayName() + "]";
  if (node.Target() != nullptr) text += " -> " + node.Target()->GetName();
  text += "\n";
  for (const auto& child : node.Children()) text += Dump(*child, depth + 1);
  return text;
}

std::size_t CountNodes(const NetObject& node) {
  std::size_t count = 1;
  std::vector<const NetObject*> pending = {&node};
  while (!pending.empty()) {
    const NetObject* at = pending.back();
    pending.pop_back();
    for (const auto& child : at->Children()) {
      ++count;
      pending.push_back(child.get());
    }
  }
  return count;
}

std::size_t Depth(const NetObject& node) {
  std::size_t deepest = 0;
  std::vector<std::pair<const NetObject*, std::size_t>> pending = {{&node, 0}};
  while (!pending.empty()) {
    const auto [at, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    for (const auto& child : at->Children()) pending.emplace_back(child.get(), depth + 1);
  }
  return deepest;
}

struct Scanned {
  ScanEnvironment environment;
  std::vector<std::string> filesRead;
  std::unique_ptr<NetProject> project;

  explicit Scanned(const std::string& path, Prompts* prompts = nullptr) {
    environment.prompts = prompts;
    environment.onLoadingFile = [this](const std::string& file) { filesRead.push_back(file); };
    project = LoadProjectTree(path, environment);
  }
};

TEST(ProjectScan, StudioProjectWithItsModelCameraAndChoreographyFiles) {
  Scanned scan(Fixture("studio/studio.prj"));
  ASSERT_NE(scan.project, nullptr);
  const NetProject& project = *scan.project;
  EXPECT_EQ(scan.environment.frameRate, 24);
  // Each file once: the model file's reference to itself and the choreography file's reference
  // back to the project are not followed; the second spelling of the camera file matches the
  // first without regard to case; the missing model file is passed over.
  EXPECT_EQ(scan.filesRead, (std::vector<std::string>{
                                Fixture("studio/studio.prj"), Fixture("studio/models/tree.mdl"),
                                Fixture("studio/cameras/crane.cam"), Fixture("studio/chors/extra.cho")}));

  // The empty model "Crate" is dropped; objects of files of their own are named by their path.
  EXPECT_EQ(ChildNames(project.Objects()), (std::vector<std::string>{"Robot", "Camera1", "tree", "crane"}));
  const NetObject& tree = *project.Objects().Children()[2];
  EXPECT_FALSE(tree.nameIsText);
  EXPECT_EQ(tree.name, Fixture("studio/models/tree.mdl"));

  const std::vector<NetObject*> choreographies = ChoreographyList(project);
  ASSERT_EQ(choreographies.size(), 2u);
  const NetObject& scene = *choreographies[0];
  const NetObject& extra = *choreographies[1];
  EXPECT_EQ(scene.name, "Scene1");
  EXPECT_TRUE(scene.nameIsText);
  // A choreography from a file of its own is named by the file, between double quotes.
  EXPECT_FALSE(extra.nameIsText);
  EXPECT_EQ(extra.name, "\"" + Fixture("studio/chors/extra.cho") + "\"");
  EXPECT_EQ(extra.GetName(), "extra");

  // Two unnamed references to Robot get instance numbers 1 and 2; the named one keeps its name;
  // the reference to a missing model is gone with the camera inside it.
  ASSERT_EQ(scene.Children().size(), 5u);
  const NetObject& first = *scene.Children()[0];
  const NetObject& second = *scene.Children()[1];
  const NetObject& hero = *scene.Children()[2];
  const NetObject& robot = *project.Objects().Children()[0];
  EXPECT_EQ(first.Target(), &robot);
  EXPECT_EQ(second.Target(), &robot);
  EXPECT_EQ(first.InstanceNumber(), 1);
  EXPECT_EQ(second.InstanceNumber(), 2);
  EXPECT_EQ(first.GetDisplayName(), "Shortcut to Robot");
  EXPECT_EQ(second.GetDisplayName(), "Shortcut to Robot (2)");
  EXPECT_EQ(first.GetName(), "Robot1");
  EXPECT_EQ(second.GetName(), "Robot2");
  EXPECT_TRUE(hero.hasOwnName);
  EXPECT_EQ(hero.GetDisplayName(), "Hero");
  EXPECT_EQ(robot.Referrers().size(), 3u);

  // The camera two levels down in Robot becomes a camera of each reference, named by the rule.
  EXPECT_EQ(DisplayNames(CameraList(scene)),
            (std::vector<std::string>{"Robot1-EyeCam", "Robot2-EyeCam", "Hero-EyeCam", "Shortcut to Camera1",
                                      Fixture("studio/models/tree.mdl") + "1-BirdCam"}));
  const NetCamera& eyeCamOfFirst = *CameraList(scene)[0];
  EXPECT_EQ(eyeCamOfFirst.Parent(), &first);
  EXPECT_TRUE(eyeCamOfFirst.hasOwnName);
  ASSERT_NE(eyeCamOfFirst.Target(), nullptr);
  EXPECT_EQ(eyeCamOfFirst.Target()->name, "EyeCam");
  EXPECT_EQ(eyeCamOfFirst.Target()->Parent()->name, "Head");

  // Paths from the project, with and without the project's name; a camera found by path takes
  // the target's alias name, one found by target name does not.
  const std::vector<NetCamera*> extraCameras = CameraList(extra);
  EXPECT_EQ(DisplayNames(extraCameras),
            (std::vector<std::string>{"Shortcut to Camera1",
                                      "Shortcut to " + Fixture("studio/cameras/crane.cam")}));
  EXPECT_EQ(extraCameras[0]->aliasName, "Main Camera");
  EXPECT_EQ(CameraList(scene)[3]->aliasName, "");
}

TEST(ProjectScan, SquareAndAngleHeadersScanAlike) {
  Scanned square(Fixture("versions/square12.prj"));
  Scanned angle(Fixture("versions/angle13.prj"));
  ASSERT_NE(square.project, nullptr);
  ASSERT_NE(angle.project, nullptr);
  EXPECT_EQ(Dump(*square.project), Dump(*angle.project));
  const NetObject& shot = *ChoreographyList(*square.project)[0];
  // The camera inside a user container, the instance number read inside an inline block.
  EXPECT_EQ(DisplayNames(CameraList(shot)), (std::vector<std::string>{"Shortcut to Cam", "Bot3-WristCam"}));
  EXPECT_EQ(shot.Children()[1]->GetName(), "Bot3");
}

TEST(ProjectScan, ReferencePathsOfFilesBeforeVersion10_1AreConverted) {
  // Older paths passed over user containers and named objects of their own files by their path.
  Scanned legacy(Fixture("versions/legacy10.prj"));
  ASSERT_NE(legacy.project, nullptr);
  const std::vector<NetCamera*> cameras = CameraList(*ChoreographyList(*legacy.project)[0]);
  ASSERT_EQ(cameras.size(), 2u);
  EXPECT_EQ(cameras[0]->Target()->name, Fixture("studio/cameras/crane.cam"));
  EXPECT_EQ(cameras[1]->Target()->name, "Cam");

  // The same text in a current file counts the user container as a level and finds nothing.
  Scanned current(Fixture("versions/current13.prj"));
  ASSERT_NE(current.project, nullptr);
  EXPECT_TRUE(CameraList(*ChoreographyList(*current.project)[0]).empty());
}

TEST(ProjectScan, ConvertsOldPathsToTheCurrentForm) {
  ScratchFolder folder("old-paths");
  const std::string path = folder.Write("old.prj",
                                        "[Project]\nFileVersion=10\nName=P\n[Objects]\n[Model]\nName=Rig\n"
                                        "[Segment]\nName=Arm\n[/Segment]\n[/Model]\n[/Objects]\n"
                                        "[Choreographies]\n[Chor]\nName=C\n[UserContainer]\n[UserContainer]\n"
                                        "[Model]\nName=Placed\n[/Model]\n[/UserContainer]\n[/UserContainer]\n"
                                        "[/Chor]\n[/Choreographies]\n[/Project]\n");
  ScanEnvironment environment;
  ProjectScan scan(environment);
  // Keep the tree: convert against the nodes it holds.
  std::unique_ptr<NetProject> project = scan.LoadProjectTree(path);
  ASSERT_NE(project, nullptr);
  NetObject& chor = *ChoreographyList(*project)[0];
  NetObject& placed = *chor.FindChildByName("Placed");
  struct Case {
    const char* stored;
    const char* converted;
  };
  const Case cases[] = {
      {"..|..|..|Objects|Rig|Arm", "..|..|..|..|..|Objects|Rig|Arm"},    // two user containers passed over
      {"..|..|..|objects|rig", "..|..|..|..|..|Objects|Rig"},            // names as the tree spells them
      {"Objects|Rig", "Objects|Rig"},                                    // from the project
      {"..|..|..|Objects|Nobody|X", "..|..|..|..|..|Objects|Nobody|X"},  // unknown parts stay as they were
  };
  for (const Case& c : cases)
    EXPECT_EQ(scan.ConvertOldReferencePath(placed, c.stored), c.converted) << c.stored;
  // Climbing past the root leaves the path unconverted (and unresolvable).
  EXPECT_EQ(scan.ConvertOldReferencePath(placed, "..|..|..|..|X"), "..|..|..|..|X");
}

TEST(ProjectScan, OwnNamesAliasNamesAndInstanceNumbers) {
  ScratchFolder folder("own-names");
  const auto scan = [&](const std::string& version) {
    const std::string path = folder.Write(
        "names" + version + ".prj",
        "[Project]\nFileVersion=" + version +
            "\n[Objects]\n[Model]\nName=Robot\n[Segment]\n[/Segment]\n[/Model]\n[/"
            "Objects]\n[Choreographies]\n[Chor]\nName=C\n"
            "[Model]\nName=Hero\nTargetName=Robot\n[/Model]\n"                     // named
            "[Model]\nAliasName=Sidekick\nTargetName=Robot\n[/Model]\n"            // by its alias
            "[Model]\nName=Extra\nHasOwnName=FALSE\nTargetName=Robot\n[/Model]\n"  // told it is not
            "[Model]\nInstanceNumber=7\nTargetName=Robot\nName=\n[/Model]\n"       // numbered
            "[/Chor]\n[/Choreographies]\n[/Project]\n");
    auto scanned = std::make_unique<Scanned>(path);
    std::vector<std::string> names;
    for (const auto& child : ChoreographyList(*scanned->project)[0]->Children()) {
      names.push_back(child->GetName() + "/" + child->GetDisplayName());
    }
    return names;
  };
  EXPECT_EQ(scan("9"), (std::vector<std::string>{"Hero/Hero", "Sidekick/Sidekick", "Robot1/Shortcut to Robot",
                                                 "Robot7/Shortcut to Robot (7)"}));
  // Before version 9 a name read from the file was not the object's own.
  EXPECT_EQ(scan("8.5"),
            (std::vector<std::string>{"Robot1/Shortcut to Robot", "Sidekick/Sidekick",
                                      "Robot1/Shortcut to Robot", "Robot7/Shortcut to Robot (7)"}));
}

TEST(FindByPath, ResolvesRelativeAndProjectPaths) {
  NetProject project;
  project.name = "Film";
  auto& robot = project.Objects().AppendChild(std::make_unique<NetModel>());
  robot.name = "Robot";
  auto& group = robot.AppendChild(std::make_unique<NetUserContainer>());
  auto& arm = group.AppendChild(std::make_unique<NetSegment>());
  arm.name = "Arm";
  auto& shot = project.Choreographies().AppendChild(std::make_unique<NetChor>());
  shot.name = "Shot";

  struct Case {
    NetObject* start;
    const char* path;
    NetObject* found;
  };
  const Case cases[] = {
      // From a node two levels deep, two ".." then two names resolve from the grandparent.
      {&shot, "..|..|Objects|Robot", &robot},   {&shot, "..|..|objects|ROBOT", &robot},
      {&shot, "..|..|Objects|Robot|Arm", &arm},  // through the user container
      {&shot, "..", &project.Choreographies()}, {&shot, "..|..|..|Objects", nullptr},  // no parent left
      {&shot, "..|..|Objects|Nobody", nullptr}, {&shot, "", nullptr},
      {&project, "Film|Objects|Robot", &robot}, {&project, "Objects|Robot", &robot},
      {&project, "Film|Film|Objects", nullptr}, {&robot, "Arm", &arm},
  };
  for (const Case& c : cases) EXPECT_EQ(FindByPath(*c.start, c.path), c.found) << c.path;
}

TEST(NetObjectTypes, EveryClassMatchesTheKeywordAndStringTables) {
  ASSERT_EQ(NetObjectTypes().size(), 18u);
  for (const std::int32_t type : NetObjectTypes()) {
    const std::unique_ptr<NetObject> node = MakeNetObject(type);
    ASSERT_NE(node, nullptr) << type;
    EXPECT_EQ(node->GetType(), type);
    EXPECT_EQ(KeywordTable::Builtin().Id(node->GetKeyword()), type) << node->GetKeyword();
    EXPECT_TRUE(Strings().Has(node->GetTypeNameID())) << node->GetClassName();
    EXPECT_TRUE(std::string(node->GetClassName()).starts_with("Net"));
  }
  EXPECT_EQ(MakeNetObject(3), nullptr);
  EXPECT_EQ(Strings().Get(MakeNetObject(net_type::kChorContainer)->GetTypeNameID()),
            "Choreography Container");
}

TEST(NetObjectNames, NameRules) {
  NetModel target;
  target.name = "Camera1";
  NetProject project;
  NetObject& shortcut = project.AppendChild(std::make_unique<NetCamera>());
  shortcut.SetTarget(&target);
  EXPECT_EQ(shortcut.GetName(), "Camera11");
  EXPECT_EQ(shortcut.GetDisplayName(), "Shortcut to Camera1");
  shortcut.SetInstanceNumber(12);
  EXPECT_EQ(shortcut.GetName(), "Camera112");
  EXPECT_EQ(shortcut.GetDisplayName(), "Shortcut to Camera1 (12)");
  shortcut.name = "Close-up";
  shortcut.hasOwnName = true;
  EXPECT_EQ(shortcut.GetName(), "Close-up");
  EXPECT_EQ(shortcut.GetDisplayName(), "Close-up");
  shortcut.nameIsText = false;
  shortcut.name = "\"/films/shots/Close up.cho\"";
  EXPECT_EQ(shortcut.GetName(), "Close up");
}

TEST(NetObjectTargets, InstanceNumbersStayUniqueAmongSiblings) {
  ScanEnvironment environment;
  ProjectScan scan(environment);
  ScratchFolder folder("instances");
  const std::string path = folder.Write("p.prj",
                                        "<Project>\n<Objects>\n<Model>\nName=M\n<Segment>\n</Segment>\n"
                                        "</Model>\n</Objects>\n</Project>\n");
  std::unique_ptr<NetProject> project = scan.LoadProjectTree(path);
  ASSERT_NE(project, nullptr);
  NetObject& model = *project->Objects().Children()[0];
  NetObject& chor = project->Choreographies().AppendChild(std::make_unique<NetChor>());
  NetObject& otherChor = project->Choreographies().AppendChild(std::make_unique<NetChor>());
  const auto place = [&](NetObject& parent, int number) -> NetObject& {
    NetObject& placed = parent.AppendChild(std::make_unique<NetModel>());
    placed.SetInstanceNumber(number);
    placed.SetTargetPath(scan, "Objects|M");
    return placed;
  };
  NetObject& a = place(chor, 1);
  NetObject& b = place(chor, 1);
  NetObject& c = place(chor, 2);
  NetObject& d = place(chor, 5);
  EXPECT_EQ(a.InstanceNumber(), 1);
  EXPECT_EQ(b.InstanceNumber(), 2);
  EXPECT_EQ(c.InstanceNumber(), 3);
  EXPECT_EQ(d.InstanceNumber(), 5);
  // Another parent counts apart.
  EXPECT_EQ(place(otherChor, 1).InstanceNumber(), 1);
  // A number freed by a removed sibling is taken again; one changed by hand is free again.
  chor.RemoveChild(b);
  EXPECT_EQ(place(chor, 1).InstanceNumber(), 2);
  c.SetInstanceNumber(9);
  EXPECT_EQ(place(chor, 3).InstanceNumber(), 3);
  EXPECT_EQ(place(chor, 1).InstanceNumber(), 4);
  EXPECT_EQ(model.Referrers().size(), 7u);

  // Thousands of references to one target in one parent are numbered 1 upward.
  NetObject& crowd = project->Choreographies().AppendChild(std::make_unique<NetChor>());
  for (int i = 1; i <= 20000; ++i) ASSERT_EQ(place(crowd, 1).InstanceNumber(), i);

  // Destroying the target leaves every reference without one.
  project->Objects().RemoveChild(model);
  EXPECT_EQ(a.Target(), nullptr);
  EXPECT_EQ(crowd.Children().back()->Target(), nullptr);
}

TEST(ProjectScan, SkipBlockPassesOverTheBlockOfTheNodeThatAnswered) {
  ScratchFolder folder("skip");
  const std::string path = folder.Write(
      "skip.prj",
      "<Project>\n<Objects>\n<Camera>\nName=Cam\n</Camera>\n</Objects>\n<Choreographies>\n<Chor>\nName=S\n"
      // The missing target is named after a nested block: the model's block goes, not the segment's.
      "<Model>\n<Segment>\nName=Seg\n</Segment>\nTargetName=Nobody\n<Camera>\nTargetName=Cam\n</Camera>\n"
      "</Model>\n"
      // Named inside a user container: the user container's reading ends and the model's block goes.
      "<Model>\n<UserContainer>\n<Camera>\nTargetName=Cam\n</Camera>\nTargetName=Nobody\n"
      "<Camera>\nTargetName=Cam\n</Camera>\n</UserContainer>\n<Camera>\nTargetName=Cam\n</Camera>\n</Model>\n"
      // Named inside an inline block.
      "<Model>\n<InlineBlock10>\nTargetName=Nobody\n</InlineBlock10>\n<Camera>\nTargetName=Cam\n</Camera>\n"
      "</Model>\n"
      "<Camera>\nName=Kept\nTargetName=Cam\n</Camera>\n</Chor>\n</Choreographies>\n</Project>\n");
  Scanned scan(path);
  ASSERT_NE(scan.project, nullptr);
  const NetObject& chor = *ChoreographyList(*scan.project)[0];
  EXPECT_EQ(ChildNames(chor), (std::vector<std::string>{"Kept"}));
  EXPECT_EQ(scan.project->Objects().Children()[0]->Referrers().size(), 1u);
}

TEST(ProjectScan, MissingAndUnreadableFiles) {
  ScanEnvironment environment;
  EXPECT_EQ(LoadProjectTree(Fixture("studio/none.prj"), environment), nullptr);
  EXPECT_EQ(LoadProjectTree(Fixture("studio"), environment), nullptr);  // a folder

  RecordingPrompts prompts;
  ScratchFolder folder("binary");
  const std::string path =
      folder.Write("binary.prj", std::string("<Project>\n<Choreographies>\n<Chor>\nName=A\n\0</Chor>\n", 43));
  Scanned scan(path, &prompts);
  ASSERT_NE(scan.project, nullptr);
  EXPECT_TRUE(ChoreographyList(*scan.project).empty());
  EXPECT_EQ(prompts.messages, (std::vector<std::string>{kBinaryFileMessage}));
  EXPECT_EQ(prompts.kinds, (std::vector<int>{kRequestOk | kRequestErrorIcon}));
}

// --- Damaged and hostile files: the scan ends with what was read ---------------------------------

TEST(ProjectScanHostile, MissingEndHeaders) {
  ScratchFolder folder("unclosed");
  const std::string path = folder.Write(
      "unclosed.prj",
      "<Project>\n<Objects>\n<Camera>\nName=Cam\n</Camera>\n</Objects>\n<Choreographies>\n<Chor>\n"
      "Name=Open\n<Camera>\nTargetName=Cam\n<Mystery>\n<Model>\nName=Lost\n");
  Scanned scan(path);
  ASSERT_NE(scan.project, nullptr);
  const std::vector<NetObject*> chors = ChoreographyList(*scan.project);
  ASSERT_EQ(chors.size(), 1u);
  EXPECT_EQ(chors[0]->name, "Open");
  EXPECT_EQ(DisplayNames(CameraList(*chors[0])), (std::vector<std::string>{"Shortcut to Cam"}));
}

TEST(ProjectScanHostile, DeepNestingIsBounded) {
  ScratchFolder folder("deep");
  constexpr int kLevels = 100000;
  std::string text = "<Project>\n<Choreographies>\n<Chor>\nName=Deep\n";
  for (int i = 0; i < kLevels; ++i) text += "<Segment>\n";
  for (int i = 0; i < kLevels; ++i) text += "<Unknown>\n";
  text += "<Camera>\n";
  for (int i = 0; i < kLevels; ++i) text += "</Segment>\n";
  const std::string path = folder.Write("deep.prj", text + "</Chor>\n<Chor>\nName=After\n</Chor>\n");
  Scanned scan(path);
  ASSERT_NE(scan.project, nullptr);
  EXPECT_LE(Depth(*scan.project), static_cast<std::size_t>(ProjectScan::kMaxNestingDepth) + 2);
  ASSERT_GE(ChoreographyList(*scan.project).size(), 1u);
  EXPECT_EQ(ChoreographyList(*scan.project)[0]->name, "Deep");
}

TEST(ProjectScanHostile, FilesThatReferToEachOtherAreReadOnceAtATime) {
  ScratchFolder folder("cycle");
  folder.Write("a.prj",
               "<Project>\n<Objects>\nModelFile=m.mdl\n</Objects>\n<Choreographies>\nChoreographyFile=b.cho\n"
               "ChoreographyFile=b.cho\n</Choreographies>\n</Project>\n");
  folder.Write(
      "b.cho",
      "<ChorFileRoot>\n<Choreographies>\nChoreographyFile=a.prj\nChoreographyFile=b.cho\n<Chor>\nName=B\n"
      "</Chor>\n</Choreographies>\n</ChorFileRoot>\n");
  folder.Write("m.mdl",
               "<Objects>\nModelFile=m.mdl\nCameraFile=a.prj\n<Model>\n<Segment>\n</Segment>\n</Model>\n"
               "</Objects>\n");
  Scanned scan(folder.Path("a.prj"));
  ASSERT_NE(scan.project, nullptr);
  // b.cho is listed twice and read twice, but never inside itself; a.prj and m.mdl never inside
  // themselves either.
  EXPECT_EQ(scan.filesRead.size(), 4u);
  EXPECT_EQ(ChoreographyList(*scan.project).size(), 2u);
  EXPECT_EQ(scan.project->Objects().Children().size(), 1u);
}

TEST(ProjectScanHostile, ManyReadsOfOneFileAreBounded) {
  ScratchFolder folder("many-reads");
  folder.Write("c.cho",
               "<ChorFileRoot>\n<Choreographies>\n<Chor>\n</Chor>\n</Choreographies>\n</ChorFileRoot>\n");
  std::string text = "<Project>\n<Choreographies>\n";
  for (int i = 0; i < ProjectScan::kMaxFileReads + 100; ++i) text += "ChoreographyFile=c.cho\n";
  Scanned scan(folder.Write("p.prj", text));
  ASSERT_NE(scan.project, nullptr);
  EXPECT_EQ(scan.filesRead.size(), static_cast<std::size_t>(ProjectScan::kMaxFileReads));
}

TEST(ProjectScanHostile, HugeLines) {
  ScratchFolder folder("huge");
  const std::string huge(3 << 20, 'x');
  const std::string path = folder.Write(
      "huge.prj",
      "<Project>\n<Objects>\n<Camera>\nName=" + huge + "\nName=Cam\n</Camera>\n" + huge + "\n<" + huge +
          ">\nName=Inside\n</" + huge +
          ">\n</Objects>\n<Choreographies>\n<Chor>\nName=Shot\n<Camera>\nTargetName=" + huge +
          "\n</Camera>\n<Camera>\nTargetName=Cam\n</Camera>\n</Chor>\n</Choreographies>\n</Project>\n");
  Scanned scan(path);
  ASSERT_NE(scan.project, nullptr);
  // The over-long name is not taken and the next one is; the over-long plain line and the block of
  // an over-long keyword are passed over; an over-long target name finds nothing.
  const std::vector<NetObject*> chors = ChoreographyList(*scan.project);
  ASSERT_EQ(chors.size(), 1u);
  EXPECT_EQ(DisplayNames(CameraList(*chors[0])), (std::vector<std::string>{"Shortcut to Cam"}));
}

TEST(ProjectScanHostile, NodeCountIsBounded) {
  ScratchFolder folder("nodes");
  std::string text = "<Project>\n<Choreographies>\n<Chor>\n";
  text.reserve(ProjectScan::kMaxNodes * 16);
  for (std::size_t i = 0; i < ProjectScan::kMaxNodes + 1000; ++i) text += "<Bool>\n</Bool>\n";
  Scanned scan(folder.Write("nodes.prj", text));
  ASSERT_NE(scan.project, nullptr);
  EXPECT_LE(CountNodes(*scan.project), ProjectScan::kMaxNodes + 3);
  EXPECT_GE(CountNodes(*scan.project), ProjectScan::kMaxNodes - 3);
}

TEST(ProjectScanHostile, CameraCountIsBounded) {
  // Cameras carry settings records: their number is bounded apart from the other nodes.
  ScratchFolder folder("cameras");
  std::string text =
      "<Project>\n<Objects>\n<Camera>\nName=C\n</Camera>\n</Objects>\n<Choreographies>\n<Chor>\n";
  for (std::size_t i = 0; i < ProjectScan::kMaxCameras + 100; ++i)
    text += "<Camera>\nTargetName=C\n</Camera>\n";
  Scanned scan(folder.Write("cameras.prj", text + "<Bool>\n</Bool>\n"));
  ASSERT_NE(scan.project, nullptr);
  const NetObject& chor = *ChoreographyList(*scan.project)[0];
  EXPECT_EQ(CameraList(chor).size(), ProjectScan::kMaxCameras - 1);
  EXPECT_EQ(chor.Children().back()->GetType(), net_type::kBool);  // other nodes are still made
}

TEST(ProjectScanHostile, ReferenceToAnAncestorDoesNotLoop) {
  ScratchFolder folder("ancestor");
  const std::string path = folder.Write(
      "loop.prj",
      "<Project>\n<Choreographies>\n<Chor>\nName=Loop\n<Model>\nReferencePath=..\n</Model>\n<Model>\n"
      "ReferencePath=..|Loop1\n<Camera>\nTargetName=Nobody\n</Camera>\n<Camera>\n</Camera>\n</Model>\n</"
      "Chor>\n"
      "</Choreographies>\n</Project>\n");
  Scanned scan(path);
  ASSERT_NE(scan.project, nullptr);
  const NetObject& chor = *ChoreographyList(*scan.project)[0];
  // The first model refers to its own choreography, the second to the first model.
  ASSERT_EQ(chor.Children().size(), 2u);
  EXPECT_EQ(chor.Children()[0]->Target(), &chor);
  EXPECT_EQ(chor.Children()[1]->Target(), chor.Children()[0].get());
}

}  // namespace
}  // namespace tessary
