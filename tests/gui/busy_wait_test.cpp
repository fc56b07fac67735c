// Commands that wait on another program, the network or the printer (the
// mail program, an FTP upload, the sibling databases, a print job) in the
// running program: a second command, a close or a dropped file given during
// the wait does not run beneath the first, nor inside its message boxes, and
// is not dropped: it runs once the first has returned, in the order given,
// and nothing runs after a close that ended the program. Each stand-in
// (mail program, FTP server, sibling port, printer) holds until the test has
// given its steps, so every step lands inside the wait.
#include "view/busy_wait.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPageSize>
#include <QPrinter>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/command_table.h"
#include "app/file_commands.h"
#include "app/file_types.h"
#include "app/main_frame.h"
#include "app/narvo_app.h"
#include "app/narvo_doc.h"
#include "app/sibling_programs.h"
#include "output/ftp_upload.h"
#include "output/print_job.h"
#include "record/record.h"
#include "record/text.h"
#include "settings/ftp_env.h"
#include "tests/support/ftp_server.h"
#include "tests/support/progress_stop.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/recording_ui.h"
#include "view/narvo_view.h"
#include "view/sounds.h"

namespace {

const FtpServer* g_holdingServer = nullptr;

int Count(const std::u16string& text, const std::u16string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

bool WindowOpen() { return g_pMainFrame && g_pMainFrame->isVisible(); }

// Boxes that stay up a while, running an event loop as a real modal box
// does; each notes whether the main window was still open as it ended.
class ModalUi : public RecordingUi {
public:
  int MessageBox(const std::u16string& text, const std::u16string& caption, int flags) override {
    if (boxMs > 0) {
      QEventLoop loop;
      QTimer::singleShot(boxMs, &loop, &QEventLoop::quit);
      loop.exec();
    }
    windowOpenAtBoxEnd.push_back(WindowOpen());
    return RecordingUi::MessageBox(text, caption, flags);
  }
  int boxMs = 0;
  std::vector<bool> windowOpenAtBoxEnd;
};

// No audio behind the tests: the program's sounds go nowhere, and no audio
// threads are left to end beside the leak check at exit.
class SilentSounds : public SoundPort {
public:
  SilentSounds() { previous_ = SetSoundPort(this); }
  ~SilentSounds() override { SetSoundPort(previous_); }
  void PlayWarning() override {}
  void Beep() override {}
  void Preload(const std::u16string&) override {}
  void PlayResource(const std::u16string&) override {}
  bool PlayFile(const std::u16string&) override { return true; }

private:
  SoundPort* previous_;
};

// The record database, already running: the program's own pauses, and the
// test's steps at the first of them.
class SiblingStandIn : public SiblingPort {
public:
  explicit SiblingStandIn(std::function<void()> steps) : real_(Siblings()), steps_(std::move(steps)) {
    previous_ = SetSiblingPort(this);
  }
  ~SiblingStandIn() override { SetSiblingPort(previous_); }
  SiblingWindow FindWindow(const char*) override { return 7; }
  bool Start(const std::u16string&) override { return true; }
  void Wait(int ms) override {
    if (steps_) std::exchange(steps_, nullptr)();
    real_.Wait(ms);
    windowOpenAfterWait.push_back(WindowOpen());
  }
  void Raise(SiblingWindow) override {}
  void SendKey(SiblingWindow, SiblingKey) override {}
  void SendRegister(SiblingWindow) override {}
  void SetWaitCursor(bool) override {}

  std::vector<bool> windowOpenAfterWait;

private:
  SiblingPort& real_;
  std::function<void()> steps_;
  SiblingPort* previous_;
};

// A PDF file in place of the printer, three copies; the test's steps after
// the first page.
class PrinterStandIn : public PrintDevicePort {
public:
  PrinterStandIn(QString file, std::function<void()> steps) : file_(std::move(file)), steps_(std::move(steps)) {
    previous_ = SetPrintDevicePort(this);
  }
  ~PrinterStandIn() override { SetPrintDevicePort(previous_); }
  int RunPrintDialog(QPrinter& printer, QWidget*) override {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file_);
    printer.setResolution(300);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setCopyCount(3);
    return QDialog::Accepted;
  }
  void PageDone(int page) override {
    windowOpenAtPage.push_back(WindowOpen());
    if (page == stepsAtPage) steps_();
  }

  std::vector<bool> windowOpenAtPage;
  int stepsAtPage = 1;

private:
  QString file_;
  std::function<void()> steps_;
  PrintDevicePort* previous_;
};

class BusyWaitTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A mail program that logs its start and end and between them holds
    // until the test lets it go: one line on the gate for each program.
    const std::string bin = tools.path().toStdString();
    log = bin + "/log";
    gate = bin + "/gate";
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    gateFd = open(gate.c_str(), O_RDWR | O_CLOEXEC);  // never blocks; keeps reads waiting
    ASSERT_GE(gateFd, 0);
    MailProgram("echo start >> '" + log + "'\nread go < '" + gate + "'\necho end >> '" + log + "'\n");
    oldPath = std::getenv("PATH");
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    ASSERT_TRUE(app.InitInstance({}));
    file = home.Path().toStdU16String() + u"/game.zrf";
    ASSERT_TRUE(WriteFileBytes(file, "   1 ７六歩(77)\n"));
    ASSERT_EQ(OpenRecordFile(g_pView, file), 0);
    other = home.Path().toStdU16String() + u"/other.zrf";
    ASSERT_TRUE(WriteFileBytes(other, "   1 ２六歩(27)\n"));
  }
  void TearDown() override {
    // What the last command held runs first, as it would in the program.
    EXPECT_TRUE(QTest::qWaitFor([] { return !BusyWait::Active(); }, 15000));
    close(gateFd);  // a mail program still held reads its end and goes
    setenv("PATH", oldPath.c_str(), 1);
    g_Record.changeCount = 0;
    if (g_pMainFrame) g_pMainFrame->close();
    g_FtpTable = FtpTable();
    g_nFtpPort = 21;
    g_nFtpLowSpeedSeconds = 30;
  }
  void MailProgram(const std::string& body) { Program("xdg-email", body); }
  // A program of that name first on the PATH.
  void Program(const std::string& name, const std::string& body) {
    const std::string script = tools.path().toStdString() + "/" + name;
    FILE* f = std::fopen(script.c_str(), "w");
    std::fprintf(f, "#!/bin/sh\n%s", body.c_str());
    std::fclose(f);
    chmod(script.c_str(), 0755);
  }
  void LetTheMailProgramsGo(int count = 1) {
    const std::string lines(size_t(count), '\n');
    ASSERT_EQ(write(gateFd, lines.data(), lines.size()), ssize_t(lines.size()));
  }
  static void Trigger(int id) {
    g_pMainFrame->UpdateCommandUi();
    g_pMainFrame->ActionFor(id)->trigger();
  }
  // As the program runs a command: from its event loop. True when the main
  // window was still open as the command returned; atReturn looks at the
  // rest then.
  static bool TriggerFromEventLoop(int id, const std::function<void()>& atReturn = {}) {
    bool open = false;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
      Trigger(id);
      open = WindowOpen();
      if (atReturn) atReturn();
      loop.quit();
    });
    loop.exec();
    return open;
  }
  // Gives the steps once, at the first timer tick inside the command; the
  // stand-in holds the wait until the steps let it go.
  void DuringTheWait(std::function<void()> steps) {
    asker.callOnTimeout([this, steps] {
      if (!BusyWait::Active()) return;
      asker.stop();
      steps();
    });
    asker.start(0);
  }
  static bool WindowCloses() {
    return QTest::qWaitFor([] { return !WindowOpen(); }, 8000);
  }
  // A file dropped on the main window, as the window system delivers it.
  static void Drop(const std::u16string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdU16String(path))});
    const QPoint at = g_pMainFrame->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g_pMainFrame, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g_pMainFrame, &drop);
  }
  // A close from the window manager: it reaches the window at the next
  // round of events.
  static void PostWindowManagerClose() {
    QCoreApplication::postEvent(g_pMainFrame->windowHandle(), new QCloseEvent);
  }
  void AddDestination(const char16_t* name, const char16_t* folder = u"") {
    FtpDestination d;
    d.name = name;
    d.server = u"127.0.0.1";
    d.user = u"taro";
    d.password = u"secret";
    d.folder = folder;
    AddFtpDestination(g_FtpTable, d);
  }
  // A server that holds each upload (STOR) until the test releases it.
  void Serve(FtpServer::Mode mode = FtpServer::kWritable) {
    ftp.emplace(served.path().toStdString(), mode, "STOR");
    g_nFtpPort = ftp->Port();
  }
  // Two destinations on one server: its top folder and "second".
  void ServeTwoDestinations() {
    ASSERT_TRUE(QDir(served.path()).mkdir("second"));
    Serve();
    AddDestination(u"一");
    AddDestination(u"二", u"second");
  }
  int StatusCount(const char16_t* part) const {
    std::u16string all;
    for (const std::u16string& s : ui.status) all += s;
    return Count(all, part);
  }
  std::string Log() const {
    std::string b;
    ReadFileBytes(PathFromNative(log), b);
    return b;
  }

  PrivateHome home;
  SilentSounds sounds;
  ModalUi ui;
  QTimer asker;
  QTemporaryDir served;
  std::optional<FtpServer> ftp;
  QTemporaryDir tools;
  std::string log, gate, oldPath;
  int gateFd = -1;
  std::u16string file, other;
  CNarvoApp app;
};

