/*
 * Checks the English notation output: single moves with their end words, the position template and
 * its % fields, hands and board diagrams, whole records in three layouts, and saved files in the
 * code page with CR LF line ends. SetUp resets the environment defaults, builds the square tables,
 * installs the move notation, gives g_Record a 200-node pool and puts both g_Board and
 * g_StartBoard at the initial position. TearDown resets the defaults again. Games are built
 * through AddMoveAndGo, and the UTF-16 output is compared as UTF-8 through Show so that a mismatch
 * prints readably.
 */
#include "record/english_notation.h"

#include <gtest/gtest.h>

#include <string>

#include "record/board.h"
#include "record/notation.h"
#include "record/record.h"
#include "record/text.h"
#include "settings/env.h"
#include "tests/support/file_faults.h"
#include "tests/support/record_building.h"
#include "tests/support/recording_ui.h"
#include "tests/support/text_lines.h"

namespace {

// Converts to UTF-8 so gtest can print both sides of a failed comparison; expected strings are
// written in UTF-8 and go through the same conversion.
std::string Show(const std::u16string& text) { return Utf16ToUtf8(text); }
// Packs the from square into the low byte and the to square above it, for example Key(77, 76) = 77
// | 76 << 8 = 19533; a to value with 0x80 set is rendered with a trailing "+".
int Key(int from, int to) { return from | to << 8; }

class EnglishNotationTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetEnvDefaults();
    InitSquareTables();
    InstallMoveNotation();
    // ASSERT here stops the test before any move is added to a record without a pool.
    ASSERT_EQ(InitRecordPool(g_Record, 200), 0);
    SetInitialBoard(g_Board);
    SetInitialBoard(g_StartBoard);
  }
  // The environment defaults are restored after each test as well, because tests change the record
  // style, line length, template and wrap settings.
  void TearDown() override { ResetEnvDefaults(); }
  // P-7f P-3d Bx2b+ Sx2b B*4e resigns, a comment on the third move.
  void PlayShortGame() {
    AddMoveAndGo(Key(77, 76));
    AddMoveAndGo(Key(33, 34));
    // Bishop 8h takes on 2b with the 0x80 bit set on the to square, which the record shows as
    // "Bx2b+".
    AddMoveAndGo(Key(88, 22 | 0x80));
    // The comment goes on move 3 before move 4 exists, so each layout prints "*sharp" on its own
    // line right after Bx2b+.
    ASSERT_EQ(AppendComment(g_Record, 3, u"sharp"), 0);
    AddMoveAndGo(Key(31, 22));
    // HandCellOf gives the from cell for the first player's bishop in hand, so this move is the
    // drop B*4e.
    AddMoveAndGo(Key(HandCellOf(kSente, kBishop), 45));
    AddMoveAndGo(Key(kEndFrom, kEndResign), true);
  }
  RecordingUi ui;
};

TEST_F(EnglishNotationTest, MovesAndEndWords) {
  struct Case {
    // In the expected strings, flags 2 adds the square the piece came from ("G6i-5h"), 0x40
    // appends "=", and width pads with spaces up to that many characters, for example "P-7f" to 7
    // gives "P-7f   ", while a width shorter than the text (3 for "G6i-5h") leaves the text whole.
    int to, from, piece, captured, flags, width;
    const char* expected;
  } cases[] = {
      {76, 77, 0x81, 0, 0, 0, "P-7f"},
      {22 | 0x80, 88, 0x86, 0x06, 0, 0, "Bx2b+"},
      {58, 69, 0x85, 0, 2, 0, "G6i-5h"},
      {55, 0x91, 0x81, 0, 2, 0, "P*5e"},  // a drop never names a square it came from
      {44, 53, 0x84, 0, 0x40, 0, "S-4d="},
      {22, 28, 0x8F, 0x03, 0, 0, "+Rx2b"},
      {76, 77, 0x81, 0, 0, 7, "P-7f   "},
      {58, 69, 0x85, 0, 2, 3, "G6i-5h"},
      {kEndResign, kEndFrom, 0x80, 0, 0, 0, "resigns"},
      {kEndSuspend, kEndFrom, 0x80, 0, 0, 0, "quit"},
      {kEndIllegalLoss, kEndFrom, 0x80, 0, 0, 0, "illegal move"},
      {kEndIllegalWin, kEndFrom, 0x80, 0, 0, 0, "wins by illegal move"},
      {kEndImpasse, kEndFrom, 0x80, 0, 0, 0, "jishogi"},
      {kEndMate, kEndFrom, 0x80, 0, 0, 0, "mated"},
      {kEndRepetition, kEndFrom, 0x80, 0, 0, 0, "sennichite"},
      {kEndNoMate, kEndFrom, 0x80, 0, 0, 0, "no mate"},
      {kEndTimeLoss, kEndFrom, 0x80, 0, 0, 0, "time out"},
      {kEndEnteringKing, kEndFrom, 0x80, 0, 0, 0, "entering king"},
  };
  // The arguments go in the order to, from, piece, captured, flags, width, which is not the order
  // of Key.
  for (const Case& c : cases)
    EXPECT_EQ(Show(FormatMoveEnglish(c.to, c.from, c.piece, c.captured, c.flags, c.width)), c.expected);
}

