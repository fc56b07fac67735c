// The Edit menu's copies reach the system clipboard whole, with their status
// lines; the position file writer is in place for the file commands.
#include "output/clipboard_copy.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "app/file_commands.h"
#include "app/instance.h"
#include "app/narvo_app.h"
#include "app/undo.h"
#include "output/clipboard_paste.h"
#include "record/clipboard_paste.h"
#include "app/narvo_doc.h"
#include "record/board.h"
#include "record/clipboard_text.h"
#include "record/english_notation.h"
#include "record/notation.h"
#include "record/record.h"
#include "record/record_reader.h"
#include "record/text.h"
#include "settings/env.h"
#include "settings/tree_dialog_qt.h"
#include "record/variation_tree.h"
#include "tests/support/dialog_steps.h"
#include "tests/support/file_picks.h"
#include <QAbstractButton>
#include <QButtonGroup>
#include "tests/support/qt_test_app.h"
#include "tests/support/recording_ui.h"

namespace {

// Fixture shared by the copy tests and the paste tests. Every test starts from the record read
// from variations.dovu, with the title 変化. The expected-text builders below pass that same title
// to their writers.
class ClipboardCopyTest : public ::testing::Test {
protected:
  // The Qt application must exist before any clipboard call. The square tables and move notation
  // are set up before the record file is read, which needs them.
  void SetUp() override {
    EnsureQtApp();
    ResetEnvDefaults();
    InitSquareTables();
    InstallMoveNotation();
    // A pool of 2000 nodes; 0 means it was set up.
    ASSERT_EQ(InitRecordPool(g_Record, 2000), 0);
    const std::u16string path =
        PathFromNative(std::string(NARVO_TEST_DATA) + "/records/variations.dovu");
    ASSERT_EQ(ReadRecordFile(true, path), 0);
    // The title set after reading is the one the copy commands use. Several expected builders pass
    // u"変化" to match it.
    g_szRecordTitle = u"変化";
  }
  // Resets the settings that a test changes, such as g_szBoardTextFormat, so they do not leak into
  // the next test.
  void TearDown() override { ResetEnvDefaults(); }
  // Reads the system clipboard as UTF-16, the form every expected text is built in.
  static std::u16string Clipboard() { return QGuiApplication::clipboard()->text().toStdU16String(); }
  // Collects what the commands show: status lines, message boxes, warning count. It also holds the
  // scripted answers to questions.
  RecordingUi ui;
};

// Each case pairs a menu copy with a builder that writes the same output straight into a buffer,
// plus the status line that copy must leave.
TEST_F(ClipboardCopyTest, EachCopyPutsItsWholeTextAndTellsWhichKind) {
  // Captureless lambdas convert to these plain function pointers, so each case needs no state.
  struct Case {
    void (*copy)();
    std::u16string (*expected)();
    const char* status;
  } cases[] = {
      {[] { CopyZrfToClipboard(nullptr, false); },
       [] { std::u16string t; WriteZrfToBuffer(t, kZrfWholeTree); return t; },
       "クリップボードへ棋譜(ZRF形式)を出力しました。"},
      {[] { CopyZrfToClipboard(nullptr, true); },
       [] { std::u16string t; WriteZrfToBuffer(t, kZrfCurrentLine); return t; },
       "クリップボードへ棋譜(ZRF形式、現変化だけ)を出力しました。"},
      {[] { CopyZr2ToClipboard(nullptr, kZr2WholeTree); },
       [] { std::u16string t; WriteZr2ToBuffer(t, kZr2WholeTree); return t; },
       "クリップボードへ棋譜(ZR2形式)を出力しました。"},
      {[] { CopyZr2ToClipboard(nullptr, kZr2MateProblem); },
       [] { std::u16string t; WriteZr2ToBuffer(t, kZr2MateProblem); return t; },
       "クリップボードへ棋譜(詰将棋形式)を出力しました。"},
      {[] { CopyZr2ToClipboard(nullptr, kZr2CurrentLine); },
       [] { std::u16string t; WriteZr2ToBuffer(t, kZr2CurrentLine); return t; },
       "クリップボードへ棋譜(ZR2形式、現変化だけ)を出力しました。"},
      {[] { CopyPositionToClipboard(nullptr); },
       [] { std::u16string t; AppendPositionText(t, u"変化"); AppendSideToMoveLine(t); return t; },
       "クリップボードへ局面を出力しました。"},
      {[] { CopySfenToClipboard(nullptr); }, [] { return FormatSfen(g_Board); },
       "クリップボードへ USI SFEN形式局面を出力しました。"},
      {[] { CopyMail1ToClipboard(nullptr); },
       [] { std::u16string t; AppendMailText(t, 1, u"変化"); return t; },
       "クリップボードへメール(1)を出力しました。"},
      {[] { CopyMail2ToClipboard(nullptr); },
       [] { std::u16string t; AppendMailText(t, 2, u"変化"); return t; },
       "クリップボードへメール(2)を出力しました。"},
      {[] { CopyEnglishRecordToClipboard(nullptr); },
       [] { std::u16string t; AppendEnglishRecord(t, true); return t; },
       "クリップボードへ英語表記棋譜を出力しました。"},
      {[] { CopyEnglishPositionToClipboard(nullptr); },
       [] { std::u16string t; AppendEnglishPosition(t, u"変化", true); return t; },
       "クリップボードへ英語表記局面を出力しました。"},
  };
  // SCOPED_TRACE names the failing case by its status text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Clearing first means text left over from the previous case cannot pass as this copy's
    // output.
    QGuiApplication::clipboard()->clear();
    c.copy();
    // The expected text is built after the copy, from the same global record and board, so both
    // read one state.
    const std::u16string text = c.expected();
    // Guards against an empty clipboard matching an empty expectation.
    EXPECT_FALSE(text.empty());
    // Compared as UTF-8 so a failure prints readable Japanese rather than UTF-16 code units.
    EXPECT_EQ(Utf16ToUtf8(Clipboard()), Utf16ToUtf8(text));
    ASSERT_FALSE(ui.status.empty());
    // Only the newest status line belongs to this case; earlier cases added their own.
    EXPECT_EQ(Utf16ToUtf8(ui.status.back()), c.status);
  }
  // None of the eleven copies may open a message box.
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ClipboardCopyTest, PositionFileWriterIsInstalled) {
  // The file commands call the writer through this pointer, so it must be set before they run.
  ASSERT_NE(g_pWritePositionFile, nullptr);
  PrivateHome home;
  const std::u16string path = home.Path().toStdU16String() + u"/p.bod";
  // With the template %n this record's position file comes out as the single byte 0.
  g_szBoardTextFormat = u"%n";
  // 0 is the writer's success result.
  ASSERT_EQ(g_pWritePositionFile(path), 0);
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(path, bytes));
  EXPECT_EQ(bytes, "0");  // the template as written, no line end added
}

