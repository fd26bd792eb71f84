// tessary-screenshots: runs the server's window with a sample pool and a simulated farm, moves the
// slaves into the pool the way a drop does, saves pictures of the window as the frames render,
// then of each page of the new-job wizard on a sample project and of the options sheet.
// For reviewing the window; scripts/screenshots.sh runs it on a virtual display.
//
//   tessary-screenshots OUTPUT_FOLDER [PORT]

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <sstream>
#include <utility>
#include <vector>

#include "app/headless_prompts.h"
#include "app/server.h"
#include "farm/pool_doc.h"
#include "jobdef/output_settings.h"
#include "jobdef/render_settings.h"
#include "jobdef/render_settings_preset.h"
#include "support/custom_range.h"
#include "support/registry.h"
#include "tools/messenger_simulator.h"
#include "ui/job_view.h"
#include "ui/job_wizard.h"
#include "ui/job_wizard_pages.h"
#include "ui/main_window.h"
#include "ui/options_sheet_dialog.h"
#include "ui/slave_drag.h"

using namespace tessary;

namespace {

void AddSampleJob(CPoolDoc& pool, const char* name, const char* project, int lastFrame) {
  auto job = pool.MakeJob();
  job->SetName(name);
  job->SetProjectPath(project);
  CustomRange range;
  range.Append(1, lastFrame);
  job->OutputSettings().SetRangeType(FrameRangeType::CustomRange);
  job->OutputSettings().SetCustomRangeValue(range);
  pool.AddNewJob(std::move(job));
}

// Nobody to ask, but a file chooser picks `openPath`.
class ChoosingPrompts final : public UnattendedPrompts {
 public:
  explicit ChoosingPrompts(std::string openPath) : openPath_(std::move(openPath)) {}
  std::optional<std::string> OpenRequest(const FileRequest&) override { return openPath_; }

