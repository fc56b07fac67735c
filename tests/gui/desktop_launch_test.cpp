// What is handed to the desktop (help, the maker's page, mail, the name
// lists) and the programs the user starts: a stand-in opener first on PATH
// that succeeds shows nothing, one that fails has its failure told in a
// box naming the item, and a missing opener is named as missing.
#include "view/desktop_launch.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "app/narvo_app.h"
#include "app/narvo_doc.h"
#include "app/sibling_programs.h"
#include "app/tool_menu.h"
#include "output/mail_commands.h"
#include "record/record.h"
#include "record/text.h"
#include "settings/env.h"
#include "settings/folders.h"
#include "settings/pro_sheet_qt.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/recording_ui.h"
#include "view/view_commands.h"

namespace {

using namespace Qt::StringLiterals;

class DesktopLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApp();
    ResetEnvDefaults();
    ASSERT_EQ(InitRecordPool(g_Record, 100), 0);
    bin = home.Path().toStdString() + "/bin";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(bin)));
    oldPath = std::getenv("PATH");
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    g_szProgramFolder = PathFromNative(home.Path().toStdString()) + u"/";
    g_szDataFolder = g_szProgramFolder;
  }
  void TearDown() override {
    if (gateFd >= 0) ::close(gateFd);  // a stand-in still held reads its end and goes
    setenv("PATH", oldPath.c_str(), 1);
    FreeRecordPool(g_Record);
    ResetEnvDefaults();
  }
  // A program in the stand-ins' folder that notes its arguments, one a
  // line, and exits with status.
  std::string StandIn(const std::string& name, int status) {
    const std::string path = bin + "/" + name;
    FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "#!/bin/sh\nprintf '%%s\\n' \"$@\" > '%s/args.part'\nmv '%s/args.part' '%s/args'\nexit %d\n",
                 bin.c_str(), bin.c_str(), bin.c_str(), status);
    std::fclose(f);
    chmod(path.c_str(), 0755);
    std::remove((bin + "/args").c_str());
    return path;
  }
  // A program in the stand-ins' folder that lists the descriptors it was
  // given, with what each one refers to.
  void DescriptorLister(const std::string& name) {
    const std::string path = bin + "/" + name;
    FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "#!/bin/sh\nls -l /proc/$$/fd/ > '%s/fds.part'\nmv '%s/fds.part' '%s/fds'\n", bin.c_str(),
                 bin.c_str(), bin.c_str());
    std::fclose(f);
    chmod(path.c_str(), 0755);
    std::remove((bin + "/fds").c_str());
  }
  // A program in the stand-ins' folder that notes its start in "started",
  // holds until the test lets it go (LetGo) and then exits with status.
  std::string HeldStandIn(const std::string& name, int status) {
    gate = bin + "/gate";
    if (gateFd < 0) {
      EXPECT_EQ(mkfifo(gate.c_str(), 0600), 0);
      gateFd = ::open(gate.c_str(), O_RDWR | O_CLOEXEC);  // never blocks; keeps reads waiting
    }
    const std::string path = bin + "/" + name;
    FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "#!/bin/sh\ntouch '%s/started'\nread go < '%s'\nexit %d\n", bin.c_str(), gate.c_str(),
                 status);
    std::fclose(f);
    chmod(path.c_str(), 0755);
    std::remove((bin + "/started").c_str());
    return path;
  }
  bool Started() const { return QFile::exists(QString::fromStdString(bin + "/started")); }
  void LetGo() { ASSERT_EQ(::write(gateFd, "\n", 1), 1); }
  // A program in the stand-ins' folder that exits with status once it has
  // written its process number to "ended".
  std::string TellingStandIn(const std::string& name, int status) {
    const std::string path = bin + "/" + name;
    FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "#!/bin/sh\necho $$ > '%s/ended.part'\nmv '%s/ended.part' '%s/ended'\nexit %d\n", bin.c_str(),
                 bin.c_str(), bin.c_str(), status);
    std::fclose(f);
    chmod(path.c_str(), 0755);
    std::remove((bin + "/ended").c_str());
    return path;
  }
  // True once the telling stand-in has ended and been reaped: its end is
  // then on its way to the window's thread.
  bool TellingStandInGone() const {
    QFile f(QString::fromStdString(bin + "/ended"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const pid_t pid = pid_t(f.readAll().trimmed().toLong());
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
  }
  // Only the stand-ins' folder is searched: an opener not put there is missing.
  void OnlyStandIns() { setenv("PATH", bin.c_str(), 1); }
  // Returns once every started program has ended and its end been told.
  static void Settle() {
    ASSERT_TRUE(QTest::qWaitFor([] { return WatchedProgramsRunning() == 0; }, 20000));
  }
  std::string Arguments() {
    QFile f(QString::fromStdString(bin + "/args"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<none>";
  }
  std::u16string Boxes() {
    std::u16string all;
    for (const RecordedBox& b : ui.boxes) all += b.text + u"|";
    return all;
  }

  PrivateHome home;
  RecordingUi ui;
  std::string bin, oldPath, gate;
  int gateFd = -1;
};

std::string FileUrl(const std::u16string& path) {
  return QUrl::fromLocalFile(QString::fromStdU16String(path)).toString(QUrl::FullyEncoded).toStdString();
}

// Each place that hands something to xdg-open or xdg-email.
struct Place {
  const char* name;
  const char* opener;
  std::function<void()> run;
  std::function<std::string()> argument;  // what the opener gets, one a line
  std::function<std::u16string()> lead;   // the box's first sentence
};

std::u16string HelpFile() { return g_szDataFolder + u"help/index.html"; }

const Place kPlaces[] = {
    {"F1", "xdg-open", [] { CNarvoApp().OnHelp(); }, [] { return FileUrl(HelpFile()) + "\n"; },
     [] { return u"ヘルプ(" + HelpFile() + u")を開けませんでした。"; }},
    {"settings sheet's help", "xdg-open",
     [] {
       CProSheet sheet(u"設定"_s, nullptr, 0);
       for (QPushButton* b : sheet.findChildren<QPushButton*>())
         if (b->text() == u"ヘルプ"_s) b->click();
     },
     [] { return FileUrl(HelpFile()) + "#10010\n"; },
     [] { return u"ヘルプ(" + HelpFile() + u")を開けませんでした。"; }},
    {"maker's page", "xdg-open", [] { OpenMakerWebPage(); },
     [] { return Utf16ToUtf8(g_szMakerWebPage) + "\n"; },
     [] { return u"ホームページ(" + std::u16string(g_szMakerWebPage) + u")を開けませんでした。"; }},
    {"internet mail", "xdg-email",
     [] {
       g_szNetMailTo = u"hana@example.jp";
       g_szNetMailSubject = u"x";
       g_szNetMailBody = u"y";
       SendRecordByMail(nullptr);
     },
     [] { return std::string("mailto:hana@example.jp?subject=x&body=y\n"); },
     [] { return std::u16string(u"メールの作成に失敗しました。"); }},
    {"name list", "xdg-open",
     [] {
       QFile f(QString::fromStdU16String(g_szProgramFolder + u"対局者.txt"));
       if (f.open(QIODevice::WriteOnly)) f.write("羽生\n");
       f.close();
       OpenListFileInEditor(u"player", u"対局者");
     },
     [] { return FileUrl(g_szProgramFolder + u"対局者.txt") + "\n"; },
     [] { return u"テキストファイル(" + g_szProgramFolder + u"対局者.txt)の編集に失敗しました。"; }},
};

TEST_F(DesktopLaunchTest, EachHandOffTellsWhatCouldNotBeOpenedAndWhy) {
  struct Outcome {
    int status;             // the stand-in's; -1: no opener at all, -2: one that may not run
    const char16_t* why3;   // the reason for xdg-open
    const char16_t* whyMail;
  };
  const Outcome outcomes[] = {
      {0, nullptr, nullptr},
      {3, u"開くためのプログラムが見つかりません。(xdg-open の終了コード 3)",
       u"メールのプログラムが見つかりません。(xdg-email の終了コード 3)"},
      {4, u"開く操作に失敗しました。(xdg-open の終了コード 4)", u"開く操作に失敗しました。(xdg-email の終了コード 4)"},
      {7, u"xdg-open が終了コード 7 で終了しました。", u"xdg-email が終了コード 7 で終了しました。"},
      {-1, u"xdg-open がインストールされていません。", u"xdg-email がインストールされていません。"},
      {-2, u"xdg-open に実行の権限がありません。", u"xdg-email に実行の権限がありません。"},
  };
  for (const Place& p : kPlaces) {
    for (const Outcome& o : outcomes) {
      SCOPED_TRACE(std::string(p.name) + " status " + std::to_string(o.status));
      ui.boxes.clear();
      ui.warnings = 0;
      if (o.status >= 0) {
        StandIn(p.opener, o.status);
      } else if (o.status == -2) {
        chmod(StandIn(p.opener, 0).c_str(), 0644);
        OnlyStandIns();
      } else {
        std::remove((bin + "/" + p.opener).c_str());
        OnlyStandIns();
      }
      p.run();
      Settle();
      setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
      if (o.status >= 0) {
        EXPECT_EQ(Arguments(), p.argument());
      }
      if (o.status == 0) {
        EXPECT_EQ(Boxes(), u"");
        continue;
      }
      const bool mail = std::string(p.opener) == "xdg-email";
      EXPECT_EQ(Boxes(), p.lead() + (mail ? o.whyMail : o.why3) + u"|");
      EXPECT_EQ(ui.warnings, 1);
      if (!ui.boxes.empty()) {
        EXPECT_EQ(ui.boxes[0].flags & 0xF0, kMbIconError);
      }
    }
  }
}

// The body's length is given as the cause only when the mail was too long to
// hand over; xdg-email missing is named as missing, for the attachment too.
TEST_F(DesktopLaunchTest, MailNamesTheRealCause) {
  StandIn("xdg-email", 0);
  g_szNetMailTo = u"hana@example.jp";
  g_szNetMailBody = std::u16string(30000, u'あ');  // far beyond what one argument may hold
  SendRecordByMail(nullptr);
  Settle();
  EXPECT_EQ(Boxes(), u"メールの作成に失敗しました。本文が長過ぎたと思われます。|");
  EXPECT_EQ(Arguments(), "<none>");

  ui.boxes.clear();
  OnlyStandIns();
  std::remove((bin + "/xdg-email").c_str());
  const std::u16string record = g_szProgramFolder + u"a.zrf";
  QFile f(QString::fromStdU16String(record));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  g_szRecordFilePath = record;
  g_szNetMailBody = u"y";
  g_Record.changeCount = 0;
  SendRecordByMapiMail(nullptr);
  EXPECT_EQ(Boxes(), u"メールの作成に失敗しました。xdg-email がインストールされていません。|");
}

// The tool menu and a sibling program: what starts a program, and the first
// sentence of the box that tells its failure.
struct Starter {
  const char* name;
  std::function<void(const std::string& program)> run;
  std::function<std::u16string(const std::u16string& program)> lead;
};
const Starter kStarters[] = {
    {"tool menu",
     [](const std::string& program) {
       g_szToolCommand[1] = PathFromNative(program);
       g_szToolArgs[1] = u"a b";
       RunToolMenu(1);
     },
     [](const std::u16string& program) { return u"起動に失敗しました。(" + program + u" a b)"; }},
    {"problem database",
     [](const std::string& program) {
       g_szProblemDbProgram = PathFromNative(program);
       LaunchProblemDb(nullptr);
     },
     [](const std::u16string& program) { return u"起動に失敗しました。(" + program + u")"; }},
};

// A program of the tool menu or a sibling program that ends with an error
// while it is watched is told as well; one that starts well is not.
TEST_F(DesktopLaunchTest, ProgramsThatEndAtOnceWithAnErrorAreTold) {
  for (const Starter& c : kStarters) {
    for (int status : {0, 3}) {
      SCOPED_TRACE(std::string(c.name) + " status " + std::to_string(status));
      ui.boxes.clear();
      const std::string program = StandIn("tool", status);
      c.run(program);
      Settle();
      EXPECT_NE(Arguments(), "<none>");
      const std::u16string name = PathFromNative(program);
      EXPECT_EQ(Boxes(), status == 0 ? u"" : c.lead(name) + name + u" が終了コード 3 で終了しました。|");
    }
  }
}

// How a program ends long after it started is its own affair: a failure
// then tells nothing, whatever started it.
TEST_F(DesktopLaunchTest, ProgramsThatFailLongAfterTheyStartedAreNotTold) {
  for (const Starter& c : kStarters) {
    SCOPED_TRACE(c.name);
    ui.boxes.clear();
    const std::string program = HeldStandIn("tool", 3);
    c.run(program);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Started(); }, 20000));
    AdvanceWatchClock(60 * 60 * 1000);  // an hour later
    LetGo();
    Settle();
    EXPECT_EQ(Boxes(), u"");
  }
}