// First a cancelled dialog must change nothing. Then an accepted one must store the layout and
// copy the diagram.
TEST_F(ClipboardCopyTest, TheVariationDiagramAsksForItsLayoutAndKeepsIt) {
  g_szRecordFilePath = u"/records/変化.dovu";
  // A sentinel text, so an untouched clipboard can be told from a written one.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  DialogSteps steps;
  steps.Script({[](QDialog& d) { return DialogSteps::Cancel(d); }});
  CopyVariationDiagram(nullptr);
  EXPECT_EQ(Clipboard(), u"before");
  // After the cancel the setting keeps 8.
  EXPECT_EQ(g_nRecordTree1, 8);
  // A cancel leaves no status line.
  EXPECT_TRUE(ui.status.empty());

  // Records the low and high limit of the depth, full-width and half-width spin edits as the
  // dialog shows them.
  int ranges[3][2] = {};
  steps.Script({[&](QDialog& d) {
    auto& dlg = static_cast<CDovuTreeDg&>(d);
    ranges[0][0] = dlg.DepthEdit()->SpinLow();
    ranges[0][1] = dlg.DepthEdit()->SpinHigh();
    ranges[1][0] = dlg.FullWidthEdit()->SpinLow();
    ranges[1][1] = dlg.FullWidthEdit()->SpinHigh();
    ranges[2][0] = dlg.HalfWidthEdit()->SpinLow();
    ranges[2][1] = dlg.HalfWidthEdit()->SpinHigh();
    // 121 lies outside the accepted range 1 to 120. The accept is refused and one warning box with
    // DxRangeMessage(1, 120) is expected.
    dlg.DepthEdit()->SetText(QStringLiteral("121"));
    dlg.accept();  // refused: the dialog stays
    dlg.DepthEdit()->SetText(QStringLiteral("120"));
    // Choosing form button 1 is what later leaves g_nRecordTree2 at 1.
    dlg.FormGroup()->button(1)->click();
    dlg.HalfWidthEdit()->SetText(QStringLiteral("9"));
    return DialogSteps::Ok(d);
  }});
  // The second run: the script edits the fields and presses OK.
  CopyVariationDiagram(nullptr);
  EXPECT_EQ(ui.status.back(), u"クリップボードへ棋譜の変化図を出力しました。");
  EXPECT_EQ(ui.warnings, 1);
  EXPECT_EQ(ranges[0][0], 1);
  EXPECT_EQ(ranges[0][1], 100);
  EXPECT_EQ(ranges[1][1], 20);
  EXPECT_EQ(ranges[2][1], 20);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, DxRangeMessage(1, 120));
  // The stored settings after OK: depth 120, form 1, and 10 and 9 for the third and fourth
  // settings.
  EXPECT_EQ(g_nRecordTree1, 120);
  EXPECT_EQ(g_nRecordTree2, 1);
  EXPECT_EQ(g_nRecordTree3, 10);
  EXPECT_EQ(g_nRecordTree4, 9);

  std::u16string expected;
  // Built after the copy, with the same file path, so only the date line can differ.
  AppendVariationDiagram(expected, g_szRecordFilePath);
  // The clock moved on between the two; compare all but the date line.
  const auto withoutDate = [](std::u16string t) {
    const size_t at = t.find(u"日時：");
    // Cuts from 日時： up to its newline. If no newline follows, find returns npos, and erase with
    // that huge count clamps to the end of the string.
    return at == std::u16string::npos ? t : t.erase(at, t.find(u'\n', at) - at);
  };
  EXPECT_EQ(withoutDate(Clipboard()), withoutDate(expected));
  // Checks that the diagram really holds a move, so two equally broken texts cannot match.
  EXPECT_NE(expected.find(u"▲76歩--"), std::u16string::npos);
}

}  // namespace

