/*
 * Turns the simulator's arguments into SimulatorOptions through QCommandLineParser. Parse errors,
 * help and version return at once with the text to print in result.text, and stray arguments fail.
 * Each number option is then checked against its range and written into the options as it is read;
 * the sum of the rates, --quiet against --verbose and the text options are checked next, keeping
 * the first error. Only when no error was found are the texts, report interval, seed and verbosity
 * copied in, so a failed result may still hold some numbers already read. The caller acts on
 * result.action.
 */
#include "tools/simulator_command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <limits>
#include <type_traits>

namespace tessary {

namespace {

// The upper limit of --slaves.
constexpr int kMaxSlaves = 60000;

// Reads a number option into `value` when it is given; otherwise leaves the default.
template <typename T>
bool ReadNumber(const QCommandLineParser& parser, const QString& name, T low, T high, T& value,
                QString& error) {
  // An option that is not given succeeds and keeps the default already in `value`.
  if (!parser.isSet(name)) return true;
  const QString text = parser.value(name).trimmed();
  bool ok = false;
  if constexpr (std::is_floating_point_v<T>) {
    const double number = text.toDouble(&ok);
    ok = ok && number >= low && number <= high;  // false for NaN
    if (ok) value = static_cast<T>(number);
  } else {
    // The text is parsed as a qlonglong and checked before the cast, so a value too large for T is
    // rejected rather than wrapped: --port 70000 is over 65528 and fails.
    const qlonglong number = text.toLongLong(&ok);
    ok = ok && number >= static_cast<qlonglong>(low) && number <= static_cast<qlonglong>(high);
    if (ok) value = static_cast<T>(number);
  }
  if (!ok)
    error = QStringLiteral("--%1 takes a number from %2 to %3, not \"%4\"")
                .arg(name)
                .arg(low)
                .arg(high)
                .arg(text);
  return ok;
}

bool ReadPlatforms(const QString& text, std::vector<int>& platforms, QString& error) {
  // The list replaces the default instead of adding to it. "mix" stands for PC,Mac; words match
  // case-insensitively and may have spaces, so "pc, Mac ,PC" gives {0, 1, 0}.
  platforms.clear();
  const QString mix =
      text.compare(QStringLiteral("mix"), Qt::CaseInsensitive) == 0 ? QStringLiteral("PC,Mac") : text;
  for (const QString& word : mix.split(QLatin1Char(','))) {
    const QString name = word.trimmed();
    if (name.compare(QStringLiteral("PC"), Qt::CaseInsensitive) == 0) {
      platforms.push_back(0);
    } else if (name.compare(QStringLiteral("Mac"), Qt::CaseInsensitive) == 0) {
      platforms.push_back(1);
    } else {
      // One unknown word fails the whole list; an empty value splits into one empty word and fails
      // too, so a list read here is never empty.
      error =
          QStringLiteral("--platform takes PC, Mac, mix or a list such as PC,PC,Mac, not \"%1\"").arg(text);
      return false;
    }
  }
  return true;
}

}  // namespace

SimulatorCommandLine ParseSimulatorCommandLine(const QStringList& arguments) {
  SimulatorCommandLine result;
  SimulatorOptions& options = result.options;
  // Given a value name the option takes a value; without one it is a flag, as for --quiet and
  // --verbose.
  const auto option = [](const char* name, const QString& description, const char* valueName = nullptr) {
    return valueName ? QCommandLineOption(QLatin1String(name), description, QLatin1String(valueName))
                     : QCommandLineOption(QLatin1String(name), description);
  };

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Simulates the messengers of N slave machines: each connects to the server, registers, and answers "
      "its requests the way a messenger and its render program would (frames take the render time, with "
      "progress reports, and may fail, crash or drop the connection at the rates given). It stops on "
      "SIGINT or SIGTERM, at the limit given, or when the server has closed every connection, and prints "
      "a summary. Exits with 1 when no slave could connect, 2 for a bad command line."));
  // The help and version options are kept to test below, ahead of any other check.
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  parser.addOptions({
      option("host", QStringLiteral("Server to connect to (default 127.0.0.1)."), "host"),
      option("port",
             QStringLiteral("First of the server's eight ports; slaves use them in turn (default 49200)."),
             "number"),
      option("slaves", QStringLiteral("Number of slave machines, one connection each (default 1)."), "count"),
      option("name-prefix", QStringLiteral("Slaves are named PREFIX-001, PREFIX-002, ... (default sim)."),
             "prefix"),
      option("memory", QStringLiteral("Memory each slave reports, in megabytes (default 16384)."), "MB"),
      option("slave-version", QStringLiteral("Slave software version each slave reports (default 16.0)."),
             "text"),
      option("platform",
             QStringLiteral("PC, Mac, mix (PC and Mac in turn) or a list such as PC,PC,Mac given in turn "
                            "(default PC)."),
             "list"),
      option("render-ms",
             QStringLiteral(
                 "Render time of a frame in milliseconds (default 1000). 0: a frame is complete as soon "
                 "as it is asked for."),
             "ms"),
      option("jitter-ms", QStringLiteral("Each frame takes up to this much more or less (default 0)."), "ms"),
      option("progress", QStringLiteral("Progress reports during each frame (default 4)."), "count"),
      option("error-rate", QStringLiteral("Share of frames that end in an error report (0 to 1, default 0)."),
             "rate"),
      option("error-code", QStringLiteral("Code of those error reports (default 305, the frame failed)."),
             "code"),
      option("crash-rate",
             QStringLiteral("Share of frames in which the render program crashes (error code 326; 0 to 1, "
                            "default 0)."),
             "rate"),
      option("drop-rate",
             QStringLiteral("Share of frames during which the connection is dropped (0 to 1, default 0)."),
             "rate"),
      option(
          "reconnect-ms",
          QStringLiteral("A slave that dropped its connection connects again after this (default 0: never)."),
          "ms"),
      option("report-interval",
             QStringLiteral("Seconds between later machine reports of each slave (default 0: none)."),
             "seconds"),
      option("seed", QStringLiteral("Seed of the random choices; the same seed repeats a run (default 1)."),
             "number"),
      option("frames", QStringLiteral("Stop after this many frames rendered in all (default 0: no limit)."),
             "count"),
      option("seconds", QStringLiteral("Stop after this many seconds (default 0: no limit)."), "seconds"),
      option("quiet", QStringLiteral("Print the summary only.")),
      option("verbose", QStringLiteral("Print every message sent and received.")),
  });

  // Fails on an unknown option or one missing its value, with the parser's own message.
  if (!parser.parse(arguments)) {
    result.action = SimulatorCommandLine::Action::Fail;
    result.text = parser.errorText();
    return result;
  }
  if (parser.isSet(help)) {
    result.action = SimulatorCommandLine::Action::ShowHelp;
    result.text = parser.helpText();
    return result;
  }
  if (parser.isSet(version)) {
    result.action = SimulatorCommandLine::Action::ShowVersion;
    result.text =
        QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion();
    return result;
  }
  // The simulator takes no positional arguments; only the first stray one is named.
  if (!parser.positionalArguments().isEmpty()) {
    result.action = SimulatorCommandLine::Action::Fail;
    result.text = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
    return result;
  }

  // An alias of result.text, so the message from whichever check fails lands in the result.
  QString& error = result.text;
  double reportSeconds = 0;
  // The seed is read into this local and stored only once every check has passed.
  qulonglong seed = options.seed;
  // The && chain stops at the first failing read, leaving its message in error. The port's top is
  // 65535 - 7 so that all eight ports, firstPort to firstPort + 7, exist. The seed's top is the
  // qlonglong maximum because ReadNumber parses through toLongLong.
  const bool ok =
      ReadNumber(parser, QStringLiteral("port"), 1, 65535 - 7, options.firstPort, error) &&
      ReadNumber(parser, QStringLiteral("slaves"), 1, kMaxSlaves, options.slaves, error) &&
      ReadNumber<std::uint32_t>(parser, QStringLiteral("memory"), 0,
                                std::numeric_limits<std::uint32_t>::max(), options.memoryMB, error) &&
      ReadNumber(parser, QStringLiteral("render-ms"), 0, 24 * 3600 * 1000, options.renderMs, error) &&
      ReadNumber(parser, QStringLiteral("jitter-ms"), 0, 24 * 3600 * 1000, options.jitterMs, error) &&
      ReadNumber(parser, QStringLiteral("progress"), 0, 1000, options.progressReports, error) &&
      ReadNumber(parser, QStringLiteral("error-rate"), 0.0, 1.0, options.errorRate, error) &&
      ReadNumber(parser, QStringLiteral("error-code"), std::numeric_limits<int>::min(),
                 std::numeric_limits<int>::max(), options.errorCode, error) &&
      ReadNumber(parser, QStringLiteral("crash-rate"), 0.0, 1.0, options.crashRate, error) &&
      ReadNumber(parser, QStringLiteral("drop-rate"), 0.0, 1.0, options.dropRate, error) &&
      ReadNumber(parser, QStringLiteral("reconnect-ms"), 0, 3600 * 1000, options.reconnectMs, error) &&
      ReadNumber(parser, QStringLiteral("report-interval"), 0.0, 86400.0, reportSeconds, error) &&
      ReadNumber<qulonglong>(parser, QStringLiteral("seed"), 0, std::numeric_limits<qlonglong>::max(), seed,
                             error) &&
      ReadNumber<std::int64_t>(parser, QStringLiteral("frames"), 0, std::numeric_limits<std::int32_t>::max(),
                               options.stopAfterFrames, error) &&
      ReadNumber(parser, QStringLiteral("seconds"), 0.0, 1e7, options.stopAfterSeconds, error) &&
      (!parser.isSet(QStringLiteral("platform")) ||
       ReadPlatforms(parser.value(QStringLiteral("platform")), options.platforms, error));
  // StartFrame stacks the three rates as bands of one roll, so they may cover at most the whole
  // range: 0.5, 0.4 and 0.2 add up to 1.1 and fail.
  if (ok && options.errorRate + options.crashRate + options.dropRate > 1.0) {
    error = QStringLiteral("--error-rate, --crash-rate and --drop-rate add up to more than 1");
  }
  // Each later check runs only when no error was found before it, so the first error is the one
  // reported.
  if (ok && error.isEmpty() && parser.isSet(QStringLiteral("quiet")) &&
      parser.isSet(QStringLiteral("verbose"))) {
    error = QStringLiteral("--quiet and --verbose exclude each other");
  }
  // The value is read for each name, but only an option that was given is checked; line breaks are
  // rejected along with blank text.
  for (const char* name : {"host", "name-prefix", "slave-version"}) {
    const QString value = parser.value(QLatin1String(name));
    if (ok && error.isEmpty() && parser.isSet(QLatin1String(name)) &&
        (value.trimmed().isEmpty() || value.contains(QLatin1Char('\n')) ||
         value.contains(QLatin1Char('\r')))) {
      error = QStringLiteral("--%1 takes a text of one line that is not empty").arg(QLatin1String(name));
    }
  }
  if (!error.isEmpty()) {
    result.action = SimulatorCommandLine::Action::Fail;
    return result;
  }
  // Texts are copied only now, after every check, so a failing command line leaves them at their
  // defaults.
  if (parser.isSet(QStringLiteral("host"))) options.host = parser.value(QStringLiteral("host"));
  if (parser.isSet(QStringLiteral("name-prefix")))
    options.namePrefix = parser.value(QStringLiteral("name-prefix"));
  if (parser.isSet(QStringLiteral("slave-version")))
    options.version = parser.value(QStringLiteral("slave-version"));
  // Seconds become whole milliseconds, truncated: 2.5 gives 2500 and 0.0004 gives 0.
  options.reportIntervalMs = static_cast<int>(reportSeconds * 1000);
  options.seed = seed;
  // With neither flag the default verbosity stays; both together were rejected above.
  if (parser.isSet(QStringLiteral("quiet"))) options.verbosity = SimulatorVerbosity::Quiet;
  if (parser.isSet(QStringLiteral("verbose"))) options.verbosity = SimulatorVerbosity::Verbose;
  return result;
}

}  // namespace tessary
