// Changes of the open record, each made through its own command, dialog or
// game step, and the record then left by every way there is: 開く, a dropped
// file, 次のファイル, 終了 and the session ending. A change is always asked
// about (and Cancel keeps it); an OK that changed nothing, or a change undone
// back to the file, asks nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/game_play.h"
#include "app/file_commands.h"
#include "app/main_frame.h"
#include "app/narvo_app.h"
#include "app/narvo_doc.h"
#include "record/board.h"
#include "record/record.h"
#include "record/record_reader.h"
#include "record/text.h"
#include "settings/comment_dialogs_qt.h"
#include "settings/new_game_sheet_qt.h"
#include "settings/small_dialogs_qt.h"
#include "settings/env.h"
#include "tests/support/dialog_steps.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/record_dump.h"
#include "tests/support/recording_ui.h"
#include "view/board_drawing.h"
#include "view/board_geometry.h"
#include "view/narvo_view.h"
#include "view/position_edit.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const char kHead[] =
    "#ZRF version=2.0 encoding=UTF-8\n"
    "手合割：平手　　\n"
    "先手：甲\n"
    "後手：乙\n"
    "終了日時：2024/01/06(土) 12:00:00\n"
    "手数----指手---------消費時間--\n"
    "*初手から\n"
    "   1 ７六歩(77)   ( 0:03/00:00:03)\n"
    "   2 ３四歩(33)   ( 0:04/00:00:04)\n"
    "   3 ２六歩(27)   ( 0:05/00:00:08)\n";
const std::string kPlain = kHead;
const std::string kSuspended = kPlain + "   4 中断         ( 0:00/00:00:04)\n";
const std::string kResigned = kPlain + "   4 投了         ( 0:00/00:00:04)\n";
// The start position bookmarked.
const std::string kMarked = std::string(kHead).insert(kPlain.find("   1 "), "&開始\n");
// A position alone: no names, no moves.
const std::string kBare =
    "#ZRF version=2.0 encoding=UTF-8\n手合割：平手　　\n手数----指手---------消費時間--\n";
// A variation at move 3.
const std::string kBranched = std::string(kHead).insert(kPlain.size() - 1, "+") +
                              "\n変化：3手\n   3 １六歩(17)   ( 0:01/00:00:05)\n";
// Moves without dates (and without any other item a layout empties).
const std::string kUndated = std::string(kHead).erase(kPlain.find("終了日時"), kPlain.find("手数") - kPlain.find("終了日時"));
// Moves without times.
const std::string kUntimed =
    "#ZRF version=2.0 encoding=UTF-8\n手合割：平手　　\n先手：甲\n後手：乙\n"
    "終了日時：2024/01/06(土) 12:00:00\n手数----指手---------消費時間--\n*初手から\n"
    "   1 ７六歩(77)   ( 0:00/00:00:00)\n   2 ３四歩(33)   ( 0:00/00:00:00)\n";
