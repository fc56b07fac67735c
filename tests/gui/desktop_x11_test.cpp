// The program itself on an X server of the test's own (Xvfb), with a window
// manager (openbox) where a desktop has one: the move-list window stays
// above the main window, the main window comes back where it was after
// restarts, the process ends when its display goes away, and a desktop
// opener that fails is told in a box of the program's.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/x11_events.h"

using namespace Qt::StringLiterals;

namespace {

bool WaitUntil(const std::function<bool()>& done, int ms, int pollMs = 200) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QThread::msleep(pollMs);
  }
  return true;
}

// An X server of the test's own, and a connection to it for looking at the
// program's windows.
class XSession {
public:
  explicit XSession(bool windowManager) {
    xvfb_.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1024x768x24"_s, u"-nolisten"_s, u"tcp"_s});
    if (!xvfb_.waitForReadyRead(60000)) return;
    display_ = u":"_s + QString::fromLatin1(xvfb_.readAllStandardOutput().trimmed());
    c_ = xcb_connect(display_.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(c_)) return;
    root_ = X11RootWindow(c_);
    if (windowManager) {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(u"DISPLAY"_s, display_);
      wm_.setProcessEnvironment(env);
      wm_.start(u"openbox"_s, {});
      // The manager is there once it has named itself on the root window.
      WaitUntil([this] { return !Windows("_NET_SUPPORTING_WM_CHECK").empty(); }, 20000);
    }
  }
  // Ended, not killed: the server removes its lock file and socket.
  ~XSession() {
    if (c_) xcb_disconnect(c_);
    for (QProcess* p : {&wm_, &xvfb_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(30000)) {
        p->kill();
        p->waitForFinished();
      }
    }
  }
  bool Ready() const { return c_ && !xcb_connection_has_error(c_); }
  const QString& Display() const { return display_; }
  // The display goes at once: its clients' connections are closed under
  // them. Ended rather than killed, the server takes its lock file and
  // socket in /tmp with it (what a killed one leaves there could not be
  // removed safely: another test's server may take its number at once).
  void EndServer() {
    xvfb_.terminate();
    xvfb_.waitForFinished();
    xcb_disconnect(c_);
    c_ = nullptr;
  }

  xcb_atom_t Atom(const char* name) { return X11Atom(c_, name); }
  // A window list property of the root window, in its order.
  std::vector<xcb_window_t> Windows(const char* property) {
    std::vector<xcb_window_t> out;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, Atom(property), XCB_ATOM_WINDOW, 0, 4096), nullptr),
        &std::free);
    if (!r || r->format != 32) return out;
    const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
    out.assign(w, w + xcb_get_property_value_length(r.get()) / 4);
    return out;
  }
  std::string Name(xcb_window_t w) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 0, 256),
                               nullptr),
        &std::free);
    if (!r) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                       size_t(xcb_get_property_value_length(r.get())));
  }
  // The frame's top left on the screen: the inside's place less the frame
  // the manager put around it.
  std::optional<std::pair<int, int>> FrameTopLeft(xcb_window_t w) {
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr), &std::free);
    if (!at) return std::nullopt;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> extents(
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    int left = 0, top = 0;
    if (extents && extents->format == 32 && xcb_get_property_value_length(extents.get()) >= 16) {
      const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
      left = int(e[0]);
      top = int(e[2]);
    }
    return std::make_pair(at->dst_x - left, at->dst_y - top);
  }
  // Asks the manager to make w the active window, as a click on it would.
  void Activate(xcb_window_t w) {
    SendX11ClientMessage(c_, root_, w, Atom("_NET_ACTIVE_WINDOW"),
                         XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, 1,
                         XCB_CURRENT_TIME);
  }
  // A press and release of the key with keysym to w.
  void Key(xcb_window_t w, uint32_t keysym) {
    const xcb_keycode_t code = X11KeycodeOf(c_, keysym);
    ASSERT_NE(code, 0);
    SendX11Key(c_, w, code);
  }
  void Close(xcb_window_t w) {
    SendX11ClientMessage(c_, w, w, Atom("WM_PROTOCOLS"), XCB_EVENT_MASK_NO_EVENT, Atom("WM_DELETE_WINDOW"),
                         XCB_CURRENT_TIME);
  }
  // The managed window whose name starts with prefix (0 when none).
  xcb_window_t Find(const std::string& prefix) {
    for (xcb_window_t w : Windows("_NET_CLIENT_LIST"))
      if (Name(w).rfind(prefix, 0) == 0) return w;
    return 0;
  }

private:
  QProcess xvfb_, wm_;
  QString display_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
};

