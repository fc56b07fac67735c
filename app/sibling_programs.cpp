/*
 * Finds or starts the record-database and problem-database programs and hands them work.
 * Siblings() returns the port installed with SetSiblingPort, else the desktop port layered over a
 * plain port that can start a program and wait but finds no window and sends nothing. FindOrLaunch
 * looks for the window class and, when it is absent, starts the program, polls for its window,
 * sends F4 to a newly found window, and then raises it. The record-database commands put data on
 * the clipboard first and send F5 or a register request only when a window was found.
 */
#include "app/sibling_programs.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include "app/narvo_doc.h"
#include "output/clipboard_copy.h"
#include "record/text.h"
#include "record/ui_port.h"
#include "settings/env.h"
#include "view/busy_wait.h"
#include "view/desktop_launch.h"
#include "view/sounds.h"

namespace {

// Five polls of 500 ms give a new program 2.5 s to show its window.
constexpr int kPolls = 5;
constexpr int kPollMs = 500;
constexpr int kAfterStartMs = 1000;
constexpr int kAfterRaiseMs = 100;

class NoDesktopPort : public SiblingPort {
public:
  // With this port alone, FindOrLaunch always starts the program, polls five times and returns 0.
  SiblingWindow FindWindow(const char*) override { return 0; }
  bool Start(const std::u16string& program) override {
    // An error it ends with while it is being waited for is told as well.
    const std::string path = QFile::encodeName(QString::fromStdU16String(program)).toStdString();
    // The program is watched for 5 × 500 + 1000 = 3500 ms; an exit with an error in that time
    // beeps and shows the message with its end text. The result is success only when
    // StartWatchedProgram returns 0.
    return StartWatchedProgram(path, {}, kPolls * kPollMs + kAfterStartMs, [program, path](int status) {
             Sounds().Beep();
             ShowMessage(FormatU16(u"起動に失敗しました。(%s)", program.c_str()) + ProgramEndText(path, status),
                         kMbOk | kMbIconError);
           }) == 0;
  }
  void Wait(int milliseconds) override {
    // Paint and timers go on; the user's input waits, and so does a box
    // (the sibling's own failure among them) until the command is done.
    BusyWait busy;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  void Raise(SiblingWindow) override {}
  void SendKey(SiblingWindow, SiblingKey) override {}
  void SendRegister(SiblingWindow) override {}
  // Override cursors stack in Qt, so each on must be paired with an off; without an application
  // object nothing happens.
  void SetWaitCursor(bool on) override {
    if (!QApplication::instance()) return;
    if (on) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  }
};

// Null selects the desktop port over the plain one.
SiblingPort* g_pSiblingPort = nullptr;

SiblingWindow FindOrLaunch(const char* windowClass, const std::u16string& program, bool waitCursor) {
  SiblingPort& port = Siblings();
  SiblingWindow window = port.FindWindow(windowClass);
  if (!window) {
    if (!port.Start(program)) {
      Sounds().Beep();
      ShowMessage(FormatU16(u"起動に失敗しました。(%s)", program.c_str()), kMbOk | kMbIconError);
      return 0;
    }
    if (waitCursor) port.SetWaitCursor(true);
    // Polling stops as soon as the window appears.
    for (int i = 0; i < kPolls && !window; ++i) {
      port.Wait(kPollMs);
      window = port.FindWindow(windowClass);
    }
    if (window) {
      // F4 goes only to a window that was just started, followed by a 1-second wait.
      port.SendKey(window, kSiblingKeyF4);
      port.Wait(kAfterStartMs);
    }
    // The cursor is restored before returning, whether or not the window appeared.
    if (waitCursor) port.SetWaitCursor(false);
    if (!window) return 0;
  }
  // An already running program skips start-up and F4, and is only raised, followed by a 100 ms
  // wait.
  port.Raise(window);
  port.Wait(kAfterRaiseMs);
  return window;
}

}  // namespace

// The X11 port over the plain one (x11_sibling_port.cpp).
SiblingPort& DesktopSiblingPort(SiblingPort& base);

SiblingPort& Siblings() {
  static NoDesktopPort plain;
  // The plain port is built on first use and outlives every call.
  return g_pSiblingPort ? *g_pSiblingPort : DesktopSiblingPort(plain);
}

// Returns the previous port so the caller can put it back; passing null restores the default
// chain.
SiblingPort* SetSiblingPort(SiblingPort* port) {
  SiblingPort* previous = g_pSiblingPort;
  g_pSiblingPort = port;
  return previous;
}

SiblingWindow FindOrLaunchRecordDb(CNarvoView*) {
  return FindOrLaunch(g_bUseEDovu2 ? "eDovu2Class" : "LorquenClass", g_szRecordDbProgram, true);
}

void LaunchRecordDb(CNarvoView* view) { FindOrLaunchRecordDb(view); }

void RecordDbPositionSearch(CNarvoView* view) {
  // A failed copy stops before any program is looked for.
  if (CopyPositionToClipboard(view) < 0) return;
  if (SiblingWindow window = FindOrLaunchRecordDb(view)) Siblings().SendKey(window, kSiblingKeyF5);
}

void RecordDbRegister(CNarvoView* view) {
  // Only a record saved to a readable file can be registered; its path goes to the clipboard as
  // text.
  if (g_szRecordFilePath.empty() || !IsReadableRegularFile(g_szRecordFilePath)) return;
  if (CopyTextToClipboard(g_szRecordFilePath) < 0) return;
  if (SiblingWindow window = FindOrLaunchRecordDb(view)) Siblings().SendRegister(window);
}

// Unlike the record database, no wait cursor is shown.
void LaunchProblemDb(CNarvoView*) { FindOrLaunch("BrisquaClass", g_szProblemDbProgram, false); }