TEST_F(BusyWaitTest, ASecondMailAndACloseDuringTheWaitComeAfterIt) {
  DuringTheWait([this] {
    Trigger(kCmdMapiMail);
    g_pMainFrame->close();
    LetTheMailProgramsGo(2);
  });
  std::string logAtReturn;
  EXPECT_TRUE(TriggerFromEventLoop(kCmdMapiMail, [&] { logAtReturn = Log(); }));
  EXPECT_EQ(logAtReturn, "start\nend\n");  // the second did not start beneath the first
  EXPECT_TRUE(QTest::qWaitFor([this] { return Log() == "start\nend\nstart\nend\n"; }, 8000));
  EXPECT_TRUE(WindowCloses());
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(BusyWaitTest, ASecondUploadDuringTheTransferComesAfterIt) {
  Serve();
  AddDestination(u"手元");
  ui.answers = {kIdYes, kIdYes};  // 送信しますか？ twice
  int startedThen = 0;
  DuringTheWait([&] {
    Trigger(kCmdSaveAndFtp);
    startedThen = StatusCount(u"FTP転送開始(");
    ftp->Release(2);
  });
  int doneAtReturn = 0;
  TriggerFromEventLoop(kCmdSaveAndFtp, [&] { doneAtReturn = StatusCount(u"FTP転送しました("); });
  EXPECT_EQ(startedThen, 1);  // not a second transfer beside the first
  EXPECT_EQ(doneAtReturn, 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return StatusCount(u"FTP転送しました(") == 2; }, 15000));
  EXPECT_EQ(StatusCount(u"FTP転送開始("), 2);
  ASSERT_EQ(ui.boxes.size(), 2u);  // the two questions
  EXPECT_TRUE(QFile::exists(served.path() + "/game.zrf"));
  EXPECT_TRUE(QDir(served.path()).entryList({"*.FTPTMP"}).isEmpty());
}