// ---- Paste and merge through the clipboard -----------------------------------------

namespace {

// The paste fixture runs the copy fixture's setup first, then puts the program in view mode. Saves
// ask no confirmation here, and a pasted record's file name lands in /records/.
class ClipboardPasteCommandTest : public ClipboardCopyTest {
protected:
  void SetUp() override {
    ClipboardCopyTest::SetUp();
    g_AppMode = kModeView;
    g_nInstanceNumber = 1;
    g_bConfirmSave = 0;
    g_szRecordFolder = u"/records/";
    // Starts with no undo label, so the label checked later comes from the paste or merge.
    ClearUndoLabel();
  }
  PrivateHome home;  // the undo snapshots go here
};

// A paste must read the record under the name its ファイル名 line gives, set an undo point, and report
// which kind of text it read.
TEST_F(ClipboardPasteCommandTest, PasteReadsTheClipboardUnderItsOwnNameAndUndoPoint) {
  QGuiApplication::clipboard()->setText(QString::fromUtf8("ファイル名：../x/対局.dovu\r\n先手：甲\r\n▲７六歩    △３四歩\r\n"));
  EXPECT_EQ(PasteFromClipboard(nullptr), kPasteRead);
  EXPECT_EQ(GetLineLength(g_Record), 2);
  // Only the last part of ../x/対局.dovu is kept, placed in g_szRecordFolder: /records/対局.dovu.
  EXPECT_EQ(Utf16ToUtf8(g_szRecordFilePath), "/records/対局.dovu");
  EXPECT_EQ(Utf16ToUtf8(g_strUndoLabel), "棋譜の貼り付け");
  ASSERT_FALSE(ui.status.empty());
  EXPECT_EQ(Utf16ToUtf8(ui.status.back()), "クリップボードから棋譜、局面を読み込みました。");

  // Text that is no record: the box, and the record stays.
  QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
  // Text that is no record returns kPasteNothing and leaves the two-move record as it was.
  EXPECT_EQ(PasteFromClipboard(nullptr), kPasteNothing);
  EXPECT_EQ(GetLineLength(g_Record), 2);
  ASSERT_EQ(ui.boxes.size(), 1u);
  // rfind with position 0 is a starts-with test on the error heading.
  EXPECT_EQ(Utf16ToUtf8(ui.boxes[0].text).rfind("棋譜・局面読込みエラー\n", 0), 0u);

  QGuiApplication::clipboard()->setText(QStringLiteral("8k/9/9/9/9/9/9/9/K8 b - 1"));
  // An SFEN line is read as a position and the record takes the title 新規棋譜.
  EXPECT_EQ(PasteFromClipboard(nullptr), kPasteSfen);
  EXPECT_EQ(Utf16ToUtf8(g_szRecordTitle), "新規棋譜");
  EXPECT_EQ(Utf16ToUtf8(ui.status.back()), "クリップボードからSFEN形式の局面を読み込みました。");
}

// The name a pasted record carries is not a file it was read from: a save
// over a file of that name asks first.
TEST_F(ClipboardPasteCommandTest, ASaveAfterAPasteAsksBeforeReplacingAFileOfItsName) {
  FilePicks picks;  // Save As, offered after a No, is cancelled
  // The record folder is pointed at the private home, so the pasted name x.zrf resolves to a real
  // file there.
  const std::u16string folder = home.Path().toStdU16String() + u"/";
  const std::u16string target = folder + u"x.zrf";
  const std::u16string asked = u"同名の棋譜(" + target + u")があります。書き換えますか？";
  g_szRecordFolder = folder;
  // Both answers run from the same start. The target holds other text and the record was just
  // pasted under its name.
  for (int answer : {kIdNo, kIdYes}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(WriteFileBytes(target, "another game"));
    QGuiApplication::clipboard()->setText(QString::fromUtf8("ファイル名：x.zrf\r\n▲７六歩    △３四歩\r\n"));
    ASSERT_EQ(PasteFromClipboard(nullptr), kPasteRead);
    ASSERT_EQ(g_szRecordFilePath, target);
    ui.boxes.clear();
    ui.answers = {answer};
    // The save reports success only when the answer is Yes.
    EXPECT_EQ(SaveFileOverwrite(nullptr) == 0, answer == kIdYes);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, asked);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(target, bytes));
    // After No the file still holds its old bytes; after Yes it was overwritten.
    EXPECT_EQ(bytes == "another game", answer == kIdNo);
  }
  // Once saved there, the file is the record's own: no more question.
  ui.boxes.clear();
  // The Yes round saved to the target, so saving again overwrites without a box.
  EXPECT_EQ(SaveFileOverwrite(nullptr), 0);
  EXPECT_TRUE(ui.boxes.empty());
}

// A merge adds the clipboard's moves as variations and is undone in one step.
TEST_F(ClipboardPasteCommandTest, MergeAddsVariationsUnderOneUndoPoint) {
  const int before = GetLineLength(g_Record);
  QGuiApplication::clipboard()->setText(QString::fromUtf8("▲２六歩    △８四歩\r\n"));
  MergeRecordFromClipboard(nullptr);
  EXPECT_EQ(Utf16ToUtf8(g_strUndoLabel), "棋譜の合成");
  // The main line keeps its length: the merged moves go in as branches, not as an extension.
  EXPECT_EQ(GetLineLength(g_Record), before);
  EXPECT_EQ(Utf16ToUtf8(ui.status.back()), "クリップボードから棋譜を読み込み、合成しました。");
  EXPECT_TRUE(ui.boxes.empty());

  // A record with a handicap other than this record's is refused with one box.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("手合割：香落ち\r\n△３四歩\r\n"));
  MergeRecordFromClipboard(nullptr);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(Utf16ToUtf8(ui.boxes[0].text), "手合が違います。");
}

}  // namespace
