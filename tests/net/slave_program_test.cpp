/*
 * Checks how a file on disk is classified as not a program, a plain program or a slave program.
 * The decision rests on an executable header at the start of the file and a marker text anywhere
 * in it, matched in any letter case. The two predicates built on the classification differ only
 * for files that are not programs.
 */
#include "net/slave_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tessary::test {
namespace {

class SlaveProgramTest : public ::testing::Test {
 protected:
  SlaveProgramTest() {
    // The process id in the folder name keeps concurrent test runs from sharing files.
    folder_ = std::filesystem::temp_directory_path() / ("tessary-slave-program-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  ~SlaveProgramTest() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(SlaveProgramTest, FilesAreToldApartByHeaderAndMarker) {
  // The marker across the boundary of the first megabyte read, and far into a large file.
  std::string straddling("\x7f" "ELF", 4);
  // The 13-byte marker starts at 1 MiB - 5, so 5 of its bytes fall before the boundary and 8 fall
  // after it.
  straddling.resize((1 << 20) - 5, '\0');
  straddling += "Dont Localize";
  std::string deep("MZ", 2);
  deep.resize(3 << 20, 'x');
  deep += "DONT LOCALIZE";

  const struct {
    const char* name;
    std::string bytes;
    SlaveProgramKind kind;
  } cases[] = {
      {"text.exe", "plain text, DONT LOCALIZE", SlaveProgramKind::NotAProgram},
      {"empty.exe", "", SlaveProgramKind::NotAProgram},
      {"elf-plain", std::string("\x7f" "ELF rest", 8), SlaveProgramKind::Program},
      {"pe-marked.exe", std::string("MZ\x90\0 dont localize", 19), SlaveProgramKind::SlaveProgram},
      {"macho-marked", std::string("\xcf\xfa\xed\xfe", 4) + "..DONT LOCALIZE..", SlaveProgramKind::SlaveProgram},
      {"straddling", straddling, SlaveProgramKind::SlaveProgram},
      {"deep.exe", deep, SlaveProgramKind::SlaveProgram},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifySlaveProgram(Write(c.name, c.bytes)), c.kind) << c.name;
  }
}

TEST_F(SlaveProgramTest, OnlyRegularFilesAreRead) {
  const std::string fifo = (folder_ / "pipe.exe").string();
  // A FIFO would block a reader until a writer appears. It is rejected along with a directory and
  // a missing path.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, folder_.string(), (folder_ / "missing.exe").string()}) {
    EXPECT_EQ(ClassifySlaveProgram(path), SlaveProgramKind::NotAProgram) << path;
  }
}

// The slave list lets a file that is no program pass; the option sheets want a slave program.
TEST_F(SlaveProgramTest, TheTwoChecksDifferOnlyOnFilesThatAreNoProgram) {
  const std::string text = Write("notes.exe", "just text");
  const std::string plain = Write("plain", std::string("\x7f" "ELF", 4));
  const std::string slave = Write("slave", std::string("\x7f" "ELF", 4) + " DONT LOCALIZE");
  // IsAcceptedSlaveProgram rejects only a plain program. IsSlaveProgram also needs the marker.
  EXPECT_TRUE(IsAcceptedSlaveProgram(text));
  EXPECT_FALSE(IsSlaveProgram(text));
  EXPECT_FALSE(IsAcceptedSlaveProgram(plain));
  EXPECT_FALSE(IsSlaveProgram(plain));
  EXPECT_TRUE(IsAcceptedSlaveProgram(slave));
  EXPECT_TRUE(IsSlaveProgram(slave));
}

}  // namespace
}  // namespace tessary::test
