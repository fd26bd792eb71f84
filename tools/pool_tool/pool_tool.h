#pragma once
// tessary-pool: pools from the command line, for scripting a farm. Its commands make a pool, add
// a job to one, show one and export one's tables, through the core alone (no server, no Qt).
// A pool file is only ever replaced whole, and only when the command succeeded.

#include <ostream>
#include <span>
#include <string>

namespace tessary {

inline constexpr int kPoolToolOk = 0;
// A file could not be read or written, or is no pool.
inline constexpr int kPoolToolFileProblem = 1;
// The command line is wrong: unknown command or option, missing or unreadable value.
inline constexpr int kPoolToolUsage = 2;

// The text of --help.
std::string PoolToolUsage();

// Runs one command line, `args` without the program's name. Results go to `out`; messages,
// warnings and the core's questions (each answered with its preselected choice) go to `err`.
// Answers the exit status.
int RunPoolTool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace tessary
