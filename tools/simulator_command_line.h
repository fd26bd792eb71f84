#pragma once
// The command line of tessary-messenger-sim.

#include <QString>
#include <QStringList>

#include "tools/messenger_simulator.h"

namespace tessary {

struct SimulatorCommandLine {
  enum class Action { Run, ShowHelp, ShowVersion, Fail };
  Action action = Action::Run;
  SimulatorOptions options;
  QString text;  // the help, the version or what is wrong
};

// Reads `arguments` (the program's name first). Never exits and never prints.
SimulatorCommandLine ParseSimulatorCommandLine(const QStringList& arguments);

}  // namespace tessary
