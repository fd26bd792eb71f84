// tessary-messenger-sim: a simulated farm for a Tessary server. It opens one connection per
// simulated slave machine and answers the server the way the machine's messenger would.

#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include "tools/messenger_simulator.h"
#include "tools/simulator_command_line.h"

namespace {

// Written only by OnStopSignal and read and cleared only by the signalCheck timer; a volatile
// sig_atomic_t is the kind of variable a signal handler may write.
volatile std::sig_atomic_t pendingSignal = 0;

// Keeps only the latest signal number, so two signals that arrive between two checks count as one.
void OnStopSignal(int signalNumber) { pendingSignal = signalNumber; }

void PrintLine(std::FILE* stream, const QString& line) {
  // Flushing after every line makes each status line appear at once, even when the stream goes to
  // a pipe or a file.
  std::fprintf(stream, "%s\n", qPrintable(line));
  std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("tessary-messenger-sim"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TESSARY_VERSION));

  const tessary::SimulatorCommandLine commandLine = tessary::ParseSimulatorCommandLine(app.arguments());
  switch (commandLine.action) {
    case tessary::SimulatorCommandLine::Action::ShowHelp:
    case tessary::SimulatorCommandLine::Action::ShowVersion:
      std::fputs(qPrintable(commandLine.text), stdout);
      // Adds the final newline only when the text lacks one, so the output always ends a line.
      if (!commandLine.text.endsWith(QLatin1Char('\n'))) std::fputs("\n", stdout);
      return 0;
    case tessary::SimulatorCommandLine::Action::Fail:
      std::fprintf(stderr, "tessary-messenger-sim: %s\nTry tessary-messenger-sim --help.\n",
                   qPrintable(commandLine.text));
      // Exit status 2 means bad arguments; the message is followed by a pointer to --help.
      return 2;
    case tessary::SimulatorCommandLine::Action::Run:
      break;
  }
  const tessary::SimulatorOptions& options = commandLine.options;
  // Quiet suppresses the startup line, the status lines and the signal note; the summary on stdout
  // is still printed.
  const bool normal = options.verbosity != tessary::SimulatorVerbosity::Quiet;
  // Asks for one descriptor per slave plus a margin of 64 for the process's other open files; a
  // failure is only a warning and the run goes on.
  if (!tessary::RaiseOpenFileLimit(static_cast<std::size_t>(options.slaves) + 64)) {
    PrintLine(stderr, QStringLiteral(
                          "too few open files allowed for %1 slaves; some will not connect (see ulimit -n)")
                          .arg(options.slaves));
  }

  tessary::MessengerSimulator simulator(options);
  simulator.SetLogger([](const QString& line) { PrintLine(stderr, line); });
  // Once every connection has ended, the event loop stops and main goes on to the summary.
  QObject::connect(&simulator, &tessary::MessengerSimulator::finished, &app, &QCoreApplication::quit);

  // The handler only notes the signal; the loop acts on it. A second signal quits without waiting.
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  int signalsSeen = 0;
  QTimer signalCheck;
  signalCheck.callOnTimeout([&] {
    if (pendingSignal == 0) return;
    const int signalNumber = pendingSignal;
    pendingSignal = 0;
    // On the second signal the loop exits at once, without waiting for the connections to close,
    // and main still prints the summary.
    if (++signalsSeen > 1) {
      QCoreApplication::exit(1);
      return;
    }
    if (normal) PrintLine(stderr, QStringLiteral("signal %1: closing the connections").arg(signalNumber));
    simulator.Stop();
  });
  // Polls every 100 ms, so a signal is acted on within about a tenth of a second.
  signalCheck.start(100);

  QTimer statusLine;
  statusLine.callOnTimeout([&] {
    const tessary::SimulatorStats& stats = simulator.Stats();
    PrintLine(stderr,
              QStringLiteral("%1 s: %2 connected, %3 frames rendered, %4 errors, %5 crashes, %6 drops")
                  .arg(simulator.ElapsedSeconds(), 0, 'f', 0)
                  .arg(simulator.ConnectedCount())
                  .arg(stats.framesRendered)
                  .arg(stats.errors)
                  .arg(stats.crashes)
                  .arg(stats.drops));
  });
  if (normal) {
    // Prints a status line every 10 seconds, in normal and verbose mode only.
    statusLine.start(10000);
    // Each slave uses the server's eight ports in turn, so the last port is firstPort + 7, for
    // example 49200 to 49207.
    PrintLine(stderr, QStringLiteral("%1 slaves connecting to %2, ports %3 to %4")
                          .arg(options.slaves)
                          .arg(options.host)
                          .arg(options.firstPort)
                          .arg(options.firstPort + 7));
  }

  simulator.Start();
  // With zero slaves, Start emits finished before the loop runs, so that quit would be lost and
  // exec would never return; the IsFinished check avoids this.
  if (!simulator.IsFinished()) app.exec();
  for (const QString& line : simulator.Summary()) PrintLine(stdout, line);
  // Exits with 0 when at least one connection was made, counting reconnections, and with 1
  // otherwise.
  return simulator.Stats().connections > 0 ? 0 : 1;
}
