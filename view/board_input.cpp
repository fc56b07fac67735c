/*
 * Turns key presses in the board view into actions chosen by the mode the caller passes. Keys
 * matching a command's shortcut are left to the command. In preview mode, letters press the
 * print-preview bar's buttons; in viewing mode, keys step, jump or auto-replay through the record.
 * In the modes from kModeGame to kModeEditPiece, arrow keys move the real mouse pointer from cell
 * to cell across the left area, the board and the lower stand. Enter then clicks there and Escape
 * right-clicks, and an ongoing drag follows each move; OnViewKeyUp uses Space to pause or resume
 * auto replay.
 */
#include "view/board_input.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDockWidget>
#include <QKeySequence>

#include <algorithm>

#include "app/command_table.h"
#include "app/main_frame.h"
#include "app/narvo_app.h"
#include "record/board.h"
#include "record/ui_port.h"
#include "view/board_drawing.h"
#include "view/mouse_input.h"
#include "view/move_path.h"
#include "view/narvo_view.h"
#include "view/navigation.h"
#include "view/piece_drag.h"

namespace {


bool IsDigitKey(int key) { return key >= Qt::Key_1 && key <= Qt::Key_9; }

// The print-preview bar's button with that text (its mnemonic included).
QAbstractButton* PreviewBarButton(const char16_t* text) {
  // Null when there is no main frame or preview bar, or when no button's text matches exactly,
  // mnemonic marker included; the click then does nothing.
  if (!g_pMainFrame || !g_pMainFrame->PreviewBar()) return nullptr;
  for (QAbstractButton* b : g_pMainFrame->PreviewBar()->findChildren<QAbstractButton*>())
    if (b->text() == QString::fromUtf16(text)) return b;
  return nullptr;
}

void ClickPreviewBarButton(const char16_t* text) {
  if (QAbstractButton* b = PreviewBarButton(text)) b->click();
}

bool OnPreviewKey(int key) {
  switch (key) {
    // Each listed key counts as handled even when no button matched.
    case Qt::Key_C: ClickPreviewBarButton(u"閉じる(&C)"); return true;
    case Qt::Key_P: ClickPreviewBarButton(u"印刷(&P)..."); return true;
    case Qt::Key_F:
    case Qt::Key_S: ClickPreviewBarButton(u"設定(&S)..."); return true;
    case Qt::Key_T: ClickPreviewBarButton(u"トリミング"); return true;
    default: return false;
  }
}

bool OnViewingKey(CNarvoView* view, int key, bool shift, bool ctrl) {
  // A paused replay has its status text cleared before the key acts.
  if (g_nReplayPaused) ShowStatus(u"");
  if (IsDigitKey(key)) {
    // Keys 1..9 pick variations 0..8.
    StepIntoVariation(view, key - Qt::Key_1);
    return true;
  }
  switch (key) {
    case Qt::Key_Right:
    case Qt::Key_D:
      // Ctrl alone steps forward like no modifier.
      if (ctrl && shift) ForwardToBranch(view);
      else if (shift) AutoReplayForward(view);
      else StepForward(view);
      return true;
    case Qt::Key_Left:
    case Qt::Key_S:
      if (ctrl && shift) BackToBranch(view);
      else if (shift) AutoReplayBackward(view);
      else if (ctrl) GotoStartPosition(view);
      else UndoMove(view, kMoveStep, kRedrawAnimate);
      return true;
    case Qt::Key_F:
      if (shift) GotoLineEnd(view);
      else AutoReplayForward(view);
      return true;
    case Qt::Key_A:
      if (shift) GotoStartPosition(view);
      else AutoReplayBackward(view);
      return true;
    case Qt::Key_Home: GotoStartPosition(view); return true;
    case Qt::Key_End: GotoLineEnd(view); return true;
    default: return false;
  }
}

// ---- Keyboard pointer ------------------------------------------------------------

// The cell under a point: the area (-2/-1 the left area's columns, 0..8 the
// board's, 9 the lower stand), the row and the cell's centre.
struct PointerCell {
  int column;
  int row;
  int cx, cy;
};

// D is the coordinates' pad: the grid lies D right and down, and the lower
// stand and the piece box 2D further.
struct Pitch {
  // As KeyboardPointerTarget fills it: P and Q are the grid pitch w + 3 and h + 3, and R is the
  // hand-slot row step h + 2.
  int W, H, P, Q, R, D;
};

int LeftAreaCentreY(const Pitch& g, int row) {
  // Rows 0..3 are the upper stand from y 5, and rows 4 and on are the piece box. With 31 x 32 and
  // D = 0, R is 34, the row 0 centre 22 and the row 4 centre 185.
  return row <= 3 ? 5 + g.R * row + g.R / 2 : 4 * g.H + 40 + 2 * g.D + g.R * (row - 4) + g.R / 2;
}
int GridLeft(const Pitch& g) { return 3 * g.W + 32 + g.D; }
int GridTop(const Pitch& g) { return 14 + g.D; }
int LowerStandLeft(const Pitch& g) { return 12 * g.W + 75 + 2 * g.D; }
// Middle of a column's pitch: with W = 31, column 0's centre is 125 + 17 = 142.
int BoardCentreX(const Pitch& g, int column) { return GridLeft(g) + g.P * column + g.P / 2; }
int BoardCentreY(const Pitch& g, int row) { return GridTop(g) + g.Q * row + g.Q / 2; }
int StandCentreY(const Pitch& g, int row) { return 5 * g.H + 42 + 2 * g.D + g.R * (row - 5) + g.R / 2; }

PointerCell CellAt(const Pitch& g, PixelPoint p) {
  PointerCell c;
  c.cx = p.x;
  if (p.x < GridLeft(g)) {
    // The left area splits at x 3P/2 + 1 (52 for W = 31).
    c.column = p.x < 3 * g.P / 2 + 1 ? -2 : -1;
    // The upper stand stays where it is; the piece box lies 2D lower.
    const int y = p.y >= 4 * g.H + 29 + 2 * g.D ? p.y - 2 * g.D : p.y;
    // Left-area rows are cut at the board's pitch Q from y 14 and clamped to 0..8; only y snaps,
    // and x stays as given.
    c.row = std::clamp((y - 14) / g.Q, 0, 8);
    c.cy = LeftAreaCentreY(g, c.row);
    return c;
  }
  // x is at least GridLeft here, so the column is not negative; 9 or more means the lower stand's
  // side.
  const int column = (p.x - GridLeft(g)) / g.P;
  if (column <= 8) {
    c.column = column;
    // Below the board the last row still counts, so the pointer never leaves it.
    c.row = std::clamp((p.y - GridTop(g)) / g.Q, 0, 8);
    c.cx = BoardCentreX(g, column);
    c.cy = BoardCentreY(g, c.row);
    return c;
  }
  c.column = 9;
  // The lower stand has the rows 5..8; a point above it counts as its first.
  const int dy = p.y - 5 * g.H - 42 - 2 * g.D;
  // dy / R walks the stand rows; row 8 also takes every point below the stand.
  c.row = std::clamp(5 + (dy < 0 ? -1 : dy / g.R), 5, 8);
  c.cy = StandCentreY(g, c.row);
  return c;
}

}  // namespace

