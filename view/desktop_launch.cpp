/*
 * Starts programs through posix_spawn without a shell, and reaps each watched one on a detached
 * thread of its own, so the window never blocks. That thread measures how long the program ran
 * against a clock that tests can push ahead. It sends the outcome as a queued call to a receiver
 * owned by the application; a mutex guards the receiver, so a report made after the application is
 * gone is dropped. On the window's thread the report either lowers the running count at once or,
 * when there is a failure to tell, goes through BusyWait::RunOrHold. The opener helpers turn start
 * errors and exit statuses into the text of an error box.
 */
#include "view/desktop_launch.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "record/text.h"
#include "record/ui_port.h"
#include "view/busy_wait.h"

namespace {

// Raised when a watched program starts and lowered only when its report runs on the window's
// thread, so it also counts a failure still held; being touched by that thread alone, it needs no
// atomic.
int g_running = 0;  // the window's thread only

// Milliseconds added to the steady clock; atomic because watcher threads read it while a test may
// raise it.
std::atomic<long long> g_clockAheadMs{0};

std::chrono::steady_clock::time_point WatchClockNow() {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(g_clockAheadMs.load());
}

// The watchers report to an object of the window's thread that goes with
// the application: a program that ends after it has no one to tell.
std::mutex g_receiverMutex;
// Null before MakeReceiver and again once the application deletes its Receiver child; Deliver
// reads it only under the mutex.
QObject* g_receiver = nullptr;

class Receiver : public QObject {
public:
  explicit Receiver(QObject* parent) : QObject(parent) {}
  // Clearing under the lock means a watcher in Deliver either posts before this object dies or
  // finds null and drops its report.
  ~Receiver() override {
    std::lock_guard lock(g_receiverMutex);
    g_receiver = nullptr;
  }
};

void MakeReceiver() {
  std::lock_guard lock(g_receiverMutex);
  // A child of the application, so it is deleted with it; with no application yet nothing is made
  // and every report is dropped.
  if (!g_receiver && QCoreApplication::instance()) g_receiver = new Receiver(QCoreApplication::instance());
}

void Deliver(std::function<void()> report) {
  std::lock_guard lock(g_receiverMutex);
  // The queued call runs report later from the receiver's thread's event loop; the lock keeps the
  // receiver alive while the call is posted.
  if (g_receiver) QMetaObject::invokeMethod(g_receiver, std::move(report), Qt::QueuedConnection);
}

}  // namespace

int SpawnProgram(const std::string& program, const std::vector<std::string>& arguments, pid_t& pid) {
  // An empty name gives ENOENT without trying to start anything.
  if (program.empty()) return ENOENT;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  // The pointers borrow the strings' buffers, which only need to live until posix_spawnp returns.
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The program gets the signals as a freshly started one would: none
  // blocked, and a closed pipe ends it rather than being ignored.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Only the standard three go along: a browser or editor that outlives
  // this program must not hold its files, locks, sockets or the pipes it
  // was started with open.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // environ passes this program's own environment; the result is the error number itself, not -1
  // with errno.
  const int error = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return error;
}

int StartWatchedProgram(const std::string& program, const std::vector<std::string>& arguments,
                        int watchMs, std::function<void(int status)> failed) {
  pid_t pid = 0;
  const int error = SpawnProgram(program, arguments, pid);
  // A start failure returns before the count or the thread, so failed never runs for it.
  if (error != 0) return error;
  MakeReceiver();
  ++g_running;
  // Taken after the spawn, so the watch window is measured from when the program exists.
  const auto started = WatchClockNow();
  std::thread([pid, watchMs, started, failed = std::move(failed)]() mutable {
    int status = 0;
    pid_t r;
    // Retried when a signal interrupts the wait; any other failure leaves r unequal to pid, code
    // 0, and nothing told.
    do r = waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    int code = 0;
    // An exit status as is, a signal as 128 plus its number (SIGKILL, 9, gives 137), anything else
    // 0.
    if (r == pid) code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0;
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(WatchClockNow() - started).count();
    // For example, with watchMs 3000 a program failing after 5000 ms is only counted down, never
    // told.
    const bool tell = code != 0 && failed && (watchMs < 0 || took <= watchMs);
    // Every outcome is delivered, told or not, because only this report on the window's thread
    // lowers g_running.
    Deliver([code, tell, failed = std::move(failed)] {
      if (!tell) {
        --g_running;
        return;
      }
      // Never inside a command that waits: its own boxes come first.
      BusyWait::RunOrHold([code, failed] {
        // Lowered here, not before holding, so the count still includes a failure waiting its
        // turn.
        --g_running;
        failed(code);
      });
    });
  }).detach();
  return 0;
}

int WatchedProgramsRunning() { return g_running; }

void AdvanceWatchClock(int ms) { g_clockAheadMs += ms; }

// A start error wins; only with startError 0 does status pick one of the opener's exit codes 1 to
// 5, with a separate text at 3 when the opener is xdg-email.
std::u16string OpenerFailureReason(const std::string& opener, int startError, int status) {
  const std::u16string name = U16(opener);
  if (startError == ENOENT) return FormatU16(u"%s がインストールされていません。", name.c_str());
  if (startError == E2BIG) return u"渡す内容が長過ぎます。";
  if (startError == EACCES) return FormatU16(u"%s に実行の権限がありません。", name.c_str());
  if (startError != 0) return FormatU16(u"%s を起動できませんでした。(エラー %d)", name.c_str(), startError);
  std::u16string why;
  switch (status) {
    case 1: why = u"指定が正しくありません。"; break;
    case 2: why = u"ファイルがありません。"; break;
    case 3:
      why = opener == "xdg-email" ? u"メールのプログラムが見つかりません。" : u"開くためのプログラムが見つかりません。";
      break;
    case 4: why = u"開く操作に失敗しました。"; break;
    case 5: why = u"ファイルを読む権限がありません。"; break;
  }
  // Any other status, signals above 128 included, falls back to the general end text.
  if (why.empty()) return ProgramEndText(opener, status);
  return why + FormatU16(u"(%s の終了コード %d)", name.c_str(), status);
}

std::u16string ProgramEndText(const std::string& program, int status) {
  const std::u16string name = U16(program);
  // Read by StartWatchedProgram's encoding: 137 shows signal 9; exactly 128 is shown as an exit
  // code.
  if (status > 128) return FormatU16(u"%s が異常終了しました。(シグナル %d)", name.c_str(), status - 128);
  return FormatU16(u"%s が終了コード %d で終了しました。", name.c_str(), status);
}

bool HandToDesktop(const std::string& opener, const std::vector<std::string>& arguments,
                   const std::u16string& lead, const std::u16string& tooLong) {
  auto tell = [lead](const std::u16string& why) {
    Ui().PlayWarningSound();
    ShowMessage(lead + why, kMbOk | kMbIconError);
  };
  // A watchMs of -1 reports a failing opener however long it ran.
  const int error = StartWatchedProgram(opener, arguments, -1, [tell, opener](int status) {
    tell(OpenerFailureReason(opener, 0, status));
  });
  if (error == 0) return true;
  // The caller's tooLong text replaces the generic reason only for E2BIG, and only when it is not
  // empty.
  tell(error == E2BIG && !tooLong.empty() ? tooLong : OpenerFailureReason(opener, error, 0));
  return false;
}

bool OpenWithDesktop(const std::string& fileOrLink, const std::u16string& item) {
  return HandToDesktop("xdg-open", {fileOrLink}, FormatU16(u"%sを開けませんでした。", item.c_str()));
}
