#include "qt/qt_main_loop.h"

#include <QMetaObject>
#include <chrono>

namespace tw {

TQtMainLoop::TQtMainLoop(QObject* parent) : QObject(parent) {
  poll_.setInterval(200);
  connect(&poll_, &QTimer::timeout, this, [this] {
    if (pollHandler_) pollHandler_();
  });
}

TQtMainLoop::~TQtMainLoop() { Shutdown(); }

void TQtMainLoop::Queued() {
  if (wakePending_.exchange(true)) return;
  // Runs on whatever thread queued; the functor runs on the GUI thread, or never when this
  // object is gone first. The flag drops before the run, so a call queued during it wakes
  // the loop again.
  QMetaObject::invokeMethod(
      this,
      [this] {
        wakePending_.store(false);
        RunPending(std::chrono::milliseconds(0));
      },
      Qt::QueuedConnection);
}

void TQtMainLoop::Shutdown() {
  poll_.stop();
  TCallQueueLoop::Shutdown();
}

}  // namespace tw