class DesktopX11Test : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "openbox"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        GTEST_SKIP() << tool << " is not installed";
    ASSERT_TRUE(home.isValid());
    QDir().mkpath(home.path() + u"/run"_s);
    ::chmod((home.path() + u"/run"_s).toLocal8Bit().constData(), 0700);
  }
  // The program on the session's display, in a home of the test's own.
  void Start(QProcess& program, const XSession& x, const QStringList& args, const QString& pathFirst = {},
             bool leaksCount = false) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!pathFirst.isEmpty()) env.insert(u"PATH"_s, pathFirst + u':' + env.value(u"PATH"_s));
    env.insert(u"DISPLAY"_s, x.Display());
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"HOME"_s, home.path());
    env.insert(u"XDG_RUNTIME_DIR"_s, home.path() + u"/run"_s);
    env.insert(u"XDG_DATA_HOME"_s, home.path() + u"/data"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, home.path() + u"/config"_s);
    // A display that goes away may leave memory behind: only real faults count.
    env.insert(u"ASAN_OPTIONS"_s, leaksCount ? u"detect_leaks=1:halt_on_error=1:abort_on_error=1"_s
                                             : u"detect_leaks=0:halt_on_error=1:abort_on_error=1"_s);
    if (leaksCount) {
      // The session bus library keeps a buffer to the end: not ours.
      QFile suppressions(home.path() + u"/lsan.supp"_s);
      if (suppressions.open(QIODevice::WriteOnly)) suppressions.write("leak:libdbus-1.so\n");
      env.insert(u"LSAN_OPTIONS"_s, u"suppressions="_s + suppressions.fileName());
    }
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home.path());
    program.start(QString::fromUtf8(NARVO_PROGRAM), args);
    ASSERT_TRUE(program.waitForStarted(10000));
  }
  QString EnvFile() const { return home.path() + u"/data/Morivane/DovuV7/NARVO.ENV"_s; }

  QTemporaryDir home;
};

TEST_F(DesktopX11Test, TheMoveListStaysAboveAndTheMainWindowComesBackWhereItWas) {
  XSession x(true);
  ASSERT_TRUE(x.Ready());
  std::vector<std::pair<int, int>> places;
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE(run);
    QProcess program;
    Start(program, x, {});
    xcb_window_t main = 0, moves = 0;
    ASSERT_TRUE(WaitUntil([&] {
      main = x.Find("Sorvane");
      moves = x.Find("棋譜");
      return main && moves && x.FrameTopLeft(main);
    }, 60000));
    // The placement settles: the frame stays put for a second.
    std::optional<std::pair<int, int>> last;
    int still = 0;
    WaitUntil([&] {
      const auto now = x.FrameTopLeft(main);
      still = now == last ? still + 1 : 0;
      last = now;
      return still >= 5;
    }, 20000);
    QThread::msleep(200);
    const std::vector<xcb_window_t> stacking = x.Windows("_NET_CLIENT_LIST_STACKING");
    const auto mainAt = std::find(stacking.begin(), stacking.end(), main);
    const auto movesAt = std::find(stacking.begin(), stacking.end(), moves);
    ASSERT_NE(mainAt, stacking.end());
    ASSERT_NE(movesAt, stacking.end());
    EXPECT_GT(movesAt, mainAt) << "the move list is under the main window";
    const auto frame = x.FrameTopLeft(main);
    ASSERT_TRUE(frame);
    EXPECT_GE(frame->first, 0);
    EXPECT_GE(frame->second, 0) << "the title bar is off the screen";
    places.push_back(*frame);
    x.Close(main);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
  }
  EXPECT_EQ(places[3], places[0]);
  EXPECT_EQ(places[1], places[0]);
  // A normal close writes the settings file as ever.
  EXPECT_TRUE(QFile::exists(EnvFile()));
}

TEST_F(DesktopX11Test, TheProgramEndsWhenItsDisplayGoesAway) {
  // A record long enough for a replay still to run when the display goes.
  const QString record = home.path() + u"/long.zrf"_s;
  {
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const char* cycle[] = {"４八銀(39)", "６二銀(71)", "３九銀(48)", "７一銀(62)"};
    for (int n = 1; n <= 400; ++n) f.write((std::to_string(n) + " " + cycle[(n - 1) % 4] + "\n").c_str());
  }
  const struct {
    const char* state;
    QStringList args;
  } states[] = {{"just started", {}}, {"a record open", {record}}, {"a replay running", {record, u"/A"_s}}};
  for (const auto& s : states) {
    SCOPED_TRACE(s.state);
    XSession x(false);
    ASSERT_TRUE(x.Ready());
    QProcess program;
    Start(program, x, s.args);
    QThread::msleep(4000);  // up and running (and replaying)
    ASSERT_EQ(program.state(), QProcess::Running);
    x.EndServer();
    EXPECT_TRUE(program.waitForFinished(5000)) << "the process is still there 5 s after its display went";
    // Ended, not crashed: it ran its exit to the end, with the code for a
    // lost display.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 1);
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished();
    }
  }
}

