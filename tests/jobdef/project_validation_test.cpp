#include "jobdef/project_validation.h"

#include <gtest/gtest.h>

#include <map>

#include "test_support.h"

namespace tessary {
namespace {

using testing::Fixture;
using testing::ScratchFolder;

TEST(ProjectValidation, ListsEveryMissingFileWithTheFileThatUsesIt) {
  ProjectValidator validator;
  std::vector<std::string> shown;
  validator.onFile = [&](const std::string& path) { shown.push_back(path); };
  EXPECT_FALSE(validator.Validate(Fixture("validate/main.prj")));

  const std::string main = Fixture("validate/main.prj");
  const std::string wheel = Fixture("validate/parts/wheel.mdl");
  const std::string lamp = Fixture("validate/objects/lamp.obj");
  const std::string scene = Fixture("validate/scene.cho");
  EXPECT_EQ(validator.missingFiles,
            (std::vector<MissingFile>{
                {wheel, Fixture("validate/images/rim.tga")},
                {main, Fixture("validate/parts/missing.mdl")},
                {main, Fixture("validate/sounds/missing.wav")},
                {main, Fixture("validate/images/Decal.tga")},  // there, but not in this letter case
                {lamp, Fixture("validate/images/lamp-missing.png")},
                {scene, Fixture("validate/textures/missing.png")},
            }));
  // The choreography file refers back to the project and the model file to the project: each
  // file is read once. "parts/Wheel.mdl" is the same file as far as validation goes.
  EXPECT_EQ(validator.visitedFiles, (std::vector<std::string>{main, wheel, lamp, scene}));
  // The file shown goes back to the project after each referenced file.
  EXPECT_EQ(shown, (std::vector<std::string>{main, wheel, main, lamp, main, scene, main}));
}

TEST(ProjectValidation, EachFileOnceFromEitherEnd) {
  ProjectValidator validator;
  EXPECT_FALSE(validator.Validate(Fixture("validate/scene.cho")));
  EXPECT_EQ(validator.visitedFiles.size(), 4u);
  std::map<std::string, int> visits;
  for (const std::string& file : validator.visitedFiles) ++visits[file];
  for (const auto& [file, count] : visits) EXPECT_EQ(count, 1) << file;
  // Validated as the job's own file, the choreography file is read to its end.
  ASSERT_EQ(validator.missingFiles.size(), 7u);
  EXPECT_EQ(validator.missingFiles.back(),
            (MissingFile{Fixture("validate/scene.cho"), Fixture("validate/textures/after15.png")}));
  // Validating again starts afresh.
  EXPECT_FALSE(validator.Validate(Fixture("validate/scene.cho")));
  EXPECT_EQ(validator.visitedFiles.size(), 4u);
  EXPECT_EQ(validator.missingFiles.size(), 7u);
}

TEST(ProjectValidation, CompleteProjectAndUnreadableProject) {
  ScratchFolder folder("validate-ok");
  folder.Write("tex/wood.png", "x");
  folder.Write("m.mdl", "<Objects>\nExternalFile1510=tex/wood.png\n</Objects>\n");
  const std::string project = folder.Write("ok.prj",
                                           "<Project>\n<Objects>\nModelFile=m.mdl\n<FileObject63>\n"
                                           "Name=tex/wood.png\n</FileObject63>\n</Objects>\n</Project>\n");
  ProjectValidator validator;
  EXPECT_TRUE(validator.Validate(project));
  EXPECT_TRUE(validator.missingFiles.empty());

  // A block for an object of its own file that names no file fails without a record.
  const std::string unnamed = folder.Write("unnamed.prj", "<FileObject64>\n</FileObject64>\n");
  EXPECT_FALSE(validator.Validate(unnamed));
  EXPECT_TRUE(validator.missingFiles.empty());

  EXPECT_FALSE(validator.Validate(folder.Path("absent.prj")));
  EXPECT_EQ(validator.missingFiles, (std::vector<MissingFile>{{"", folder.Path("absent.prj")}}));
}

TEST(ProjectValidation, LongChainsAndSelfReferencesEnd) {
  ScratchFolder folder("validate-chain");
  constexpr int kFiles = 200;
  for (int i = 0; i < kFiles; ++i) {
    folder.Write("f" + std::to_string(i) + ".mdl", "ModelFile=f" + std::to_string(i + 1) +
                                                       ".mdl\nModelFile=f" + std::to_string(i) +
                                                       ".mdl\nModelFile=f0.mdl\n");
  }
  ProjectValidator validator;
  validator.Validate(folder.Path("f0.mdl"));
  EXPECT_EQ(validator.visitedFiles.size(), static_cast<std::size_t>(ProjectValidator::kMaxFileDepth));
}

}  // namespace
}  // namespace tessary
