#pragma once
// The options sheet's OK as the server carries it out: a new port goes to the listening sockets
// (the sheet comes back, with message 188, when they cannot be made on it), a new "Status Update
// Time" restarts every open pool's status tick, and the options are saved whichever way the
// sheet closed.

#include "records/options.h"
#include "support/prompts.h"
#include "support/registry.h"

namespace tessary {

// What an OK of the sheet brings about besides storing the options.
struct OptionsSheetChanges {
  bool portChanged = false;          // the listening sockets move to the new port
  bool statusPeriodChanged = false;  // every open pool's tick restarts with the new period

  bool operator==(const OptionsSheetChanges&) const = default;
};
OptionsSheetChanges CompareOptions(const Options& inForce, const Options& edited);

// What the sheet needs from the program.
class OptionsSheetHost {
 public:
  virtual ~OptionsSheetHost() = default;
  // Shows the sheet on `edited`, a copy of the options in force; true when it closed with OK.
  virtual bool ShowSheet(Options& edited) = 0;
  // The slave list's SetPort: stores `port` as "Port Number" and re-creates the eight listening
  // sockets from it, closing those of the port in use. False when they cannot be made.
  virtual bool SetPort(int port) = 0;
  // Kills the status timer of every open pool and sets it again to `seconds`.
  virtual void RestartPoolTicks(int seconds) = 0;
};

// The Options command. Each OK takes the pages' values into `options` (an override without a
// path is turned off). A new port goes to SetPort and is the port in force afterwards; when the
// sockets cannot be made on it, message 188 is shown and the sheet again, starting from that
// port. Once the sheet is done, the pools' ticks restart when the period differs from the one
// they ran with, and the options are saved (after Cancel too).
void RunOptionsSheet(Options& options, Registry& registry, Prompts& prompts, OptionsSheetHost& host);

}  // namespace tessary