bool IsCommandAccelerator(int key, Qt::KeyboardModifiers modifiers) {
  // Dropping the keypad flag lets a keypad key match the same shortcut as the main key. Every
  // table entry that has a shortcut string is parsed and compared.
  const QKeySequence pressed(QKeyCombination(modifiers & ~Qt::KeypadModifier, Qt::Key(key)));
  for (size_t i = 0; i < g_nCommandTableSize; ++i) {
    const char* shortcut = g_CommandTable[i].shortcut;
    if (shortcut && QKeySequence(QString::fromLatin1(shortcut)) == pressed) return true;
  }
  return false;
}

void NoteViewReplayKey(int key, bool down) {
  switch (key) {
    // Return and Enter report the same replay key; other keys are ignored.
    case Qt::Key_Backspace: NoteReplayKey(kReplayKeyBackspace, down); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: NoteReplayKey(kReplayKeyEnter, down); break;
    case Qt::Key_Up: NoteReplayKey(kReplayKeyUp, down); break;
    case Qt::Key_Down: NoteReplayKey(kReplayKeyDown, down); break;
    default: break;
  }
}

bool KeyboardPointerTarget(int key, Qt::KeyboardModifiers modifiers, PixelPoint from, CellSize cell,
                           PixelPoint& to) {
  const Pitch g{cell.w, cell.h, cell.w + 3, cell.h + 3, cell.h + 2, cell.pad};
  const int W = g.W, H = g.H, P = g.P, Q = g.Q, R = g.R;
  // Centre of the left area's right column, at the split plus half a pitch: 69 for W = 31.
  const int leftRightColumnX = 3 * P / 2 + 1 + P / 2;
  if ((modifiers & Qt::ControlModifier) && key >= Qt::Key_1 && key <= Qt::Key_7) {
    // Ctrl+1..7 jump into the hand slot of kind 1..7 for the side to move, half a cell in from its
    // corner.
    const PixelPoint slot = GetHandSlotPos(key - Qt::Key_0, g_Board.sideToMove);
    to = {slot.x + W / 2, slot.y + Q / 2};
    return true;
  }
  if (key == Qt::Key_Home) {
    // Column 4, row 4: the middle of the 9 x 9 board.
    to = {BoardCentreX(g, 4), BoardCentreY(g, 4)};
    return true;
  }
  const PointerCell c = CellAt(g, from);
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Enter only snaps to the current cell's centre; OnViewKeyDown makes the click.
    to = {c.cx, c.cy};
    return true;
  }
  const bool onBoard = c.column >= 0 && c.column <= 8;
  const bool inLeft = c.column < 0;
  PixelPoint p{c.cx, c.cy};
  switch (key) {
    case Qt::Key_Up:
      // At row 0 the pointer stays, snapped to its cell; row 8 does the same for Down.
      if (c.row == 0) break;
      if (c.column == 9 && c.row == 5) {
        // Up from the lower stand's first row goes to the board's right column, row 4.
        p = {BoardCentreX(g, 8), BoardCentreY(g, 4)};
      } else if (inLeft && c.row == 4) {
        // This equals LeftAreaCentreY(g, 3), so Up from the piece box's first row lands on the
        // upper stand's last row.
        p.y = 3 * H + 11 + R / 2;
      } else {
        p.y -= onBoard ? Q : R;
        if (c.column == -1 && c.row == 5) p.x = leftRightColumnX;
      }
      break;
    case Qt::Key_Down:
      if (c.row == 8) break;
      // From the upper stand's last row, Down crosses the gap to the piece box's first row.
      if (inLeft && c.row == 3) p.y = LeftAreaCentreY(g, 4);
      else p.y += onBoard ? Q : R;
      break;
    case Qt::Key_Right:
      if (c.column == -2) {
        p.x = leftRightColumnX;
      } else if (c.column == -1) {
        p = {BoardCentreX(g, 0), BoardCentreY(g, c.row)};
      } else if (c.column < 8) {
        p.x += P;
      } else if (c.column == 8) {
        // From the board's last column, Right enters the lower stand at its first row if the
        // pointer was above it.
        p = {c.cx + P + 18 + g.D, StandCentreY(g, std::max(c.row, 5))};
      } else {
        p.x = LowerStandLeft(g) + 3 * P / 2 + P / 2;
      }
      break;
    case Qt::Key_Left:
      if (c.column == 9) {
        // From the stand's right column this goes to its left column. From its left column it goes
        // to the board's last column. A pointer exactly on the split stays at its row's centre.
        if (from.x >= LowerStandLeft(g) + 3 * P / 2) p.x = LowerStandLeft(g) + 2 + P / 2;
        else if (from.x > GridLeft(g) + 9 * P) p = {BoardCentreX(g, 8), BoardCentreY(g, c.row)};
      } else if (c.column > 0) {
        p.x -= P;
      } else if (c.column == 0) {
        // From the board's first column, Left goes to the left area's right column, same row.
        p = {leftRightColumnX, LeftAreaCentreY(g, c.row)};
      } else {
        p.x = P / 2 + 3;
      }
      break;
    // Other keys are not pointer keys, and OnViewKeyDown then returns false.
    default: return false;
  }
  to = p;
  return true;
}