// The second player's king alone on the board, every other piece in the box.
const std::string kLoneKing = [] {
  std::string s = "#ZRF version=2.0 encoding=UTF-8\n手合割：その他　\n後手の持駒：なし\n"
                  "  ９ ８ ７ ６ ５ ４ ３ ２ １\n+---------------------------+\n";
  const char* ranks[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
  for (const char* rank : ranks) {
    s += "|";
    for (int file = 9; file >= 1; --file) s += file == 5 && rank == ranks[0] ? "v玉" : " ・";
    s += std::string("|") + rank + "\n";
  }
  return s + "+---------------------------+\n先手の持駒：なし\n手数----指手---------消費時間--\n";
}();

class UnsavedChangesTest;
using Change = std::function<void(UnsavedChangesTest&)>;

struct Row {
  const char* name;
  const std::string* file;  // what a.zrf holds
  Change change;
  bool asks;   // the record differs from its file afterwards
  bool named;  // the record still has its file, and so a next file
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

enum Way { kOpen, kDrop, kNext, kRecent, kPaste, kNewGame, kEdit, kQuit, kExit };

class UnsavedChangesTest : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    app = std::make_unique<CNarvoApp>();
    ASSERT_TRUE(app->InitInstance({}));
    folder = (home.Path() + u"/records/"_qs).toStdU16String();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdU16String(folder)));
    ASSERT_TRUE(WriteFileBytes(folder + u"b.zrf", kPlain));
    g_szRecordFolder = folder;
    g_bConfirmSave = 1;     // 棋譜保存確認
    g_bAutoEndDate = 1;     // 終了日時自動設定
    g_bAskReplayOnLoad = 0;
    g_nLoadPosition = 0;
    g_nDefaultFormat = 0;   // 標準棋譜: ZRF
    g_bSaveUtf8 = 0;
    SetFileDialog([this](CNarvoView*, FileDialogRequest& r) {
      ++fileDialogs;
      if (!r.save || saveAs.empty()) return FileDialogResult{};  // cancelled
      r.fileName = saveAs.front().first;
      r.filterIndex = saveAs.front().second;
      saveAs.pop_front();
      return FileDialogResult{1, 0};
    });
    g_pRunNewGameSheet = [](CNarvoView*, NewGameValues&) {
      ++newGameSheets;
      return false;  // cancelled
    };
    SetSaveChoiceDialog([this](CNarvoView*, const std::u16string&) {
      ++saveChoices;
      if (choices.empty()) return int(kSaveNot);
      const int choice = choices.front();
      choices.pop_front();
      return choice;
    });
  }
  void TearDown() override {
    if (g_pMainFrame && g_pMainFrame->isVisible()) {
      ui.answers = {kIdNo};
      g_pMainFrame->close();
    }
    SetFileDialog(nullptr);
    SetSaveChoiceDialog(nullptr);
    g_pRunNewGameSheet = RunNewGameSheet;
    app.reset();
    // A way out that went on into editing ends here, not in the next test.
    g_AppMode = kModeView;
    g_bEditing = 0;
  }

 public:
  // A command as the menu gives it: enabled by its rule, then triggered.
  void Command(int id) {
    g_pMainFrame->UpdateCommandUi();
    QAction* a = g_pMainFrame->ActionFor(id);
    ASSERT_NE(a, nullptr) << id;
    ASSERT_TRUE(a->isEnabled()) << id;
    a->trigger();
  }
  void OkComment(const char16_t* typed) {
    steps.Script({[typed](QDialog& d) {
      if (typed) static_cast<CCommentDlg&>(d).Edit()->setPlainText(QString::fromStdU16String(typed));
      return DialogSteps::Ok(d);
    }});
    Command(kCmdEditComment);
  }
  void OkDialog(int id) {
    steps.Script({DialogSteps::Ok});
    Command(id);
  }
  static QPoint At(int square) {
    const PixelRect r = SquareRect(CurrentCellSize(), square, g_bBoardFlipped != 0);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void DragOnBoard(int from, int to) {
    QTest::mousePress(g_pView, Qt::LeftButton, Qt::NoModifier, At(from));
    QMouseEvent move(QEvent::MouseMove, QPointF(At(to)), g_pView->mapToGlobal(QPointF(At(to))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g_pView, &move);
    QTest::mouseRelease(g_pView, Qt::LeftButton, Qt::NoModifier, At(to));
  }

  // a.zrf as the row has it, opened afresh, then the row's change.
  void OpenAndChange(const Row& row) {
    ASSERT_TRUE(WriteFileBytes(folder + u"a.zrf", *row.file));
    ASSERT_EQ(OpenRecordFile(g_pView, folder + u"a.zrf"), 0);
    ASSERT_EQ(g_Record.changeCount, 0);
    // Each way out starts as the first did.
    for (const char16_t* other : {u"c.csa", u"c.gam", u"c.bod", u"c.txt", u"c.zr2", u"a.zr2"})
      QFile::remove(QString::fromStdU16String(folder + other));
    ui.answers.clear();
    saveChoices = 0;
    row.change(*this);
    ASSERT_EQ(g_AppMode, kModeView);
  }

  void Leave(Way way) {
    switch (way) {
      case kOpen:
        Command(kCmdFileOpen);
        break;
      case kDrop: {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdU16String(folder + u"b.zrf"))});
        // As the window system delivers it: the drag enters, then drops.
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g_pMainFrame, &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g_pMainFrame, &drop);
        ASSERT_TRUE(drop.isAccepted());
        // The drop is taken once the drag has finished: at the next turn of the loop.
        QCoreApplication::sendPostedEvents();
        break;
      }
      case kNext:
        Command(kCmdOpenNextFile);
        break;
      case kRecent: {
        CMainFrame::AddRecentFile(folder + u"b.zrf");
        g_pMainFrame->UpdateCommandUi();
        QMenu* list = g_pMainFrame->ActionFor(kCmdRecentFiles)->menu();
        ASSERT_NE(list, nullptr);
        emit list->aboutToShow();
        ASSERT_FALSE(list->actions().isEmpty());
        list->actions().front()->trigger();
        break;
      }
      case kPaste:
        QGuiApplication::clipboard()->setText(QString::fromStdString(kPlain));
        Command(kCmdPaste);
        break;
      case kNewGame:
        Command(kCmdNewGame);
        break;
      case kEdit:
        Command(kCmdPositionEdit);
        break;
      case kQuit: {
        // The session ends: the window system asks the program to quit.
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        break;
      }
      case kExit:
        Command(kCmdAppExit);
        break;
    }
  }

  int SaveQuestions() const {
    int n = 0;
    for (const RecordedBox& b : ui.boxes) n += b.caption == u"棋譜保存";
    return n;
  }

  PrivateHome home;
  RecordingUi ui;
  DialogSteps steps;
  std::unique_ptr<CNarvoApp> app;
  std::u16string folder;
  int fileDialogs = 0, saveChoices = 0;
  static inline int newGameSheets = 0;
  std::deque<int> choices;  // answers of the save dialog at a game's end
  // Save As: the path and the type index the dialog comes back with.
  std::deque<std::pair<std::u16string, int>> saveAs;
};

