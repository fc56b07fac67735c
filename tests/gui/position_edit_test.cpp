// Position editing: every origin, target and modifier of a drop as one
// table; entering editing in the middle of a record; the layout commands with
// the header items they empty; swapping sides and the side to move.
#include "view/position_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "app/narvo_app.h"
#include "app/narvo_doc.h"
#include "app/undo.h"
#include "record/board.h"
#include "record/board_edit.h"
#include "record/header.h"
#include "record/record.h"
#include "settings/env.h"
#include "tests/support/position_loader.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/record_building.h"
#include "tests/support/recording_ui.h"

namespace {

// Three starting positions for the tables: the full even layout, bare kings with the first player
// holding two pawns and a gold, and bare kings with empty hands.
const char* const kEven = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
const char* const kHands = "4k4/9/9/9/9/9/9/9/4K4 b 2PG 1";
const char* const kKings = "4k4/9/9/9/9/9/9/9/4K4 b - 1";

// Passes a SFEN through a board and back, so expected strings are compared in the form BoardToSfen
// writes, not as they were typed into the table.
std::string Normal(const char* sfen) { return BoardToSfen(SfenPosition(sfen)); }

// Each row is one drag in position editing: its start, where it comes from, where it lands, the
// Ctrl, Shift and flipped states, and the position that must result.
TEST(EditDropTest, EveryOriginTargetAndModifier) {
  // Targets off the board: the stand below, the stand above, and the piece box.
  const int kBelow = kDropStandBelow, kAbove = kDropStandAbove, kBox = kDropBox;
  // A drag from a hand names the hand cell of that side and kind. A drag from the box names the
  // bare kind, as kPawn or kKing do in the box rows.
  const int sentePawnHand = HandCellOf(kSente, kPawn), senteGoldHand = HandCellOf(kSente, kGold);
  struct Case {
    const char* start;
    int origin, target;
    bool ctrl, shift, flipped;
    const char* expected;  // nullptr: nothing changes
    // The square reported as dropped on. It is 0 when the piece leaves the board, and also for 77
    // to 77, where dropping a pawn on its own square sends it to the hand.
    int dropSquare;
  };
  // Rows worth tracing: a capture puts the taken piece in the dropper's hand (88 to 22 leaves B in
  // hand); Ctrl moves every piece of that kind and Ctrl+Shift every piece but the king; flipping
  // swaps the stands; a king is never put in a hand; a pawn dropped on rank 1 comes out promoted;
  // a drop onto 51 removes the king there without it entering any hand; a missing king comes from
  // the box, the second player's first when both are missing.
  const Case cases[] = {
      // From a square.
      {kEven, 77, 76, 0, 0, 0, "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1", 76},
      {kEven, 77, 33, 0, 0, 0, "lnsgkgsnl/1r5b1/ppppppPpp/9/9/9/PP1PPPPPP/1B5R1/LNSGKGSNL b P 1", 33},
      {kEven, 88, 22, 0, 0, 0, "lnsgkgsnl/1r5B1/ppppppppp/9/9/9/PPPPPPPPP/7R1/LNSGKGSNL b B 1", 22},
      {kEven, 77, 77, 0, 0, 0, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PP1PPPPPP/1B5R1/LNSGKGSNL b P 1", 0},
      {kEven, 77, kBelow, 0, 0, 0, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PP1PPPPPP/1B5R1/LNSGKGSNL b P 1", 0},
      {kEven, 77, kBelow, 1, 0, 0, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/9/1B5R1/LNSGKGSNL b 9P 1", 0},
      {kEven, 77, kBelow, 1, 1, 0, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/9/9/4K4 b RB2G2S2N2L9P 1", 0},
      {kEven, 77, kAbove, 0, 0, 0, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PP1PPPPPP/1B5R1/LNSGKGSNL b p 1", 0},
      {kEven, 77, kBelow, 0, 0, 1, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PP1PPPPPP/1B5R1/LNSGKGSNL b p 1", 0},
      {kEven, 33, kBelow, 1, 0, 1, "lnsgkgsnl/1r5b1/9/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b 9p 1", 0},
      {kEven, 77, kBox, 0, 0, 0, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1", 0},
      {kEven, 59, kBelow, 0, 0, 0, nullptr, 0},
      {kEven, 55, 56, 0, 0, 0, nullptr, 0},
      // From a hand.
      {kHands, sentePawnHand, kAbove, 0, 0, 0, "4k4/9/9/9/9/9/9/9/4K4 b GPp 1", 0},
      {kHands, sentePawnHand, kAbove, 1, 0, 0, "4k4/9/9/9/9/9/9/9/4K4 b G2p 1", 0},
      {kHands, sentePawnHand, kAbove, 1, 1, 0, "4k4/9/9/9/9/9/9/9/4K4 b g2p 1", 0},
      {kHands, sentePawnHand, kBelow, 0, 0, 0, nullptr, 0},
      {kHands, sentePawnHand, 55, 0, 0, 0, "4k4/9/9/9/4P4/9/9/9/4K4 b GP 1", 55},
      {kHands, sentePawnHand, 41, 0, 0, 0, "4k+P3/9/9/9/9/9/9/9/4K4 b GP 1", 41},
      {kHands, sentePawnHand, 51, 0, 0, 0, "4+P4/9/9/9/9/9/9/9/4K4 b GP 1", 51},
      {kHands, senteGoldHand, kBox, 0, 0, 0, "4k4/9/9/9/9/9/9/9/4K4 b 2P 1", 0},
      // From the box (the bottom side is the first player's unless flipped).
      {kKings, kPawn, 55, 0, 0, 0, "4k4/9/9/9/4P4/9/9/9/4K4 b - 1", 55},
      {kKings, kPawn, 55, 0, 0, 1, "4k4/9/9/9/4p4/9/9/9/4K4 b - 1", 55},
      {kKings, kPawn, 19, 0, 0, 1, "4k4/9/9/9/9/9/9/9/4K3+p b - 1", 19},
      {kKings, kKnight, 12, 0, 0, 0, "4k4/8+N/9/9/9/9/9/9/4K4 b - 1", 12},
      {kKings, kPawn, kBelow, 0, 0, 0, "4k4/9/9/9/9/9/9/9/4K4 b P 1", 0},
      {kKings, kPawn, kBelow, 0, 0, 1, "4k4/9/9/9/9/9/9/9/4K4 b p 1", 0},
      {kKings, kKing, 55, 0, 0, 0, nullptr, 0},
      {kKings, kPawn, kBox, 0, 0, 0, nullptr, 0},
      {"9/9/9/9/9/9/9/9/4K4 b - 1", kKing, 55, 0, 0, 0, "9/9/9/9/4k4/9/9/9/4K4 b - 1", 55},
      {"4k4/9/9/9/9/9/9/9/9 b - 1", kKing, 55, 0, 0, 0, "4k4/9/9/9/4K4/9/9/9/9 b - 1", 55},
      {"9/9/9/9/9/9/9/9/9 b - 1", kKing, 55, 0, 0, 0, "9/9/9/9/4k4/9/9/9/9 b - 1", 55},
      {"9/9/9/9/9/9/9/9/9 b - 1", kKing, kBelow, 0, 0, 0, nullptr, 0},
      // A full kind has nothing in the box.
      {kEven, kPawn, 55, 0, 0, 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " " << c.origin << "->" << c.target << " ctrl "
                                      << c.ctrl << " shift " << c.shift << " flipped " << c.flipped);
    BoardState b = SfenPosition(c.start);
    EditDropResult r = ApplyEditDrop(b, c.origin, c.target, c.ctrl, c.shift, c.flipped);
    // The handicap is worked out again from the edited layout before the board is compared.
    IdentifyHandicap(b);
    EXPECT_EQ(r.changed, c.expected != nullptr);
    EXPECT_EQ(BoardToSfen(b), Normal(c.expected ? c.expected : c.start));
    EXPECT_EQ(r.dropSquare, c.dropSquare);
    // Every row, changed or refused, must leave a board with no fault.
    EXPECT_EQ(DescribeBoardFault(b), "");
  }
}

// With only the second player's king on the board, the box holds something of all eight kinds.
// Each pair is a kind and the first identity of it still in the box, kings first and pawns last.
TEST(EditDropTest, BoxListsTheFirstIdentityOfEachKindItHolds) {
  BoardState b = SfenPosition("4k4/9/9/9/9/9/9/9/9 b 17P 1");
  int pairs[8][2] = {};
  ASSERT_EQ(ListBoxPieceIds(b, pairs), 8);
  EXPECT_EQ(pairs[0][0], kKing);
  EXPECT_EQ(pairs[0][1], 39);  // the first player's king is off the board
  EXPECT_EQ(pairs[7][0], kPawn);
  EXPECT_EQ(pairs[7][1], 18);  // seventeen pawns are in a hand
  // The even layout places every piece, so nothing is left in the box.
  b = SfenPosition(kEven);
  EXPECT_EQ(ListBoxPieceIds(b, pairs), 0);
}

class PositionEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEnvDefaults();
    g_AppMode = kModeView;
    g_bEditing = 0;
    // A pool of 2000 record nodes, freed again in TearDown.
    InitRecordPool(g_Record, 2000);
    SetInitialBoard(g_Board);
    g_StartBoard = g_Board;
    // The folder the new record's file path is built in once editing starts.
    g_szRecordFolder = u"/records/";
    ClearUndoLabel();
  }
  void TearDown() override {
    g_bEditing = 0;
    FreeRecordPool(g_Record);
    ResetEnvDefaults();
  }
  PrivateHome home;
  CNarvoDoc doc;
  RecordingUi ui;
};

// Editing begun at move 30 must turn that position into the start of an empty record, keeping move
// 30's comment on the root.
TEST_F(PositionEditTest, StartingMidRecordKeepsThatPositionAndItsComment) {
  const int cycle[4] = {39 | 38 << 8, 71 | 72 << 8, 38 | 39 << 8, 72 | 71 << 8};
  // The four-move cycle shuffles two pieces back and forth; after 29 of them, 77 to 76 becomes
  // move 30, which carries the comment.
  for (int i = 0; i < 29; ++i) AddMoveAndGo(cycle[i % 4]);
  AddMoveAndGo(77 | 76 << 8);
  ASSERT_EQ(AppendComment(g_Record, 30, u"ここから"), 0);
  AddMoveAndGo(33 | 34 << 8);
  // One move past 30 exists, so stepping back means editing starts from a node that still has a
  // move after it.
  StepBackTo(30);
  const BoardState at30 = g_Board;
  g_szRecordTitle = u"対局";
  g_szRecordFileName = u"対局.dovu";
  g_bConfirmSave = 0;
  g_bShowMoveListWnd = 1;
  // An undo point is left pending so the test can see that starting the edit clears it.
  SaveUndoPoint(u"棋譜の削除");

  StartPositionEdit(nullptr);
  EXPECT_EQ(g_AppMode, kModeEdit);
  EXPECT_TRUE(g_bEditing);
  EXPECT_EQ(g_Record.moveNumber, 0);
  EXPECT_EQ(g_Record.current, g_Record.Root());
  EXPECT_EQ(g_Record.Root()->firstChild, nullptr);
  ASSERT_NE(g_Record.Root()->comment, nullptr);
  // The comment moves to the root with a line break added at its end.
  EXPECT_EQ(std::u16string(g_Record.Root()->comment), u"ここから\n");
  EXPECT_TRUE(SameBoardState(g_StartBoard, g_Board));
  EXPECT_EQ(BoardToSfen(g_StartBoard), BoardToSfen(at30));
  EXPECT_EQ(g_Record.changeCount, 0);
  // The title, path and modified state are those of a new record, and the move list is hidden for
  // editing.
  EXPECT_EQ(g_szRecordTitle, u"新規棋譜");
  EXPECT_EQ(g_szRecordFilePath, u"/records/新規棋譜");
  EXPECT_FALSE(doc.IsModified());
  EXPECT_FALSE(g_bUndoPending);
  EXPECT_EQ(g_bShowMoveListWnd, 0);

  // The command again ends the edit: the move list comes back.
  StartPositionEdit(nullptr);
  // The second call restores the move list's visibility from before the edit.
  EXPECT_EQ(g_AppMode, kModeView);
  EXPECT_FALSE(g_bEditing);
  EXPECT_EQ(g_bShowMoveListWnd, 1);
}

// When the record has unsaved changes and saving is to be confirmed, the question comes first, and
// Cancel keeps both the mode and the moves.
TEST_F(PositionEditTest, SaveQuestionFirstAndCancelStaysOut) {
  AddMoveAndGo(77 | 76 << 8);
  g_Record.changeCount = 1;
  g_bConfirmSave = 1;
  // The scripted answer to the single message box.
  ui.answers = {kIdCancel};
  StartPositionEdit(nullptr);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].caption, u"棋譜保存");
  EXPECT_EQ(g_AppMode, kModeView);
  EXPECT_NE(g_Record.Root()->firstChild, nullptr);
}

TEST_F(PositionEditTest, LayoutsEmptyTheirHeaderItems) {
  StartPositionEdit(nullptr);
  auto fill = [] {
    // Every header item is filled with "x", so each layout shows which items it empties and which
    // it keeps.
    for (const HeaderItemInfo& item : g_HeaderItems) g_Record.header.*item.field = u"x";
  };
  fill();
  // The problem layout leaves one king on 51, the first player to move, and 18 pawns in hands[0],
  // with the start board following the edited board.
  EditSetTsumeLayout(nullptr);
  EXPECT_EQ(g_Board.sideToMove, kSente);
  EXPECT_TRUE(SameBoardState(g_StartBoard, g_Board));
  EXPECT_EQ(g_Board.squares[51], kKing);
  EXPECT_EQ(g_Board.hands[0][kPawn], 18);
  for (auto f : {&RecordHeader::event, &RecordHeader::title, &RecordHeader::opening,
                 &RecordHeader::startTime, &RecordHeader::endTime, &RecordHeader::timeLimit,
                 &RecordHeader::timeUsed, &RecordHeader::place, &RecordHeader::publishedIn})
    EXPECT_EQ(g_Record.header.*f, u"");
  // The author is a problem item, so it survives the problem layout.
  EXPECT_EQ(g_Record.header.author, u"x");

  fill();
  EditSetEvenLayout(nullptr);
  EXPECT_EQ(g_Board.handicap, 0);
  EXPECT_EQ(BoardToSfen(g_Board), Normal(kEven));
  // The even layout empties the problem items instead and keeps game items such as the event.
  for (auto f : {&RecordHeader::problemNumber, &RecordHeader::problemName, &RecordHeader::author,
                 &RecordHeader::magazine, &RecordHeader::publishedDate, &RecordHeader::source,
                 &RecordHeader::completeness, &RecordHeader::category, &RecordHeader::award,
                 &RecordHeader::moveCount, &RecordHeader::notes})
    EXPECT_EQ(g_Record.header.*f, u"");
  EXPECT_EQ(g_Record.header.event, u"x");

  // The board is emptied. Moving the box to the second player's hand then gives 38 in entry 0, the
  // set's 40 pieces without the two kings, which no hand takes.
  EditAllToBox(nullptr);
  EXPECT_EQ(BoardToSfen(g_Board).substr(0, 17), "9/9/9/9/9/9/9/9/9");
  EditBoxToGoteHand(nullptr);
  EXPECT_EQ(g_Board.hands[0][0], 38);
  EXPECT_TRUE(SameBoardState(g_StartBoard, g_Board));
}

// Swapping turns the board half round, hands the pieces to the other side and swaps the player
// names; changing the turn flips the side to move on the start board too.
TEST_F(PositionEditTest, SwapSidesAndChangeTurn) {
  StartPositionEdit(nullptr);
  g_Board = SfenPosition("4k4/9/9/9/9/9/9/9/3GK4 b 2P 1");
  g_Record.header.firstPlayer = u"先手太郎";
  g_Record.header.secondPlayer = u"後手花子";
  g_Record.header.firstShortName = u"太";
  g_Record.header.secondShortName = u"花";
  EditSwapSides(nullptr);
  // Worked case: the first player's gold on 69 becomes the second player's gold on 41 (files and
  // ranks counted from the other end), and the two pawns in hand change owner.
  EXPECT_EQ(BoardToSfen(g_Board), Normal("4kg3/9/9/9/9/9/9/9/4K4 w 2p 1"));
  EXPECT_EQ(g_Record.header.firstPlayer, u"後手花子");
  EXPECT_EQ(g_Record.header.secondShortName, u"太");
  EXPECT_TRUE(SameBoardState(g_StartBoard, g_Board));
  EditChangeTurn(nullptr);
  EXPECT_EQ(g_Board.sideToMove, kSente);
  EXPECT_EQ(g_StartBoard.sideToMove, kSente);
}

}  // namespace

// ---- With the mouse -----------------------------------------------------------------------

#include <QTest>

#include "tests/support/board_view_fixture.h"
#include "view/key_state.h"

namespace {

// The view reads the modifiers through g_pQueryKeyboardModifiers, not from the mouse events, which
// Drag always sends with none; setting this variable is how a drag gets Ctrl.
Qt::KeyboardModifiers g_heldModifiers = Qt::NoModifier;

class PositionEditMouseTest : public BoardViewFixture {
 protected:
  // Save confirmation is turned off so that entering editing asks nothing and the view starts in
  // edit mode.
  void SetUp() override {
    SetUpView();
    saved_ = g_pQueryKeyboardModifiers;
    g_pQueryKeyboardModifiers = [] { return g_heldModifiers; };
    g_heldModifiers = Qt::NoModifier;
    g_bConfirmSave = 0;
    StartPositionEdit(view.get());
  }
  void TearDown() override {
    g_pQueryKeyboardModifiers = saved_;
    g_bEditing = 0;
    BoardViewFixture::TearDown();
  }
  QPoint At(int square) {
    const PixelPoint p = Centre(square);
    return QPoint(p.x, p.y);
  }
  // The middle of the pawn slot on a side's stand, used as a point on that stand.
  QPoint StandOf(int side) {
    const PixelPoint slot = GetHandSlotPos(kPawn, side);
    const CellSize c = CurrentCellSize();
    return QPoint(slot.x + c.w / 2, slot.y + c.h / 2);
  }
  // The move event is built by hand so that it carries the left button as held between the press
  // and the release.
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &move);
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, to);
  }
  // The modifier query that SetUp replaced, restored in TearDown.
  KeyboardModifiersFunction saved_ = nullptr;
};

TEST_F(PositionEditMouseTest, DragsMovePiecesAndTheViewShowsThePosition) {
  ASSERT_EQ(g_AppMode, kModeEdit);
  Drag(At(77), At(55));
  // A plain drag moves the single pawn, and the view records 55 as the drop cell.
  EXPECT_EQ(g_Board.squares[55], kSenteBit | kPawn);
  EXPECT_EQ(view->m_nDropCell, 55);
  // Ctrl: every first-player pawn onto the first player's stand.
  g_heldModifiers = Qt::ControlModifier;
  Drag(At(27), StandOf(kSente));
  // The eight pawns still on rank 7 and the one moved to 55 make nine in hands[1], the first
  // player's stand.
  EXPECT_EQ(g_Board.hands[1][kPawn], 9);
  for (int file = 1; file <= 9; ++file) EXPECT_NE(g_Board.squares[file * 10 + 7], kSenteBit | kPawn);
  // Edits made with the mouse also carry through to the start board.
  EXPECT_TRUE(SameBoardState(g_StartBoard, g_Board));
  EXPECT_EQ(g_AppMode, kModeEdit);
  EXPECT_EQ(Shown(), FreshPaint());
  // Nowhere to go: the warning and the piece back.
  g_heldModifiers = Qt::NoModifier;
  const BoardState before = g_Board;
  Drag(At(59), QPoint(2, 2));
  // The king on 59 is refused a place, so the position is unchanged and exactly one warning is
  // shown.
  EXPECT_EQ(CompareBoardStates(g_Board, before), 0);
  EXPECT_EQ(ui.warnings, 1);
  EXPECT_EQ(Shown(), FreshPaint());
}

}  // namespace
