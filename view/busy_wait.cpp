#include "view/busy_wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

int g_depth = 0;
// Set while a batch of held actions runs. A close made then (a held one,
// or 終了 among the held commands) is carried out at once, not held once
// more behind what the user gave after it, though a command earlier in the
// batch waited and its own release is still to come.
bool g_inBatch = false;
bool g_closeRefused = false;
bool g_windowClosed = false;

struct HeldAction {
  std::function<void()> run;  // a command or a drop
  QPointer<QWidget> close;    // or the window to close
  bool isClose = false;
};

std::vector<HeldAction>& Held() {
  static std::vector<HeldAction> held;
  return held;
}

// Runs one batch in order. A close that is accepted (a held one, or one a
// held command made) or a window already gone ends it.
void RunHeld(std::vector<HeldAction> batch) {
  g_closeRefused = false;
  g_windowClosed = false;
  g_inBatch = true;
  struct End {
    ~End() { g_inBatch = false; }
  } end;
  for (HeldAction& action : batch) {
    if (g_windowClosed) return;
    if (!action.isClose) {
      action.run();
      continue;
    }
    if (g_closeRefused) continue;
    if (!action.close) {
      BusyWait::WindowClosed();
      return;
    }
    if (action.close->close()) BusyWait::WindowClosed();
  }
}

// Runs what was held when its deferred deletion comes. Qt delivers that only
// once control is back in the event loop that was running when the wait
// ended: not in a nested loop (a message box's), nor in processEvents called
// beneath the same command (the next wait's pump). A zero timer would fire
// in either.
class Release : public QObject {
public:
  explicit Release(QObject* parent) : QObject(parent) {}
  ~Release() override {
    if (s_pending == this) s_pending = nullptr;  // the application went first
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::DeferredDelete && s_pending == this) {
      s_pending = nullptr;
      std::vector<HeldAction> batch = std::move(Held());
      Held().clear();
      RunHeld(std::move(batch));
    }
    return QObject::event(e);
  }
  static void Schedule() {
    if (s_pending) return;
    s_pending = new Release(QCoreApplication::instance());
    s_pending->deleteLater();
  }
  static inline Release* s_pending = nullptr;
};

}  // namespace

BusyWait::BusyWait() { ++g_depth; }

BusyWait::~BusyWait() {
  if (--g_depth == 0) Release::Schedule();
}

bool BusyWait::Active() { return g_depth > 0 || Release::s_pending; }

void BusyWait::Pump(int maxMs) {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, maxMs);
}

void BusyWait::PumpWithInput(int maxMs) {
  QCoreApplication::processEvents(QEventLoop::AllEvents, maxMs);
}

void BusyWait::Pause(int ms) {
  BusyWait busy;
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void BusyWait::RunOrHold(std::function<void()> command) {
  if (Active()) Held().push_back({std::move(command), nullptr, false});
  else command();
}

bool BusyWait::HoldClose(QWidget* window) {
  if (!Active() || (g_inBatch && g_depth == 0)) return false;
  Held().push_back({nullptr, window, true});
  return true;
}

void BusyWait::CloseRefused() { g_closeRefused = true; }

void BusyWait::WindowClosed() {
  g_windowClosed = true;
  Held().clear();
}

void BusyWait::HoldDrop(std::function<void()> open) {
  Held().push_back({std::move(open), nullptr, false});
  if (g_depth == 0) Release::Schedule();
}