TEST_P(UnsavedChangesTest, EveryWayOutAsksExactlyWhenTheRecordDiffersFromItsFile) {
  const Row& row = GetParam();
  std::vector<Way> ways = {kOpen, kDrop};
  if (row.named) ways.push_back(kNext);
  for (Way more : {kRecent, kPaste, kNewGame, kEdit}) ways.push_back(more);
  // Last: without a question the program is gone.
  if (row.asks) ways.push_back(kQuit);
  ways.push_back(kExit);
  for (Way way : ways) {
    SCOPED_TRACE(int(way));
    OpenAndChange(row);
    if (HasFatalFailure()) return;
    // The caption marks a changed record that has a name.
    if (g_szRecordFileName != g_szUntitled) {
      EXPECT_EQ(g_pMainFrame->windowTitle().contains(u" *"_s), row.asks);
    }
    const std::string kept = DumpRecord(g_Record);
    const std::u16string name = g_szRecordFileName;
    ui.boxes.clear();
    ui.answers = {kIdCancel};
    fileDialogs = 0;
    newGameSheets = 0;
    Leave(way);
    if (row.asks) {
      ASSERT_EQ(SaveQuestions(), 1);
      const std::u16string& text = ui.boxes.back().text;
      EXPECT_EQ(text.rfind(u"棋譜(" + folder, 0), 0u);
      EXPECT_TRUE(text.ends_with(u")を保存しますか？")) << Utf16ToUtf8(text);
      // Cancel: the change stays, and so does the program.
      EXPECT_EQ(DumpRecord(g_Record), kept);
      EXPECT_EQ(g_szRecordFileName, name);
      EXPECT_EQ(fileDialogs, 0);
      EXPECT_EQ(newGameSheets, 0);
      EXPECT_EQ(g_AppMode, kModeView);
      EXPECT_TRUE(g_pMainFrame->isVisible());
    } else {
      EXPECT_EQ(SaveQuestions(), 0);
      if (way == kOpen) {
        EXPECT_EQ(fileDialogs, 1);
      } else if (way == kExit) {
        EXPECT_FALSE(g_pMainFrame && g_pMainFrame->isVisible());
      } else if (way == kPaste) {
        EXPECT_EQ(g_szRecordFileName, g_szUntitled);
      } else if (way == kNewGame) {
        EXPECT_EQ(newGameSheets, 1);
      } else if (way == kEdit) {
        EXPECT_EQ(g_AppMode, kModeEdit);
        Command(kCmdPositionEdit);
      } else {
        EXPECT_EQ(g_szRecordFileName, u"b.zrf");
      }
    }
  }
}

// Still editing the position: closing asks first whether to end the program,
// then about the record; a drop asks about the record.
TEST_F(UnsavedChangesTest, LeavingWhileStillEditingAsksAboutTheSetUp) {
  ASSERT_TRUE(WriteFileBytes(folder + u"a.zrf", kPlain));
  ASSERT_EQ(OpenRecordFile(g_pView, folder + u"a.zrf"), 0);
  Command(kCmdPositionEdit);
  Command(kCmdEditChangeTurn);
  const std::string kept = DumpRecord(g_Record);
  ui.answers = {kIdYes, kIdCancel};
  Command(kCmdAppExit);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, u"プログラムを終了しますか？");
  EXPECT_EQ(ui.boxes[1].caption, u"棋譜保存");
  EXPECT_TRUE(g_pMainFrame->isVisible());

  ui.boxes.clear();
  ui.answers = {kIdCancel};
  Leave(kDrop);
  EXPECT_EQ(SaveQuestions(), 1);
  EXPECT_EQ(DumpRecord(g_Record), kept);
  EXPECT_EQ(g_AppMode, kModeEdit);
  Command(kCmdPositionEdit);
}