// A close asked for during the wait comes after the command, not inside the
// box that tells of its failure.
TEST_F(BusyWaitTest, ACloseDuringAFailedUploadComesAfterItsBox) {
  Serve(FtpServer::kReadOnly);  // refuses the file once it lets the upload through
  AddDestination(u"読むだけ");
  ui.boxMs = 300;
  DuringTheWait([this] {
    g_pMainFrame->close();
    ftp->Release();
  });
  EXPECT_TRUE(TriggerFromEventLoop(kCmdSaveAndFtp));
  ASSERT_EQ(ui.boxes.size(), 2u);  // the question, then the failure
  EXPECT_EQ(ui.boxes[1].text, u"ファイルのFTP転送に失敗しました(" + file + u")。");
  EXPECT_EQ(ui.windowOpenAtBoxEnd, (std::vector<bool>{true, true}));
  EXPECT_TRUE(WindowCloses());
}

TEST_F(BusyWaitTest, ACloseDuringAFailedMailComesAfterItsBox) {
  MailProgram("read go < '" + gate + "'\nexit 1\n");
  ui.boxMs = 300;
  DuringTheWait([this] {
    g_pMainFrame->close();
    LetTheMailProgramsGo();
  });
  EXPECT_TRUE(TriggerFromEventLoop(kCmdMapiMail));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, u"メールの作成に失敗しました。指定が正しくありません。(xdg-email の終了コード 1)");
  EXPECT_EQ(ui.windowOpenAtBoxEnd, std::vector<bool>{true});
  EXPECT_TRUE(WindowCloses());
}