 private:
  std::string openPath_;
};


// A project whose scene needs a model file that is not there, so that validation lists it.
std::string WriteSampleProject(const QString& folder) {
  const QString path = QDir(folder).filePath(QStringLiteral("hero.prj"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write("<Project>\nFileVersion=16\n<Objects>\nModelFile=models/hero_rig.mdl\n<Camera>\nName=Main Cam\n"
             "</Camera>\n</Objects>\n<Choreographies>\n<Chor>\nName=Hero Walk\n<Camera>\nTargetName=Main Cam\n"
             "</Camera>\n</Chor>\n</Choreographies>\n</Project>\n");
  return path.toStdString();
}

void WaitWhileReading(CJobWizardSheet& sheet) {
  while (sheet.InputPage().IsBusy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QCoreApplication::processEvents();
}

// Runs the steps one after the other, each `delayMs` after the one before.
struct Timeline {
  std::vector<std::pair<int, std::function<void()>>> steps;
  void Then(int delayMs, std::function<void()> step) { steps.emplace_back(delayMs, std::move(step)); }
  void Run(std::size_t next = 0) {
    if (next >= steps.size()) return;
    QTimer::singleShot(steps[next].first, [this, next] {
      steps[next].second();
      Run(next + 1);
    });
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: tessary-screenshots OUTPUT_FOLDER [PORT]\n");
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  const int port = argc > 2 ? std::atoi(argv[2]) : 27300;
  QDir().mkpath(output);

  QTemporaryDir dataFolder;
  std::ostringstream log;
  HeadlessPrompts prompts(log);
  MemoryRegistry registry;
  registry.SetRegistryValue("Global", "Launch Throttle", 0);
  registry.SetRegistryValue("Global", "Status Update Time", 1);
  Server server(registry, prompts, dataFolder.path(), dataFolder.filePath(QStringLiteral("tmp")));
  if (!server.Start(port)) {
    std::fprintf(stderr, "cannot listen on ports %d to %d\n", port, port + 7);
    return 1;
  }
  CPoolDoc& pool = server.Pools().New();
  AddSampleJob(pool, "Hero Shot", "/farm/hero/hero.prj", 120);
  AddSampleJob(pool, "Crowd Walk", "/farm/crowd/crowd.prj", 48);
  AddSampleJob(pool, "Turntable", "/farm/props/turntable.prj", 72);

  CMainFrame window(server, registry, prompts);
  window.resize(1400, 900);
  window.show();
  window.ShowPools();

  SimulatorOptions farm;
  farm.firstPort = port;
  farm.slaves = 6;
  farm.renderMs = 900;
  farm.jitterMs = 400;
  farm.platforms = {0, 1};
  farm.verbosity = SimulatorVerbosity::Quiet;
  MessengerSimulator simulator(farm);
  simulator.Start();

  // Saves `widget` as it stands under `name` in the output folder and says where.
  int failures = 0;
  auto shoot = [&](QWidget& widget, const QString& name) {
    QCoreApplication::processEvents();
    const QString path = QDir(output).filePath(name);
    if (!widget.grab().save(path)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      ++failures;
    } else {
      std::printf("%s\n", qPrintable(path));
    }
  };

  Timeline timeline;
  timeline.Then(2500, [&] { shoot(window, QStringLiteral("01-slaves-on-line.png")); });
  timeline.Then(0, [&] {
    // What a drop of the whole slave list onto the pool's slave area does.
    const std::vector<SlaveRecord*> slaves = server.Slaves().SortedRecords();
    std::unique_ptr<QMimeData> drag(MakeSlaveDragData(slaves, nullptr));
    DropSlavesOnPool(*drag, pool);
  });
  timeline.Then(5000, [&] { shoot(window, QStringLiteral("02-rendering.png")); });
  timeline.Then(0, [&] {
    // The first job opened down to its frames in progress, which draw their bars.
    if (auto* view = window.findChild<CJobView*>()) {
      const QModelIndex job = view->model()->index(0, 0);
      view->expand(job);
      view->expand(view->model()->index(1, 0, job));
    }
  });
  timeline.Then(3000, [&] { shoot(window, QStringLiteral("03-frames.png")); });
  // The new-job wizard on a sample project, page by page.
  const std::string project = WriteSampleProject(dataFolder.path());
  ChoosingPrompts wizardPrompts(project);
  for (const char* name : {"Preview", "Final Frames"}) {
    server.Presets().NewPreset(server.Presets().RenderPresets(), NewRenderSettings(), NewOutputSettings(), name);
  }
  int frameRate = 30;
  JobWizardContext context{registry, wizardPrompts, server.Presets(), frameRate, &server.GetOptions()};
  timeline.Then(0, [&] {
    RunNewJobWizard(&window, pool, context, [&](QWizard& wizard) {
      auto& sheet = static_cast<CJobWizardSheet&>(wizard);
      sheet.resize(720, 560);
      sheet.show();
      sheet.InputPage().BrowseButton().click();
      WaitWhileReading(sheet);
      shoot(sheet, QStringLiteral("04-wizard-input.png"));
      sheet.next();
      WaitWhileReading(sheet);
      shoot(sheet, QStringLiteral("05-wizard-missing-files.png"));
      sheet.ValidatePage().IgnoreBox().setChecked(true);
      sheet.next();
      shoot(sheet, QStringLiteral("06-wizard-output.png"));
      sheet.next();
      shoot(sheet, QStringLiteral("07-wizard-options.png"));
      sheet.OptionsPage().AdvancedBox().click();
      shoot(sheet, QStringLiteral("08-wizard-options-advanced.png"));
      return static_cast<int>(QDialog::Rejected);
    });
  });
  // The options sheet, page by page.
  Options editedOptions = server.GetOptions();
  timeline.Then(0, [&] {
    COptionsSheet sheet(editedOptions, registry, prompts, &window);
    sheet.show();
    for (int page = 0; page < sheet.Pages()->count(); ++page) {
      sheet.Pages()->setCurrentIndex(page);
      const QString title = sheet.Pages()->tabText(page).remove(QLatin1Char('&')).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
      shoot(sheet, QStringLiteral("%1-options-%2.png").arg(9 + page, 2, 10, QLatin1Char('0')).arg(title));
    }
    sheet.reject();
  });
  timeline.Then(0, [] { QCoreApplication::exit(0); });
  timeline.Run();
  app.exec();
  simulator.Stop();
  return failures == 0 ? 0 : 1;
}
