#pragma once
// What a file chosen as a slave program is. A program is an executable file (ELF, PE or Mach-O);
// a slave program is one that carries the marker text "DONT LOCALIZE" (any letter case), as the
// render slave does. Only regular files are read, in pieces, so a FIFO, a device or a huge file
// never holds the server up.

#include <string>

namespace tessary {

enum class SlaveProgramKind {
  NotAProgram,   // no regular file, unreadable, or not an executable
  Program,       // an executable without the marker
  SlaveProgram,  // an executable with the marker
};

SlaveProgramKind ClassifySlaveProgram(const std::string& path);

// "Change slave exe..." on the slave list: only a program without the marker is refused; a file
// that is no program at all has nothing to look into and passes.
inline bool IsAcceptedSlaveProgram(const std::string& path) {
  return ClassifySlaveProgram(path) != SlaveProgramKind::Program;
}

// The option sheets' slave program: it must be a slave program.
inline bool IsSlaveProgram(const std::string& path) {
  return ClassifySlaveProgram(path) == SlaveProgramKind::SlaveProgram;
}

}  // namespace tessary