// Nothing held runs between two destinations of one upload.
TEST_F(BusyWaitTest, WhatIsHeldDuringTheFirstDestinationComesAfterTheLast) {
  ServeTwoDestinations();
  ui.boxMs = 100;
  DuringTheWait([this] {
    Trigger(kCmdSaveAndFtp);
    g_pMainFrame->close();
    ftp->Release(4);  // both destinations, twice
  });
  int startedAtReturn = 0, doneAtReturn = 0;
  EXPECT_TRUE(TriggerFromEventLoop(kCmdSaveAndFtp, [&] {
    startedAtReturn = StatusCount(u"FTP転送開始(");
    doneAtReturn = StatusCount(u"FTP転送しました(");
  }));
  EXPECT_EQ(startedAtReturn, 2);
  EXPECT_EQ(doneAtReturn, 2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return StatusCount(u"FTP転送しました(") == 4; }, 15000));
  EXPECT_TRUE(WindowCloses());
}

// 中止 while the first destination's rename waits for the server's answer,
// and a close asked for then too: the rename had gone out, so the first
// takes its file and says so; the upload ends there and the second is not
// started. The box is gone once 中止 is pressed (it came back with a button
// that stopped nothing), and the window closes once the command has
// returned.
TEST_F(BusyWaitTest, 中止DuringTheFirstRenameEndsTheUploadThere) {
  ASSERT_TRUE(QDir(served.path()).mkdir("second"));
  ftp.emplace(served.path().toStdString(), FtpServer::kWritable, "RNTO");
  g_nFtpPort = ftp->Port();
  AddDestination(u"一");
  AddDestination(u"二", u"second");
  ui.answers = {kIdYes};  // 送信しますか？
  StopPresser presser;
  QSocketNotifier told(ftp->HeldFd(), QSocketNotifier::Read);
  int held = 0;
  QObject::connect(&told, &QSocketNotifier::activated, [&] {
    char line[16];
    if (read(ftp->HeldFd(), line, sizeof line) <= 0) return;
    if (++held > 1) return ftp->Release();  // a second rename is not held up
    presser.Press();
    g_pMainFrame->close();
  });
  // Once the stop is weighed, the boxes still there are counted on the
  // window's thread, and then the server answers.
  static int boxesAfterStop;
  boxesAfterStop = -1;
  g_holdingServer = &*ftp;
  g_pFtpStopWeighed = [] {
    QMetaObject::invokeMethod(qApp, [] { boxesAfterStop = ProgressBoxes(); }, Qt::BlockingQueuedConnection);
    g_holdingServer->Release();
  };
  EXPECT_TRUE(TriggerFromEventLoop(kCmdSaveAndFtp));
  g_pFtpStopWeighed = nullptr;
  EXPECT_EQ(held, 1);
  EXPECT_EQ(boxesAfterStop, 0);
  EXPECT_TRUE(QFile::exists(served.path() + "/game.zrf"));
  EXPECT_FALSE(QFile::exists(served.path() + "/second/game.zrf"));
  EXPECT_EQ(StatusCount(u"FTP転送開始("), 1);
  EXPECT_EQ(ui.status.back(), u"FTP転送しました(" + file + u" → 127.0.0.1)。");
  EXPECT_EQ(ui.boxes.size(), 1u);  // the question alone
  EXPECT_TRUE(WindowCloses());
}