bool OnViewKeyDown(CNarvoView* view, int key, Qt::KeyboardModifiers modifiers, int mode) {
  if (key == Qt::Key_Shift || key == Qt::Key_Control) return false;
  // Returning false lets the command table's shortcut handle the key.
  if (IsCommandAccelerator(key, modifiers)) return false;
  const bool shift = modifiers & Qt::ShiftModifier;
  const bool ctrl = modifiers & Qt::ControlModifier;
  if (mode == kModePreview) return OnPreviewKey(key);
  if (mode == kModeView) return OnViewingKey(view, key, shift, ctrl);
  // Other modes, and a null view, leave the key unhandled.
  if (mode < kModeGame || mode > kModeEditPiece || !view) return false;
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (enter && shift) {
    // Shift+Enter opens the move dialog only in kModeGame.
    if (mode != kModeGame) return false;
    EnterMoveByDialog(view);
    return true;
  }
  const QPoint at = view->mapFromGlobal(QCursor::pos());
  if (key == Qt::Key_Escape) {
    // A right click where the pointer is: cancels a held piece.
    OnViewRButtonDown(view, at.x(), at.y());
    OnViewRButtonUp(view);
    return true;
  }
  PixelPoint to;
  if (!KeyboardPointerTarget(key, modifiers, {at.x(), at.y()}, CurrentCellSize(), to)) return false;
  // The real cursor moves, so the click below and later mouse handling see the same point.
  QCursor::setPos(view->mapToGlobal(QPoint(to.x, to.y)));
  if (enter) {
    // A whole click, so that a piece picked by keys can be dropped by keys.
    OnViewLButtonDown(view, to.x, to.y);
    OnViewLButtonUp(view, to.x, to.y);
  } else if (g_nDragState != 0) {
    // During a drag the held piece follows the pointer to each new cell.
    DragPieceToPoint(view, to.x, to.y);
  }
  return true;
}

bool OnViewKeyUp(CNarvoView* view, int key, int mode) {
  if (mode != kModeView || key != Qt::Key_Space) return false;
  if (g_nReplayPaused == 1 || g_nReplayPaused == 2) {
    // Pause state 1 resumes forward replay and 2 backward; the state is cleared before the replay
    // restarts.
    const int direction = g_nReplayPaused;
    g_nReplayPaused = 0;
    ShowStatus(u"");
    if (direction == 1) AutoReplayForward(view);
    else AutoReplayBackward(view);
    return true;
  }
  if (g_bReplayRunning && g_nReplayStop == 0) {
    // A running replay with no stop requested gets stop request 2 and shows the pause text.
    g_nReplayStop = 2;
    ShowStatus(kReplayPauseText);
    return true;
  }
  return false;
}