TEST_F(EnglishNotationTest, PositionTemplateFollowsTheMoves) {
  g_Record.header.firstPlayer = u"Sato";
  AddMoveAndGo(Key(77, 76));
  std::u16string text;
  // With the default template the result is the diagram with its hands, the player name and side
  // to move, followed by the "up to" line that names the last move.
  AppendEnglishPosition(text, u"t", true);
  const std::string board =
      "White in hand: nothing\n"
      "  9  8  7  6  5  4  3  2  1\n"
      "+---------------------------+\n"
      "|wL wN wS wG wK wG wS wN wL |a\n"
      "| * wR  *  *  *  *  * wB  * |b\n"
      "|wP wP wP wP wP wP wP wP wP |c\n"
      "| *  *  *  *  *  *  *  *  * |d\n"
      "| *  *  *  *  *  *  *  *  * |e\n"
      "| *  * bP  *  *  *  *  *  * |f\n"
      "|bP bP  * bP bP bP bP bP bP |g\n"
      "| * bB  *  *  *  *  * bR  * |h\n"
      "|bL bN bS bG bK bG bS bN bL |i\n"
      "+---------------------------+\n"
      "Black: Sato\n"
      "Black in hand: nothing\n"
      "White to Move\n";
  // The expected text is written with LF and passed through Crlf to match the CR LF line ends of
  // the output.
  EXPECT_EQ(Show(text), Show(Crlf(board + "up to 1.P-7f.\n")));
  AddMoveAndGo(Key(33, 34));
  // This template has no line break, so the expected result below carries no CR LF.
  g_szEngBoardTextFormat = u"%n %N %l %A %p %P %b/%w %h>%o %%%{%x";
  text.clear();
  AppendEnglishPosition(text, u"t", true);
  EXPECT_EQ(Show(text), "1 2 ..P-3d P-3d P-7f P-7f Sato/ >Sato %{");
  // The UI records exactly one message box over these calls.
  EXPECT_EQ(ui.boxes.size(), 1u);
  // The second player starting counts its first move as move 1 too.
  SetHandicapBoard(g_StartBoard, 1);
  text.clear();
  g_szEngBoardTextFormat = u"%n";
  AppendEnglishPosition(text, u"t", false);
  EXPECT_EQ(Show(text), "2");
}

// Builds a board by hand to check how hand counts and the piece marks of the second board style
// are written.
TEST_F(EnglishNotationTest, HandsAndBlankMarks) {
  BoardState board;
  SetInitialBoard(board);
  board.hands[1][kRook] = 1;
  board.hands[1][kPawn] = 3;
  // Index 0 of the hand array holds 4 here, and nothing for it appears in the expected text.
  board.hands[1][0] = 4;
  std::u16string text;
  AppendEnglishHand(text, kSente, board);
  // A count of 1 prints the bare letter (R) and a larger count follows the letter (P3); the line
  // ends with a space before CR LF.
  EXPECT_EQ(Show(text), "Black in hand: R P3 \r\n");
  text.clear();
  // Style 1 marks the second player's pieces with "v" and leaves the first player's unmarked, in
  // place of the w/b marks of the default diagram.
  AppendEnglishBoard(text, board, 1);
  EXPECT_NE(Show(text).find("|vL vN vS vG vK vG vS vN vL |a\r\n"), std::string::npos) << Show(text);
  EXPECT_NE(Show(text).find("| L  N  S  G  K  G  S  N  L |i\r\n"), std::string::npos) << Show(text);
}

// Style 0 puts both sides' moves under one move number, style 1 numbers every move, and style 2
// writes moves without numbers; perLine sets how many moves a line holds before it breaks.
TEST_F(EnglishNotationTest, RecordInEachStyle) {
  g_Record.header.firstPlayer = u"山田";
  g_Record.header.secondPlayer = u"Kim";
  PlayShortGame();
  const std::string head = "Black: 山田\nWhite: Kim\n\n";
  struct Case {
    int style, perLine;
    std::string moves;
  } cases[] = {
      {0, 8, "  1.P-7f   P-3d     2.Bx2b+  \n*sharp\nSx2b     3.B*4e   resigns\n"},
      {0, 2, "  1.P-7f   P-3d   \n  2.Bx2b+  \n*sharp\nSx2b     3.B*4e   \nresigns\n"},
      {1, 8, "  1.P-7f    2.P-3d    3.Bx2b+ \n*sharp\n  4.Sx2b    5.B*4e    6.resigns \n"},
      {2, 3, "P-7f    P-3d    Bx2b+\n*sharp\nSx2b    B*4e    resigns\n"},
  };
  for (const Case& c : cases) {
    // Each trace label is style * 100 + perLine, for example 203 for style 2 with 3 moves per
    // line.
    SCOPED_TRACE(c.style * 100 + c.perLine);
    g_nEngRecordStyle = c.style;
    g_nEngMovesPerLine = c.perLine;
    std::u16string text;
    AppendEnglishRecord(text, true);
    EXPECT_EQ(Show(text), Show(Crlf(head + c.moves + "\n")));
  }
}

