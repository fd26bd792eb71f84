#include "records/options_sheet.h"

#include "support/string_table.h"

namespace tessary {

namespace {

constexpr std::int32_t kInvalidPortMessage = 188;

}  // namespace

OptionsSheetChanges CompareOptions(const Options& inForce, const Options& edited) {
  OptionsSheetChanges changes;
  changes.portChanged = edited.portNumber != inForce.portNumber;
  changes.statusPeriodChanged = edited.statusUpdateTime != inForce.statusUpdateTime;
  return changes;
}

void RunOptionsSheet(Options& options, Registry& registry, Prompts& prompts, OptionsSheetHost& host) {
  // The period the pools' timers run with. It is compared once the sheet is done for good, so an
  // OK whose port failed still restarts the ticks when it changed the period.
  const int tickingPeriod = options.statusUpdateTime;
  for (;;) {
    Options edited = options;
    if (!host.ShowSheet(edited)) break;
    for (PlatformPoolOptions& platform : edited.defaultPoolOptions) platform.ClearEmptyOverrides();
    const OptionsSheetChanges changes = CompareOptions(options, edited);
    const int newPort = edited.portNumber;
    // SetPort gets the port while the options still hold the one in force (it does nothing for
    // the port in use).
    edited.portNumber = options.portNumber;
    options = edited;
    if (!changes.portChanged) break;
    const bool listening = host.SetPort(newPort);
    // The new port is in force from now on, usable or not: the old port's sockets are closed,
    // and a sheet shown again starts from the new port.
    options.portNumber = newPort;
    if (listening) break;
    prompts.MessageRequest(Strings().Get(kInvalidPortMessage), kRequestOk | kRequestErrorIcon, kAnswerYes);
  }
  if (options.statusUpdateTime != tickingPeriod) host.RestartPoolTicks(options.statusUpdateTime);
  options.Save(registry);
}

}  // namespace tessary
