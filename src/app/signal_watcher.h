#pragma once
// Turns SIGINT and SIGTERM into a clean quit of the event loop, so a headless server run by a
// service manager or stopped with Ctrl+C shuts down in order.

#include <QObject>

class QSocketNotifier;

namespace tessary {

class SignalWatcher : public QObject {
  Q_OBJECT
 public:
  explicit SignalWatcher(QObject* parent = nullptr);
  ~SignalWatcher() override;

 signals:
  void stopRequested(int signalNumber);

 private:
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tessary