// A drop during a wait is held like a command: the file opens once the
// waiting command has returned, and the command works on its own record.
TEST_F(BusyWaitTest, AFileDroppedDuringTheMailWaitOpensAfterIt) {
  DuringTheWait([this] {
    Drop(other);
    LetTheMailProgramsGo();
  });
  std::u16string recordAtReturn;
  TriggerFromEventLoop(kCmdMapiMail, [&] { recordAtReturn = g_szRecordFilePath; });
  EXPECT_EQ(recordAtReturn, file);
  EXPECT_TRUE(QTest::qWaitFor([&] { return g_szRecordFilePath == other; }, 8000));
}

TEST_F(BusyWaitTest, AFileDroppedDuringAnUploadIsNotSentToTheNextDestination) {
  ServeTwoDestinations();
  DuringTheWait([this] {
    Drop(other);
    ftp->Release(2);
  });
  std::u16string recordAtReturn;
  TriggerFromEventLoop(kCmdSaveAndFtp, [&] { recordAtReturn = g_szRecordFilePath; });
  EXPECT_TRUE(QFile::exists(served.path() + "/game.zrf"));
  EXPECT_TRUE(QFile::exists(served.path() + "/second/game.zrf"));
  EXPECT_FALSE(QFile::exists(served.path() + "/second/other.zrf"));
  EXPECT_EQ(recordAtReturn, file);
  EXPECT_TRUE(QTest::qWaitFor([&] { return g_szRecordFilePath == other; }, 8000));
}

// The sibling database's pauses hold what is given during them: the window
// stays open and the record stays the same until the command has returned.
TEST_F(BusyWaitTest, ACloseAndADropDuringTheSiblingsPauseComeAfterIt) {
  SiblingStandIn sibling([this] {
    Drop(other);
    g_pMainFrame->close();
  });
  std::u16string recordAtReturn;
  EXPECT_TRUE(TriggerFromEventLoop(kCmdRecordDbSearch, [&] { recordAtReturn = g_szRecordFilePath; }));
  EXPECT_EQ(sibling.windowOpenAfterWait, std::vector<bool>{true});
  EXPECT_EQ(recordAtReturn, file);
  EXPECT_TRUE(WindowCloses());
  EXPECT_EQ(g_szRecordFilePath, other);  // the drop came first
}