// はい at the question saves the record in the record folder. A save that
// could not keep all of it (characters Shift_JIS lacks, the times of a move
// list) leaves the record open as it was at every way out, and one box says
// which file lacks what and how to keep it.
TEST_F(UnsavedChangesTest, YesAfterASaveThatKeptOnlyPartLeavesTheRecordOpen) {
  struct Case {
    const char* name;
    int format;  // 標準棋譜
    const char16_t* comment;
    const char16_t* saved;  // where the question saves
    const char16_t* inFile;
    const char16_t* told;  // how to keep what is missing
  } const kCases[] = {
      {"characters Shift_JIS lacks", 0, u"Café 😀", u"a.zrf", u"*Caf? ?",
       u"「ツール」の「各種設定」の「棋譜」ページで「UTF8で保存」をオン"},
      {"times in a move list", 1, u"書き直し", u"a.zr2", u"*書き直し", u"「名前を付けて保存」で「棋譜(*.zrf)」"},
  };
  for (const Case& c : kCases) {
    for (Way way : {kOpen, kDrop, kNext, kRecent, kPaste, kNewGame, kEdit, kQuit, kExit}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(way)));
      g_nDefaultFormat = c.format;
      const Row row{c.name, &kPlain, [&c](UnsavedChangesTest& t) { t.OkComment(c.comment); }, true, true};
      OpenAndChange(row);
      if (HasFatalFailure()) return;
      const std::string kept = DumpRecord(g_Record);
      ui.boxes.clear();
      ui.answers = {kIdYes};
      fileDialogs = 0;
      newGameSheets = 0;
      Leave(way);
      ASSERT_EQ(SaveQuestions(), 1);
      // The question, then one box.
      ASSERT_EQ(ui.boxes.size(), 2u);
      const RecordedBox& told = ui.boxes[1];
      EXPECT_TRUE(told.flags & kMbIconWarning);
      EXPECT_TRUE(told.text.starts_with(u"棋譜(" + folder + c.saved + u")を保存しましたが")) << Utf16ToUtf8(told.text);
      EXPECT_NE(told.text.find(c.told), std::u16string::npos) << Utf16ToUtf8(told.text);
      EXPECT_TRUE(told.text.ends_with(u"棋譜は閉じずに、このまま開いておきます。")) << Utf16ToUtf8(told.text);
      std::string bytes;
      ASSERT_TRUE(ReadFileBytes(folder + c.saved, bytes));
      EXPECT_NE(bytes.find(Utf16ToAnsi(c.inFile)), std::string::npos);
      // Nothing went on: the record is open as it was, still to be saved.
      EXPECT_EQ(DumpRecord(g_Record), kept);
      EXPECT_EQ(g_szRecordFileName, u"a.zrf");
      EXPECT_NE(g_Record.changeCount, 0);
      EXPECT_EQ(fileDialogs, 0);
      EXPECT_EQ(newGameSheets, 0);
      EXPECT_EQ(g_AppMode, kModeView);
      EXPECT_TRUE(g_pMainFrame->isVisible());
    }
  }
}

