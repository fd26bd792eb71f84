// The simulator's command line: what each option sets and what is refused.

#include "tools/simulator_command_line.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

// A program name is put in front, as in a real argument list, so each test passes only the
// options.
SimulatorCommandLine Parse(QStringList arguments) {
  arguments.prepend(QStringLiteral("tessary-messenger-sim"));
  return ParseSimulatorCommandLine(arguments);
}

TEST(SimulatorCommandLineTest, DefaultsConnectOneSlaveToTheLocalServer) {
  const SimulatorCommandLine line = Parse({});
  // On failure, the parser's text is printed to show why.
  ASSERT_EQ(line.action, SimulatorCommandLine::Action::Run) << line.text.toStdString();
  EXPECT_EQ(line.options.host, "127.0.0.1");
  // By default the first of the eight ports is 49200.
  EXPECT_EQ(line.options.firstPort, 49200);
  EXPECT_EQ(line.options.slaves, 1);
  // By default every slave is PC, platform 0.
  EXPECT_EQ(line.options.platforms, std::vector<int>{0});
  EXPECT_EQ(line.options.stopAfterFrames, 0);
  EXPECT_EQ(line.options.verbosity, SimulatorVerbosity::Normal);
}

TEST(SimulatorCommandLineTest, EveryOptionReachesTheSimulator) {
  const SimulatorCommandLine line = Parse({"--host",
                                           "render-server",
                                           "--port",
                                           "50000",
                                           "--slaves",
                                           "2000",
                                           "--name-prefix",
                                           "node",
                                           "--memory",
                                           "32768",
                                           "--slave-version",
                                           "16.1a",
                                           "--platform",
                                           "pc,PC,mac",
                                           "--render-ms",
                                           "0",
                                           "--jitter-ms",
                                           "20",
                                           "--progress",
                                           "10",
                                           "--error-rate",
                                           "0.1",
                                           "--error-code",
                                           "325",
                                           "--crash-rate",
                                           "0.05",
                                           "--drop-rate",
                                           "0.01",
                                           "--reconnect-ms",
                                           "500",
                                           "--report-interval",
                                           "2.5",
                                           "--seed",
                                           "42",
                                           "--frames",
                                           "10000",
                                           "--seconds",
                                           "30",
                                           "--verbose"});
  ASSERT_EQ(line.action, SimulatorCommandLine::Action::Run) << line.text.toStdString();
  const SimulatorOptions& o = line.options;
  EXPECT_EQ(o.host, "render-server");
  EXPECT_EQ(o.firstPort, 50000);
  EXPECT_EQ(o.slaves, 2000);
  EXPECT_EQ(o.namePrefix, "node");
  EXPECT_EQ(o.memoryMB, 32768u);
  EXPECT_EQ(o.version, "16.1a");
  // Both pc and PC give 0, so names are matched without regard to case, and repeated entries are
  // kept.
  EXPECT_EQ(o.platforms, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(o.renderMs, 0);
  EXPECT_EQ(o.jitterMs, 20);
  EXPECT_EQ(o.progressReports, 10);
  EXPECT_DOUBLE_EQ(o.errorRate, 0.1);
  EXPECT_EQ(o.errorCode, 325);
  EXPECT_DOUBLE_EQ(o.crashRate, 0.05);
  EXPECT_DOUBLE_EQ(o.dropRate, 0.01);
  EXPECT_EQ(o.reconnectMs, 500);
  // --report-interval takes seconds, so 2.5 becomes 2500 ms.
  EXPECT_EQ(o.reportIntervalMs, 2500);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.stopAfterFrames, 10000);
  // --seconds sets stopAfterSeconds and --frames sets stopAfterFrames.
  EXPECT_DOUBLE_EQ(o.stopAfterSeconds, 30);
  EXPECT_EQ(o.verbosity, SimulatorVerbosity::Verbose);

  // mix gives PC and Mac in turn.
  EXPECT_EQ(Parse({"--platform", "mix"}).options.platforms, (std::vector<int>{0, 1}));
  EXPECT_EQ(Parse({"--quiet"}).options.verbosity, SimulatorVerbosity::Quiet);
  EXPECT_EQ(Parse({"--help"}).action, SimulatorCommandLine::Action::ShowHelp);
  // The help text lists the options, --drop-rate among them.
  EXPECT_TRUE(Parse({"--help"}).text.contains("--drop-rate"));
}

TEST(SimulatorCommandLineTest, BadValuesAreRefusedWithTheOptionNamed) {
  // Each case must fail, and the text must name the option at fault, or for the rates the rule
  // broken, since 0.6 + 0.6 passes each rate's own check but adds up to 1.2.
  const struct {
    QStringList arguments;
    const char* named;
  } cases[] = {
      {{"--slaves", "0"}, "--slaves"},
      {{"--slaves", "many"}, "--slaves"},
      {{"--port", "65530"}, "--port"},  // the eighth port would be past 65535
      {{"--port", "0"}, "--port"},
      {{"--memory", "-1"}, "--memory"},
      {{"--error-rate", "1.5"}, "--error-rate"},
      {{"--crash-rate", "nan"}, "--crash-rate"},
      {{"--render-ms", "-5"}, "--render-ms"},
      {{"--error-rate", "0.6", "--drop-rate", "0.6"}, "add up to more than 1"},
      {{"--platform", "Amiga"}, "--platform"},
      {{"--platform", "PC,"}, "--platform"},
      {{"--name-prefix", ""}, "--name-prefix"},
      {{"--quiet", "--verbose"}, "--quiet"},
      {{"--frobnicate"}, "frobnicate"},
      {{"--slaves"}, "slaves"},
      {{"stray"}, "stray"},
  };
  // The refusals cover out-of-range numbers, non-numbers, nan, an empty platform entry after a
  // comma, an empty prefix, --quiet together with --verbose, an unknown option, an option missing
  // its value and a stray word.
  for (const auto& c : cases) {
    const SimulatorCommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, SimulatorCommandLine::Action::Fail) << c.arguments.join(' ').toStdString();
    // A substring check, so the wording around the name may change freely.
    EXPECT_TRUE(line.text.contains(QLatin1String(c.named))) << line.text.toStdString();
  }
}

}  // namespace
}  // namespace tessary