// The window manager's close reaches the window between two pages of a
// print job, though the window is disabled: every page is printed with the
// window open, and the window closes after the job.
TEST_F(BusyWaitTest, AWindowManagersCloseBetweenPagesComesAfterThePrintJob) {
  PrinterStandIn printer(tools.path() + "/out.pdf", PostWindowManagerClose);
  EXPECT_TRUE(TriggerFromEventLoop(kCmdPrintPosition));
  EXPECT_EQ(printer.windowOpenAtPage, (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(WindowCloses());
}

// The same close at the second page, and 中止 with it: the job ends there,
// and the close still waits for it.
TEST_F(BusyWaitTest, AWindowManagersCloseWith中止ComesAfterThePrintJob) {
  PrinterStandIn printer(tools.path() + "/out.pdf", [] {
    PostWindowManagerClose();
    g_pPrintAbortBox->Abort();
  });
  printer.stepsAtPage = 2;
  EXPECT_TRUE(TriggerFromEventLoop(kCmdPrintPosition));
  EXPECT_EQ(printer.windowOpenAtPage, (std::vector<bool>{true, true}));
  EXPECT_TRUE(WindowCloses());
}

// 中止 between two pages: the job still pumps events on its way out, and
// the window takes no input until it has ended; a key pressed on the board
// then does not step through the record beneath the job.
TEST_F(BusyWaitTest, After中止TheWindowTakesNoInputUntilThePrintJobEnds) {
  const int before = g_Record.moveNumber;
  PrinterStandIn printer(tools.path() + "/out.pdf", [before] {
    ASSERT_TRUE(g_pPrintAbortBox);
    g_pPrintAbortBox->Abort();
    const int key = before > 0 ? Qt::Key_Home : Qt::Key_End;
    QCoreApplication::postEvent(g_pView, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
  });
  int atReturn = -1;
  bool enabledAtReturn = false;
  EXPECT_TRUE(TriggerFromEventLoop(kCmdPrintPosition, [&] {
    atReturn = g_Record.moveNumber;
    enabledAtReturn = g_pMainFrame->isEnabled();
  }));
  EXPECT_EQ(printer.windowOpenAtPage, std::vector<bool>{true});
  EXPECT_EQ(atReturn, before);
  EXPECT_TRUE(enabledAtReturn);
}

// Closes, drops and 終了 given during one wait (or in one round of events,
// with no command waiting), on a changed record: they come in the order
// given; once the window has closed nothing after it runs, and a close the
// user cancelled is not asked again.
struct HeldOrderCase {
  const char* steps;  // c: a close, d: a drop, x: 終了 from the menu, s: a command that waits
  bool duringAWait;
  std::vector<int> answers;  // to 保存しますか？
  size_t questions;
  bool opened;  // the dropped file
  bool closed;  // the window
  const char* nameEnd = "";
};

void PrintTo(const HeldOrderCase& c, std::ostream* os) {
  *os << c.steps << (c.duringAWait ? " during a wait" : " in one round");
}

class HeldOrderTest : public BusyWaitTest, public ::testing::WithParamInterface<HeldOrderCase> {};

TEST_P(HeldOrderTest, InTheOrderGivenAndNothingAfterTheWindow) {
  const HeldOrderCase& c = GetParam();
  g_Record.changeCount = 1;
  ui.answers.assign(c.answers.begin(), c.answers.end());
  bool given = false;
  const auto steps = [this, &c, &given] {
    for (const char* s = c.steps; *s; ++s) {
      if (*s == 'c') g_pMainFrame->close();
      else if (*s == 'x') Trigger(kCmdAppExit);
      else if (*s == 's') Trigger(kCmdLaunchRecordDb);
      else Drop(other);
    }
    given = true;
  };
  std::optional<SiblingStandIn> sibling;  // also for the held command that waits
  if (c.duringAWait) {
    sibling.emplace(steps);
    EXPECT_TRUE(TriggerFromEventLoop(kCmdLaunchRecordDb));
  } else {
    QTimer::singleShot(0, steps);
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return given && !BusyWait::Active(); }, 8000));
  sibling.reset();
  EXPECT_EQ(ui.boxes.size(), c.questions);
  for (const RecordedBox& box : ui.boxes) EXPECT_EQ(box.caption, u"棋譜保存");
  EXPECT_EQ(ui.windowOpenAtBoxEnd, std::vector<bool>(c.questions, true));  // never asked after the window went
  EXPECT_EQ(g_szRecordFilePath, c.opened ? other : file);
  EXPECT_EQ(!WindowOpen(), c.closed);
}

INSTANTIATE_TEST_SUITE_P(
    ClosesAndDrops, HeldOrderTest,
    ::testing::Values(HeldOrderCase{"cd", true, {kIdNo}, 1, false, true},  // the drop never comes
                      HeldOrderCase{"dc", true, {kIdNo}, 1, true, true},   // the drop asks; the close has nothing to ask
                      HeldOrderCase{"cc", true, {kIdCancel}, 1, false, false},
                      HeldOrderCase{"cdc", true, {kIdCancel, kIdNo}, 2, true, false},
                      // the window kept: the drop after the close still comes
                      HeldOrderCase{"cd", true, {kIdCancel, kIdNo}, 2, true, false, "ButKept"},
                      HeldOrderCase{"xd", true, {kIdNo}, 1, false, true},
                      // 終了 after a held command that waited in its turn
                      HeldOrderCase{"sxd", true, {kIdNo}, 1, false, true},
                      HeldOrderCase{"sxd", true, {kIdCancel, kIdNo}, 2, true, false, "ButKept"},
                      HeldOrderCase{"dc", false, {kIdNo}, 1, true, true}),
    [](const ::testing::TestParamInfo<HeldOrderCase>& info) {
      return std::string(info.param.steps) + (info.param.duringAWait ? "DuringAWait" : "InOneRound") +
             info.param.nameEnd;
    });

}  // namespace
