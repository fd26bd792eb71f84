/*
 * Routes SIGINT and SIGTERM through a socket pair. The handler only writes the signal number, as
 * one byte, into one end. A QSocketNotifier on the other end reads that byte inside the event loop
 * and emits stopRequested with it.
 */
#include "app/signal_watcher.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tessary {

namespace {
// The signal handler may only write to a pipe; the event loop reads the other end.
int signalPipe[2] = {-1, -1};

void OnSignal(int signalNumber) {
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}
}  // namespace

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {
  // If the pair cannot be created, no handler is installed and both signals keep their default
  // action.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    unsigned char byte = 0;
    if (::read(signalPipe[1], &byte, 1) == 1) emit stopRequested(byte);
  });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART makes system calls interrupted by these signals resume instead of failing.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

SignalWatcher::~SignalWatcher() {
  // Restores the default actions, so a signal arriving after the watcher is gone no longer reaches
  // its handler.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

}  // namespace tessary