// はい at the question, where the record folder already holds a file of the
// name and the user keeps it: Save As, in any type. What the question's box
// names is the file that was written; a save that fails (there, or in a
// record folder that is gone) says so once; and either way nothing goes on
// but a save that kept the whole record.
TEST_F(UnsavedChangesTest, YesThatEndsInSaveAsOrFailsTellsOnceOfWhatWasWritten) {
  struct Case {
    const char16_t* name;  // typed in Save As; none: the record folder is gone
    int index;
    const char16_t* written;  // what was written; empty: nothing
    bool goesOn;
  } const kCases[] = {
      {u"c.zr2", 2, u"c.zr2", false},  // the times
      {u"c.csa", 3, u"c.csa", false},  // the date's weekday
      {u"c.bod", 4, u"c.bod", false},  // the moves
      {u"c.gam", 5, u"c.gam", false},
      {u"c.txt", 6, u"c.txt", false},
      {u"none/c.zrf", 1, u"", false},  // no such folder
      {nullptr, 0, u"", false},
      {u"c.zrf", 1, u"c.zrf", true},     // last: the program is gone
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name ? Utf16ToUtf8(c.name) : "gone");
    g_nDefaultFormat = 1;  // the question saves a.zr2, which is there
    const Row row{"comment", &kPlain, [](UnsavedChangesTest& t) { t.OkComment(u"書き直し"); }, true, true};
    OpenAndChange(row);
    if (HasFatalFailure()) return;
    QFile::remove(QString::fromStdU16String(folder + u"c.zrf"));
    ASSERT_TRUE(WriteFileBytes(folder + u"a.zr2", kPlain));
    const std::string kept = DumpRecord(g_Record);
    ui.boxes.clear();
    ui.answers = {kIdYes, kIdNo};  // save; keep a.zr2
    saveAs = {{folder + (c.name ? c.name : u""), c.index}};
    if (!c.name) g_szRecordFolder = folder + u"gone/";
    fileDialogs = 0;
    Leave(kExit);
    if (c.goesOn) {
      EXPECT_FALSE(g_pMainFrame && g_pMainFrame->isVisible());
      EXPECT_EQ(ui.boxes.size(), 2u);
      return;
    }
    EXPECT_EQ(fileDialogs, c.name ? 1 : 0);
    // The question, the question about a.zr2 (when it is there), then one box.
    ASSERT_EQ(ui.boxes.size(), c.name ? 3u : 2u);
    const std::u16string& told = ui.boxes.back().text;
    if (*c.written) {
      EXPECT_TRUE(told.starts_with(u"棋譜(" + folder + c.written + u")を保存しましたが")) << Utf16ToUtf8(told);
      EXPECT_TRUE(told.ends_with(u"棋譜は閉じずに、このまま開いておきます。")) << Utf16ToUtf8(told);
    } else {
      EXPECT_NE(told.find(u"保存エラー"), std::u16string::npos) << Utf16ToUtf8(told);
    }
    EXPECT_EQ(DumpRecord(g_Record), kept);
    EXPECT_NE(g_Record.changeCount, 0);
    EXPECT_TRUE(g_pMainFrame->windowTitle().contains(u" *"_s));
    EXPECT_TRUE(g_pMainFrame->isVisible());
  }
}

void EditThen(UnsavedChangesTest& t, int command) {
  t.Command(kCmdPositionEdit);
  t.Command(command);
  t.Command(kCmdPositionEdit);  // and out again
}

void SaveAsThen(UnsavedChangesTest& t, const char16_t* name, int index) {
  t.saveAs = {{t.folder + name, index}};
  t.Command(kCmdFileSaveAs);
  ASSERT_EQ(g_szRecordFileName, name);
}