// F1 hands the help page to xdg-open: a stand-in that opens it shows
// nothing, one that exits 3 (no program for it) brings up the program's box.
TEST_F(DesktopX11Test, AHelpPageThatCannotBeOpenedIsTold) {
  const QString bin = home.path() + u"/bin"_s;
  ASSERT_TRUE(QDir().mkpath(bin));
  {
    QFile f(bin + u"/xdg-open"_s);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + bin.toStdString() + "/args.part'\nmv '" + bin.toStdString() +
             "/args.part' '" + bin.toStdString() + "/args'\nexit $(cat '" + bin.toStdString() + "/status')\n")
                .c_str());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  auto setStatus = [&](const char* status) {
    QFile::remove(bin + u"/args"_s);
    QFile f(bin + u"/status"_s);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(status) > 0;
  };
  XSession x(true);
  ASSERT_TRUE(x.Ready());
  QProcess program;
  Start(program, x, {}, bin);
  xcb_window_t main = 0;
  ASSERT_TRUE(WaitUntil([&] {
    main = x.Find("Sorvane");
    return main && x.Find("棋譜");
  }, 60000));
  auto pressF1 = [&] {
    x.Activate(main);
    ASSERT_TRUE(WaitUntil([&] {
      const std::vector<xcb_window_t> active = x.Windows("_NET_ACTIVE_WINDOW");
      return !active.empty() && active[0] == main;
    }, 20000));
    x.Key(main, 0xFFBE);  // XK_F1
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(bin + u"/args"_s); }, 20000)) << "xdg-open was not run";
  };
  const size_t windows = x.Windows("_NET_CLIENT_LIST").size();

  ASSERT_TRUE(setStatus("0"));
  pressF1();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  QFile args(bin + u"/args"_s);
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  const QString handed = QString::fromUtf8(args.readAll()).trimmed();
  EXPECT_TRUE(handed.startsWith(u"file://"_s) && handed.endsWith(u"/help/index.html"_s)) << handed.toStdString();

  ASSERT_TRUE(setStatus("3"));
  pressF1();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  // One box comes up: the first opening told nothing.
  xcb_window_t box = 0;
  ASSERT_TRUE(WaitUntil([&] {
    for (xcb_window_t w : x.Windows("_NET_CLIENT_LIST"))
      if (w != main && x.Name(w) == "Sorvane") box = w;
    return box != 0;
  }, 20000)) << "no box";
  EXPECT_EQ(x.Windows("_NET_CLIENT_LIST").size(), windows + 1);
  x.Close(box);
  ASSERT_TRUE(WaitUntil([&] { return x.Windows("_NET_CLIENT_LIST").size() == windows; }, 20000));
  x.Close(main);
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitCode(), 0);
}

// The program is closed while the opener it started still runs: it ends at
// once and cleanly, the opener runs on, and its later failure tells nothing.
TEST_F(DesktopX11Test, AnOpenerStillRunningDoesNotHoldTheProgramsEnd) {
  const QString bin = home.path() + u"/bin"_s;
  ASSERT_TRUE(QDir().mkpath(bin));
  const std::string b = bin.toStdString();
  {
    // Holds until the test writes its exit status into its own pipe.
    QFile f(bin + u"/xdg-open"_s);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\ncd '" + b + "'\nmkfifo go.$$\ntouch started.$$\nread status < go.$$\ntouch ended.$$\n" +
             "exit $status\n").c_str());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  XSession x(true);
  ASSERT_TRUE(x.Ready());
  QProcess program;
  Start(program, x, {}, bin, true);
  xcb_window_t main = 0;
  ASSERT_TRUE(WaitUntil([&] {
    main = x.Find("Sorvane");
    return main && x.Find("棋譜");
  }, 60000));
  x.Activate(main);
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<xcb_window_t> active = x.Windows("_NET_ACTIVE_WINDOW");
    return !active.empty() && active[0] == main;
  }, 20000));
  for (int i = 0; i < 2; ++i) x.Key(main, 0xFFBE);  // XK_F1, twice: two openers wait
  auto count = [&](const QString& what) { return QDir(bin).entryList({what + u".*"_s}).size(); };
  ASSERT_TRUE(WaitUntil([&] { return count(u"started"_s) == 2; }, 20000)) << "xdg-open was not run twice";
  x.Close(main);
  const bool ended = program.waitForFinished(30000);
  EXPECT_EQ(count(u"ended"_s), 0) << "an opener ended with the program";
  // Let the openers go, failing.
  for (const QString& started : QDir(bin).entryList({u"started.*"_s})) {
    QFile go(bin + u"/go."_s + started.mid(8));
    if (go.open(QIODevice::WriteOnly)) go.write("3\n");
  }
  EXPECT_TRUE(WaitUntil([&] { return count(u"ended"_s) == 2; }, 20000));
  ASSERT_TRUE(ended) << "the program is still there after its window was closed";
  const std::string errors = program.readAllStandardError().toStdString();
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
  EXPECT_EQ(program.exitCode(), 0) << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
}

}  // namespace
