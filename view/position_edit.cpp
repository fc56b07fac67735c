/*
 * Position editing keeps g_Board and the record's start in step. On entry, every move after the
 * root is dropped and the shown move's comment moves to the root. The record becomes unnamed and
 * unchanged, and the move list and branch window are hidden. Each editing command changes g_Board
 * and then calls SettleEditedStart, which classifies and checks the board and writes it into the
 * record's start. g_bEditing makes StartPositionEdit a toggle. EndPositionEdit settles once more,
 * returns to view mode and reshows the move list only if it was shown at entry.
 */
#include "view/position_edit.h"

#include <utility>

#include "app/file_commands.h"
#include "app/main_frame.h"
#include "app/narvo_app.h"
#include "app/narvo_doc.h"
#include "app/undo.h"
#include "record/board.h"
#include "record/board_edit.h"
#include "record/header.h"
#include "record/record.h"
#include "record/record_reader.h"
#include "record/ui_port.h"
#include "settings/env.h"
#include "settings/folders.h"
#include "view/branch_wnd.h"
#include "view/comment_wnd.h"
#include "view/hit_test.h"
#include "view/key_state.h"
#include "view/move_list_wnd.h"
#include "view/move_path.h"
#include "view/narvo_view.h"
#include "view/piece_drag.h"

// Nonzero between StartPositionEdit and EndPositionEdit; StartPositionEdit reads it to end editing
// when it is already on.
int g_bEditing = 0;
// Written on entry and read on exit, so the move list comes back only when editing had hidden it.
int g_bMoveListWasShown = 0;

// Called after every change of g_Board while editing, so the record's start always follows the
// shown board.
void SettleEditedStart() {
  IdentifyHandicap(g_Board);
  CheckStartPosition(g_Board);
  SetRecordStart(g_Record, g_StartBoard, g_Board);
}

namespace {

// The common end of the layout commands: the position settled and the view
// (board, box, stands and panel) drawn again from it.
void FinishLayout(CNarvoView* view) {
  SettleEditedStart();
  RedrawBoardView(view);
}

}  // namespace

void StartPositionEdit(CNarvoView* view) {
  if (g_bEditing) {
    EndPositionEdit(view);
    return;
  }
  // Cancelling the save question returns before g_bEditing is set, so editing is not entered and
  // the record is untouched.
  if (g_bConfirmSave && g_Record.changeCount != 0 && AskSaveRecord(view) == kIdCancel) return;
  g_bEditing = 1;
  g_AppMode = kModeEdit;

  // The shown move's comment goes with the position to the new start.
  std::u16string kept;
  // Copied before the cut, because the node of the shown move may be one of those removed.
  if (g_Record.current && g_Record.current->comment) kept = g_Record.current->comment;
  if (g_Record.pool) {
    // Keeps only move 0, so the current move and the move number are reset to the root.
    TruncateRecordAfter(g_Record, 0);
    g_Record.current = g_Record.Root();
    g_Record.moveNumber = 0;
    // The root's old comment is freed so that the kept text replaces it instead of being added to
    // it.
    FreeNodeComment(g_Record, g_Record.Root());
    if (!kept.empty()) {
      if (kept.back() == u'\n') kept.pop_back();  // AppendComment gives it back
      AppendComment(g_Record, 0, kept);
    }
  }
  UpdateCommentWindow();
  // Settled before the record is marked unchanged, so writing the board into the start does not
  // count as an edit of the new record.
  SettleEditedStart();
  // What is set up from here is a new record, unnamed.
  MarkRecordUnchanged(g_Record);

  g_bMoveListWasShown = g_bShowMoveListWnd;
  ShowDovuWnd(false);
  ShowBranchWnd(false);
  g_bShowMoveListWnd = 0;

  g_szRecordTitle = g_szUntitled;
  g_szRecordFileName = g_szUntitled;
  // The path is the record folder, or the documents folder, joined to the untitled name.
  g_szRecordFilePath = FolderOrDocuments(g_szRecordFolder) + g_szUntitled;
  RedrawBoardView(view);
  UpdateMainTitle();
  ClearUndoLabel();
}