TEST_F(EnglishNotationTest, SecondPlayerStartingLeavesTheFirstColumnEmpty) {
  // Both boards take the same handicap setup, so the header reads "Handicap: Rook" and the second
  // player moves first.
  SetHandicapBoard(g_StartBoard, 4);
  SetHandicapBoard(g_Board, 4);
  AddMoveAndGo(Key(51, 42));
  AddMoveAndGo(Key(77, 76));
  std::u16string text;
  AppendEnglishRecord(text, true);
  // Since the first player never moved, move 1 holds " ... " in the first column and the second
  // player's K-4b follows it.
  EXPECT_EQ(Show(text), Show(Crlf("Handicap: Rook    \n\n  1. ...   K-4b     2.P-7f   \n\n")));
}

TEST_F(EnglishNotationTest, FilesAreCp932WithCrLf) {
  g_Record.header.firstPlayer = u"山田";
  AddMoveAndGo(Key(77, 76));
  const ScratchFolder dir("eng");
  ASSERT_EQ(SaveEnglishRecord(PathFromNative(dir.Path("a.gam"))), 0);
  // The player name is written as its code-page bytes, and each line ends in CR LF.
  EXPECT_EQ(RawFileBytes(dir.Path("a.gam")), "Black: \x8E\x52\x93\x63\r\n\r\n  1.P-7f   \r\n\r\n");
  g_szEngBoardTextFormat = u"%b %l%c";
  ASSERT_EQ(WriteEnglishPositionFile(PathFromNative(dir.Path("a.txt")), u"a"), 0);
  EXPECT_EQ(RawFileBytes(dir.Path("a.txt")), "\x8E\x52\x93\x63 P-7f\r\n");
  // A path inside a folder that does not exist makes the save fail with -1.
  EXPECT_EQ(SaveEnglishRecord(PathFromNative(dir.Path("none/b.gam"))), -1);
}

// A file's comment wraps by the bytes it holds in the code page, as the
// record files' do; the clipboard's by UTF-16 units.
TEST_F(EnglishNotationTest, FileCommentsWrapByBytesAndClipboardCommentsByUnits) {
  // Checks comment wrapping: the file output counts code-page bytes and the clipboard output
  // counts UTF-16 units, and the leading "*" counts in neither.
  AddMoveAndGo(Key(77, 76));
  ASSERT_EQ(AppendComment(g_Record, 1, u"あいうえおかきくけこさしすせそたち"), 0);
  g_bCommentAutoWrap = 1;
  // With 17 columns each kana takes 2 bytes, so 8 kana (16 bytes) fit on a line and a 9th would
  // reach 18, which gives 8 + 8 + 1 lines for 17 kana; counted in UTF-16 units all 17 fit, so the
  // clipboard keeps one line.
  g_nCommentWrapColumn = 17;
  // "%*" makes the position template print only the comments.
  g_szEngBoardTextFormat = u"%*";
  const std::string bytes = "*あいうえおかきく\n*けこさしすせそた\n*ち\n";
  const std::string units = "*あいうえおかきくけこさしすせそたち\n";
  const ScratchFolder dir("eng");
  ASSERT_EQ(SaveEnglishRecord(PathFromNative(dir.Path("a.gam"))), 0);
  // Utf16ToAnsi turns the expected text into the same code-page bytes the file holds.
  EXPECT_EQ(RawFileBytes(dir.Path("a.gam")), Utf16ToAnsi(Crlf("\n  1.P-7f   \n" + bytes + "\n")));
  ASSERT_EQ(WriteEnglishPositionFile(PathFromNative(dir.Path("a.txt")), u"a"), 0);
  EXPECT_EQ(RawFileBytes(dir.Path("a.txt")), Utf16ToAnsi(Crlf(bytes)));
  std::u16string text;
  AppendEnglishRecord(text, true);
  EXPECT_EQ(Show(text), Show(Crlf("\n  1.P-7f   \n" + units + "\n")));
  text.clear();
  AppendEnglishPosition(text, u"a", true);
  EXPECT_EQ(Show(text), Show(Crlf(units)));
}

}  // namespace