const Row kRows[] = {
    {"TsumeLayout", &kPlain, [](UnsavedChangesTest& t) { EditThen(t, kCmdEditTsumeLayout); }, true,
     false},
    {"ChangeOfTurn", &kPlain, [](UnsavedChangesTest& t) { EditThen(t, kCmdEditChangeTurn); }, true,
     false},
    // Each layout command on a record whose header holds none of the items
    // a layout empties.
    {"TsumeLayoutWithoutHeaderItems", &kBare, [](UnsavedChangesTest& t) { EditThen(t, kCmdEditTsumeLayout); },
     true, false},
    {"TsumeLayoutOfMovesWithoutDates", &kUndated,
     [](UnsavedChangesTest& t) { EditThen(t, kCmdEditTsumeLayout); }, true, false},
    {"AllToBoxWithoutHeaderItems", &kBare, [](UnsavedChangesTest& t) { EditThen(t, kCmdEditAllToBox); }, true,
     false},
    {"BoxToGoteHandWithoutHeaderItems", &kLoneKing,
     [](UnsavedChangesTest& t) { EditThen(t, kCmdEditBoxToGoteHand); }, true, false},
    {"EvenLayoutWithoutHeaderItems", &kLoneKing, [](UnsavedChangesTest& t) { EditThen(t, kCmdEditEvenLayout); },
     true, false},
    {"SidesSwappedWithoutHeaderItems", &kBare, [](UnsavedChangesTest& t) { EditThen(t, kCmdEditSwapSides); },
     true, false},
    // A move list holds no times.
    {"TimesSavedAsZr2ThenOverwritten", &kPlain,
     [](UnsavedChangesTest& t) {
       SaveAsThen(t, u"c.zr2", 2);
       ASSERT_NE(g_Record.changeCount, 0);
       t.Command(kCmdFileSave);
     },
     true, false},
    {"PieceDragged", &kPlain,
     [](UnsavedChangesTest& t) {
       t.Command(kCmdPositionEdit);
       t.DragOnBoard(77, 76);
       ASSERT_NE(g_Board.squares[76], 0);
       t.Command(kCmdPositionEdit);
     },
     true, false},
    {"PieceTurnedByARightClick", &kPlain,
     [](UnsavedChangesTest& t) {
       t.Command(kCmdPositionEdit);
       const int before = g_Board.squares[77];
       QTest::mouseClick(g_pView, Qt::RightButton, Qt::NoModifier, t.At(77));
       ASSERT_NE(g_Board.squares[77], before);
       t.Command(kCmdPositionEdit);
     },
     true, false},
    {"BookmarkThenCommentOkUnchanged", &kPlain,
     [](UnsavedChangesTest& t) {
       t.OkDialog(kCmdRegisterSiori);
       ASSERT_EQ(g_Record.bookmarkCount, 1);
       t.OkComment(nullptr);
     },
     true, true},
    {"MergeThenCommentOkUnchanged", &kPlain,
     [](UnsavedChangesTest& t) {
       QGuiApplication::clipboard()->setText(u"   1 ２六歩(27)\n   2 ８四歩(83)\n"_qs);
       t.Command(kCmdMerge);
       ASSERT_NE(g_Record.Root()->firstChild->nextSibling, nullptr);
       t.OkComment(nullptr);
     },
     true, true},
    {"BookmarkThenALaterChangeUndone", &kPlain,
     [](UnsavedChangesTest& t) {
       t.OkDialog(kCmdRegisterSiori);
       t.OkComment(u"書き足し");
       t.Command(kCmdUndo);
       ASSERT_EQ(g_Record.bookmarkCount, 1);
       t.OkComment(nullptr);
     },
     true, true},
    {"FileMoveTakenBackInAGame", &kPlain,
     [](UnsavedChangesTest& t) {
       t.Command(kCmdGotoEnd);
       t.Command(kCmdContinueGame);
       t.Command(kCmdTakeBack);
       t.Command(kCmdEndInput);
       ASSERT_EQ(GetLineLength(g_Record), 2);
     },
     true, true},
    {"ResumedAtTheSuspension", &kSuspended,
     [](UnsavedChangesTest& t) {
       t.Command(kCmdGotoEnd);
       t.Command(kCmdResumeGame);
       t.Command(kCmdEndInput);
       ASSERT_EQ(GetLineLength(g_Record), 3);
     },
     true, true},
    {"ResumedFromTheStartOfAResignedGame", &kResigned,
     [](UnsavedChangesTest& t) {
       t.Command(kCmdResumeGame);
       t.Command(kCmdEndInput);
       ASSERT_EQ(GetLineLength(g_Record), 3);
     },
     true, true},
    {"CommentThenResumed", &kResigned,
     [](UnsavedChangesTest& t) {
       t.OkComment(u"書き直し");
       t.Command(kCmdResumeGame);
       t.Command(kCmdEndInput);
     },
     true, true},
    {"ResignationSavedThenResumed", &kPlain,
     [](UnsavedChangesTest& t) {
       t.Command(kCmdGotoEnd);
       t.Command(kCmdContinueGame);
       t.choices = {kSaveOverwrite};
       t.Command(kCmdResign);
       ASSERT_EQ(g_Record.changeCount, 0);  // saved at the game's end
       t.Command(kCmdResumeGame);
       t.Command(kCmdEndInput);
       ASSERT_EQ(GetLineLength(g_Record), 3);
     },
     true, true},
    {"ChangeSavedAtTheQuestionThenUndone", &kPlain,
     [](UnsavedChangesTest& t) {
       t.OkComment(u"書き直し");
       t.ui.answers = {kIdYes};  // saved, then the open dialog cancelled
       t.Command(kCmdFileOpen);
       ASSERT_EQ(g_Record.changeCount, 0);
       t.Command(kCmdUndo);  // back to what the file held before that save
     },
     true, true},
    {"VariationsSavedAsCsa", &kBranched,
     [](UnsavedChangesTest& t) {
       t.saveAs = {{t.folder + u"c.csa", 3}};
       t.ui.answers = {kIdYes};  // CSA形式では分岐を保存できませんが、継続しますか？
       t.Command(kCmdFileSaveAs);
       ASSERT_EQ(g_szRecordFileName, u"c.csa");
     },
     true, false},
    {"VariationMergedThenCsaOverwritten", &kUndated,
     [](UnsavedChangesTest& t) {
       t.saveAs = {{t.folder + u"c.csa", 3}};
       t.Command(kCmdFileSaveAs);
       ASSERT_EQ(g_Record.changeCount, 0);
       QGuiApplication::clipboard()->setText(u"   1 ２六歩(27)\n   2 ８四歩(83)\n"_qs);
       t.Command(kCmdMerge);
       t.Command(kCmdFileSave);
     },
     true, false},
    {"BookmarkSavedAsCsa", &kPlain,
     [](UnsavedChangesTest& t) {
       t.OkDialog(kCmdRegisterSiori);
       t.saveAs = {{t.folder + u"c.csa", 3}};
       t.Command(kCmdFileSaveAs);
     },
     true, false},
    {"CommentSavedAsCsaWithAWeekdayInItsDate", &kPlain,
     [](UnsavedChangesTest& t) {
       t.OkComment(u"書き直し");
       SaveAsThen(t, u"c.csa", 3);
     },
     true, false},
    {"CommentSavedAsEnglish", &kPlain,
     [](UnsavedChangesTest& t) {
       t.OkComment(u"書き直し");
       t.saveAs = {{t.folder + u"c.gam", 5}};
       t.Command(kCmdFileSaveAs);
     },
     true, false},
    {"SavedAsEnglishUnchanged", &kPlain,
     [](UnsavedChangesTest& t) {
       t.saveAs = {{t.folder + u"c.gam", 5}};
       t.Command(kCmdFileSaveAs);
       ASSERT_EQ(g_szRecordFileName, u"c.gam");
     },
     true, false},
    {"CommentSaveFailed", &kPlain,
     [](UnsavedChangesTest& t) {
       t.OkComment(u"書き直し");
       t.saveAs = {{t.folder + u"missing/c.zrf", 1}};
       t.Command(kCmdFileSaveAs);
       ASSERT_EQ(t.ui.boxes.back().text.rfind(u"棋譜保存エラー", 0), 0u);
     },
     true, true},
    {"SavedChangedUndoneRedone", &kPlain,
     [](UnsavedChangesTest& t) {
       t.OkComment(u"書き直し");
       t.Command(kCmdFileSave);
       t.OkComment(u"もう一度");
       t.Command(kCmdUndo);
       ASSERT_EQ(g_Record.changeCount, 0);
       t.Command(kCmdRedo);
     },
     true, true},
    {"GameMovePlayedResignedNotSaved", &kPlain,
     [](UnsavedChangesTest& t) {
       t.Command(kCmdGotoEnd);
       t.Command(kCmdContinueGame);
       t.DragOnBoard(83, 84);
       ASSERT_EQ(GetLineLength(g_Record), 4);
       t.Command(kCmdResign);
       ASSERT_EQ(t.saveChoices, 1);
     },
     true, true},
    {"TimeEdited", &kPlain,
     [](UnsavedChangesTest& t) {
       t.Command(kCmdGotoEnd);
       t.steps.Script({[](QDialog& d) {
         static_cast<CTimeDlg&>(d).SecondsEdit()->SetText("9");
         return DialogSteps::Ok(d);
       }});
       t.Command(kCmdEditTime);
       ASSERT_EQ(g_Record.current->seconds, 9);
     },
     true, true},
    {"PlayersSwapped", &kPlain,
     [](UnsavedChangesTest& t) {
       t.steps.Script({[](QDialog& d) {
         static_cast<CPlayerProDlg&>(d).SwapButton()->click();
         return DialogSteps::Ok(d);
       }});
       t.Command(kCmdPlayerNames);
       ASSERT_EQ(g_Record.header.firstPlayer, u"乙");
     },
     true, true},
    {"MovesSavedAsPosition", &kPlain,
     [](UnsavedChangesTest& t) {
       t.OkComment(u"書き直し");
       t.saveAs = {{t.folder + u"c.bod", 4}};
       t.Command(kCmdFileSaveAs);
       ASSERT_TRUE(QFile::exists(QString::fromStdU16String(t.folder + u"c.bod")));
     },
     true, true},
    {"SetUpSavedAsPositionWithoutItsPlayers", &kPlain,
     [](UnsavedChangesTest& t) {
       EditThen(t, kCmdEditChangeTurn);
       t.saveAs = {{t.folder + u"c.bod", 4}};
       t.Command(kCmdFileSaveAs);
       ASSERT_EQ(g_szRecordFileName, u"c.bod");
     },
     true, false},
    {"SetUpSavedAsEnglishPosition", &kBare,
     [](UnsavedChangesTest& t) {
       EditThen(t, kCmdEditChangeTurn);
       t.saveAs = {{t.folder + u"c.txt", 6}};
       t.Command(kCmdFileSaveAs);
       ASSERT_EQ(g_szRecordFileName, u"c.txt");
     },
     true, false},
    {"PastedThenUndone", &kPlain,
     [](UnsavedChangesTest& t) {
       QGuiApplication::clipboard()->setText(u"   1 ２六歩(27)\n   2 ８四歩(83)\n"_qs);
       t.Command(kCmdPaste);
       ASSERT_EQ(g_Record.changeCount, 0);
       t.Command(kCmdUndo);  // the file's record, but no longer under its name
       ASSERT_EQ(GetLineLength(g_Record), 3);
     },
     true, false},
    // Nothing that is not in the file.
    {"MergeUndone", &kPlain,
     [](UnsavedChangesTest& t) {
       QGuiApplication::clipboard()->setText(u"   1 ２六歩(27)\n   2 ８四歩(83)\n"_qs);
       t.Command(kCmdMerge);
       t.Command(kCmdUndo);
     },
     false, true},
    {"SetUpSavedAsPosition", &kBare,
     [](UnsavedChangesTest& t) {
       EditThen(t, kCmdEditChangeTurn);
       t.saveAs = {{t.folder + u"c.bod", 4}};
       t.Command(kCmdFileSaveAs);
       ASSERT_EQ(g_szRecordFileName, u"c.bod");
     },
     false, false},
    {"TimeOkUnchanged", &kPlain,
     [](UnsavedChangesTest& t) {
       t.Command(kCmdGotoEnd);
       t.OkDialog(kCmdEditTime);
     },
     false, true},
    {"PlayersOkUnchanged", &kPlain, [](UnsavedChangesTest& t) { t.OkDialog(kCmdPlayerNames); }, false,
     true},
    {"EvenLayoutOfAnEvenStart", &kBare, [](UnsavedChangesTest& t) { EditThen(t, kCmdEditEvenLayout); }, false,
     false},
    {"UntimedSavedAsZr2", &kUntimed, [](UnsavedChangesTest& t) { SaveAsThen(t, u"c.zr2", 2); }, false, false},
    {"CommentSavedAsCsa", &kUndated,
     [](UnsavedChangesTest& t) {
       t.OkComment(u"書き直し");
       t.saveAs = {{t.folder + u"c.csa", 3}};
       t.Command(kCmdFileSaveAs);
     },
     false, false},
    {"SavedChangedUndone", &kPlain,
     [](UnsavedChangesTest& t) {
       t.OkComment(u"書き直し");
       t.Command(kCmdFileSave);
       t.OkComment(u"もう一度");
       t.Command(kCmdUndo);
     },
     false, true},
    {"GameEndedWithNoMove", &kPlain,
     [](UnsavedChangesTest& t) {
       t.Command(kCmdGotoEnd);
       t.Command(kCmdContinueGame);
       t.Command(kCmdEndInput);
       EXPECT_EQ(t.saveChoices, 0);
       EXPECT_EQ(g_Record.header.endTime, u"2024/01/06(土) 12:00:00");
     },
     false, true},
    {"BookmarkOkUnchanged", &kMarked,
     [](UnsavedChangesTest& t) {
       t.OkDialog(kCmdRegisterSiori);
       ASSERT_EQ(g_Record.bookmarkCount, 1);
     },
     false, true},
    {"CommentOkUnchanged", &kPlain, [](UnsavedChangesTest& t) { t.OkComment(nullptr); }, false, true},
    {"GameInfoOkUnchanged", &kPlain, [](UnsavedChangesTest& t) { t.OkDialog(kCmdGameInfo); }, false,
     true},
    {"CommentChangedAndUndone", &kPlain,
     [](UnsavedChangesTest& t) {
       t.OkComment(u"書き直し");
       t.Command(kCmdUndo);
     },
     false, true},
};

INSTANTIATE_TEST_SUITE_P(Changes, UnsavedChangesTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