// Asks nothing. The final settle makes the record start from the board as it was left.
void EndPositionEdit(CNarvoView* view) {
  g_bEditing = 0;
  SettleEditedStart();
  g_AppMode = kModeView;
  UpdateCommentWindow();
  RedrawBoardView(view);
  UpdateMainTitle();
  // Before showing, the move list's scroll is updated and it is fitted to the desktop.
  if (g_bMoveListWasShown) {
    g_bShowMoveListWnd = 1;
    UpdateDovuWndScroll();
    FitDovuWndToDesktop();
    ShowDovuWnd(true);
  }
  UpdateBranchWindow();
  ClearUndoLabel();
}

// Clears the problem fields of the header and sets the even layout with handicap 0.
void EditSetEvenLayout(CNarvoView* view) {
  RecordHeader& h = g_Record.header;
  // The copy made before clearing lets NoteHeaderEdit register the header change against the old
  // values.
  const RecordHeader before = h;
  for (std::u16string* item : {&h.problemNumber, &h.problemName, &h.author, &h.magazine,
                               &h.publishedDate, &h.source, &h.completeness, &h.category, &h.award,
                               &h.moveCount, &h.notes})
    item->clear();
  NoteHeaderEdit(g_Record, before);
  SetHandicapBoard(g_Board, 0);
  g_Board.handicap = 0;
  FinishLayout(view);
}

void EditSetTsumeLayout(CNarvoView* view) {
  RecordHeader& h = g_Record.header;
  const RecordHeader before = h;
  // For a tsume layout, the game fields (event, times, place and similar) are cleared instead.
  for (std::u16string* item : {&h.event, &h.title, &h.opening, &h.startTime, &h.endTime,
                               &h.timeLimit, &h.timeUsed, &h.place, &h.publishedIn})
    item->clear();
  NoteHeaderEdit(g_Record, before);
  SetTsumeLayout(g_Board);
  FinishLayout(view);
}

void EditAllToBox(CNarvoView* view) {
  ClearToBox(g_Board);
  FinishLayout(view);
}

void EditBoxToGoteHand(CNarvoView* view) {
  MoveBoxToGoteHand(g_Board);
  FinishLayout(view);
}

// The header changes too, so FinishLayout is not used. The board is flipped and settled first,
// then the players are swapped, then the view is redrawn.
void EditSwapSides(CNarvoView* view) {
  FlipBoardSides(g_Board);
  SettleEditedStart();
  RecordHeader& h = g_Record.header;
  const RecordHeader before = h;
  std::swap(h.firstPlayer, h.secondPlayer);
  std::swap(h.firstShortName, h.secondShortName);
  NoteHeaderEdit(g_Record, before);
  RedrawBoardView(view);
}

void EditChangeTurn(CNarvoView* view) {
  // Maps kSente to 0 and 0 to kSente.
  g_Board.sideToMove = kSente - g_Board.sideToMove;
  SettleEditedStart();
  RedrawBoardView(view);
}

void EditDropPiece(CNarvoView* view, int x, int y) {
  // With no view, the held cell is taken as 0.
  const int held = view ? view->m_nPickedCell : 0;
  const int target = HitTestBoard(x, kHitEditDrop, kSente, y, held);
  g_AppMode = kModeEdit;
  // A hit test of 0 or less means there is nowhere to drop.
  if (target <= 0) {
    Ui().PlayWarningSound();
    RestoreLiftedOrigin(view);
    return;
  }
  const EditDropResult r =
      ApplyEditDrop(g_Board, held, target, IsCtrlHeld(), IsShiftHeld(), g_bBoardFlipped != 0);
  if (!r.changed) {
    // A drop the pieces cannot make (a hand onto its own stand, the box onto
    // itself): the piece simply goes back.
    RestoreLiftedOrigin(view);
    return;
  }
  // Once the piece has landed, the saved origin is no longer needed for putting it back.
  ForgetLiftedOrigin();
  // Recorded only when the drop names a square.
  if (view && r.dropSquare) view->m_nDropCell = r.dropSquare;
  // The sound hook is optional and is called only when set.
  if (g_pPlayPieceSound) g_pPlayPieceSound();
  SettleEditedStart();
  RedrawBoardView(view);
}