// The real wait of the record and problem databases, the stand-in's end
// seen at its first pause.
class EndAtFirstWait : public SiblingPort {
public:
  explicit EndAtFirstWait(std::function<void()> steps) : real_(Siblings()), steps_(std::move(steps)) {
    previous_ = SetSiblingPort(this);
  }
  ~EndAtFirstWait() override { SetSiblingPort(previous_); }
  SiblingWindow FindWindow(const char* windowClass) override { return real_.FindWindow(windowClass); }
  bool Start(const std::u16string& program) override { return real_.Start(program); }
  void Wait(int ms) override {
    if (steps_) std::exchange(steps_, nullptr)();
    real_.Wait(ms);
  }
  void Raise(SiblingWindow w) override { real_.Raise(w); }
  void SendKey(SiblingWindow w, SiblingKey key) override { real_.SendKey(w, key); }
  void SendRegister(SiblingWindow w) override { real_.SendRegister(w); }
  void SetWaitCursor(bool on) override { real_.SetWaitCursor(on); }

private:
  SiblingPort& real_;
  std::function<void()> steps_;
  SiblingPort* previous_;
};

// A sibling program that ends with an error while the program waits for its
// window is told once that wait is over, not in a box beneath it under the
// wait cursor.
TEST_F(DesktopLaunchTest, ASiblingsFailureIsToldAfterTheWaitForIt) {
  g_szProblemDbProgram = PathFromNative(TellingStandIn("tool", 3));
  // The stand-in has ended before the rest of the wait goes on.
  EndAtFirstWait port([this] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!TellingStandInGone() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(TellingStandInGone()) << "the stand-in did not end";
  });
  // As the program runs a command: from its event loop.
  QEventLoop loop;
  QTimer::singleShot(0, &loop, [&] {
    LaunchProblemDb(nullptr);
    EXPECT_EQ(Boxes(), u"") << "told while the program still waited";
    loop.quit();
  });
  loop.exec();
  Settle();
  const std::u16string name = g_szProblemDbProgram;
  EXPECT_EQ(Boxes(), u"起動に失敗しました。(" + name + u")" + name + u" が終了コード 3 で終了しました。|");
}

// Whatever this program holds open (a file, a lock, a socket, or a pipe it
// was started with) stays its own: a browser or mail program started for it
// outlives it and must not keep those open.
TEST_F(DesktopLaunchTest, HandedProgramsGetNoneOfTheProgramsDescriptors) {
  const std::string held = bin + "/held-open";
  const int fd = ::open(held.c_str(), O_WRONLY | O_CREAT, 0600);  // no close-on-exec
  ASSERT_GE(fd, 0);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const QString heldPipe = QFile::symLinkTarget(QString("/proc/self/fd/%1").arg(pipeFds[0]));
  const std::u16string record = g_szProgramFolder + u"a.zrf";
  QFile(QString::fromStdU16String(record)).open(QIODevice::WriteOnly);
  struct Door {
    const char* name;
    const char* program;
    std::function<void()> run;
  };
  const Door doors[] = {
      {"F1", "xdg-open", [] { CNarvoApp().OnHelp(); }},
      {"tool menu", "tool",
       [this] {
         g_szToolCommand[1] = PathFromNative(bin + "/tool");
         RunToolMenu(1);
       }},
      {"attachment mail", "xdg-email",
       [&record] {
         g_szRecordFilePath = record;
         g_Record.changeCount = 0;
         SendRecordByMapiMail(nullptr);
       }},
  };
  for (const Door& d : doors) {
    SCOPED_TRACE(d.name);
    DescriptorLister(d.program);
    d.run();
    Settle();
    QFile f(QString::fromStdString(bin + "/fds"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString fds = QString::fromUtf8(f.readAll());
    EXPECT_FALSE(fds.contains(u"held-open"_s)) << fds.toStdString();
    EXPECT_FALSE(fds.contains(heldPipe)) << fds.toStdString();
  }
  EXPECT_EQ(Boxes(), u"");
  ::close(fd);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

}  // namespace
