/*
 * Computes every pixel position of the board view from a CellSize: the board, its squares and grid
 * lines, the coordinate margins, both stands, the piece box, the information panel and the slots
 * for pieces in hand or in the box. Each function is plain arithmetic on w, h and pad. A square
 * first becomes a shown column and row, and squares, frames and grid lines share the pitch w + 3
 * by h + 3. Slot functions turn a kind into a slot number, and HandSlotPos or BoxSlotPos turn that
 * number into a position.
 */
#include "view/board_geometry.h"

#include <algorithm>

#include "record/board.h"

namespace {

// Column (0 at the left) and row (0 at the top) where a square is shown.
int ShownColumn(int square, bool flipped) {
  // Unflipped, file 9 is column 0 and file 1 column 8; flipped, file 1 is column 0. Square 76 has
  // file 7: column 2, or 6 when flipped.
  int file = square / 10;
  return flipped ? file - 1 : 9 - file;
}
int ShownRow(int square, bool flipped) {
  // Unflipped, rank 1 is the top row; square 76 has rank 6, so row 5, or row 3 when flipped.
  int rank = square % 10;
  return flipped ? 9 - rank : rank - 1;
}

// Half the width of a stand: two slots a row.
int HalfStand(CellSize c) { return (3 * c.w + 9) / 2; }

}  // namespace

int BottomSide(bool flipped) { return flipped ? kGote : kSente; }

// With the default 31 x 32 cell and pad 0 the board spans x 113..443 and y 2..341.
PixelRect BoardRect(CellSize c) { return {3 * c.w + 20, 2, 12 * c.w + 71 + 2 * c.pad, 9 * c.h + 53 + 2 * c.pad}; }

PixelPoint SquareTopLeft(CellSize c, int square, bool flipped) {
  return {3 * c.w + 34 + c.pad + ShownColumn(square, flipped) * (c.w + 3),
          16 + c.pad + ShownRow(square, flipped) * (c.h + 3)};
}

PixelRect SquareRect(CellSize c, int square, bool flipped) {
  PixelPoint p = SquareTopLeft(c, square, flipped);
  return {p.x, p.y, p.x + c.w, p.y + c.h};
}

PixelRect SquareFrameRect(CellSize c, int square, bool flipped) {
  PixelRect r = SquareRect(c, square, flipped);
  return {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
}

// The pitch w + 3 holds the line, a gap pixel, the square and a gap pixel; SquareFrameRect covers
// the square and both gap pixels.
int GridLineX(CellSize c, int i) { return 3 * c.w + 32 + c.pad + i * (c.w + 3); }
int GridLineY(CellSize c, int i) { return 14 + c.pad + i * (c.h + 3); }

PixelRect GridBounds(CellSize c) {
  return {GridLineX(c, 0), GridLineY(c, 0), GridLineX(c, 9) + 1, GridLineY(c, 9) + 1};
}

PixelPoint GridCrossing(CellSize c, int a, int b) { return {GridLineX(c, a), GridLineY(c, b)}; }

const int kStarPointLines[4][2] = {{3, 3}, {6, 3}, {3, 6}, {6, 6}};

int StarPointOfSquare(int square, bool flipped) {
  // 110 - square maps (f, r) to (10 - f, 10 - r): square 63 becomes 47.
  if (flipped) square = 110 - square;
  switch (square) {
    case 63: case 64: case 73: case 74: return 0;
    case 33: case 34: case 43: case 44: return 1;
    case 66: case 67: case 76: case 77: return 2;
    case 36: case 37: case 46: case 47: return 3;
    default: return -1;
  }
}

// The margins are 12 pixels from the board's edge to its outer grid line,
// and the pad. The right and bottom ones lose two of them to the shadow and
// one to the grid line's own pixel: 10 free pixels and the pad.
int CoordinatePad(int numeralWidth, int digitHeight) {
  // Numerals 12 wide and digits 11 high give 12 + 4 - 10 = 6; ink that fits the 10 free pixels
  // with its gaps needs no pad.
  return std::max(0, std::max(numeralWidth, digitHeight) + 2 * kCoordinateGap - 10);
}

namespace {

// The offset that centres ink [inkFrom, inkTo) in the span [from, to).
int Centre(int from, int to, int inkFrom, int inkTo) {
  // Span [0, 12) with ink [-1, 7), which is 8 wide: 0 + 2 + 1 = 3, which puts the ink at 2..10.
  return from + (to - from - (inkTo - inkFrom)) / 2 - inkFrom;
}

}  // namespace

PixelPoint FileDigitOrigin(CellSize c, int file, bool flipped, const PixelRect& ink) {
  // Only the square's left and right are read, and they depend on the file alone.
  PixelRect sq = SquareRect(c, file * 10 + (flipped ? 9 : 1), flipped);
  PixelRect board = BoardRect(c);
  int x = Centre(sq.left, sq.right, ink.left, ink.right);
  int y = flipped ? Centre(GridLineY(c, 9) + 1, board.bottom - 1, ink.top, ink.bottom)
                  : Centre(board.top, GridLineY(c, 0), ink.top, ink.bottom);
  return {x, y};
}

PixelPoint RankNumeralOrigin(CellSize c, int rank, bool flipped, const PixelRect& ink) {
  PixelRect sq = SquareRect(c, (flipped ? 9 : 1) * 10 + rank, flipped);
  PixelRect board = BoardRect(c);
  int x = flipped ? Centre(board.left, GridLineX(c, 0), ink.left, ink.right)
                  : Centre(GridLineX(c, 9) + 1, board.right - 1, ink.left, ink.right);
  return {x, Centre(sq.top, sq.bottom, ink.top, ink.bottom)};
}

PixelPoint BoardGrainPixel(CellSize c, int x, int y) { return {x - (3 * c.w + 19), y + 1}; }

PixelPoint StandGrainPixel(CellSize c, int rectLeft, int x, int y) {
  // Rectangles starting left of 3w + 33 lie in the left area and keep x; any other is taken as the
  // lower stand, whose left edge maps to grain column 1.
  return {rectLeft < 3 * c.w + 33 ? x : x - (12 * c.w + 74 + 2 * c.pad), y + 1};
}

PixelRect LowerStandRect(CellSize c) {
  const int d = 2 * c.pad;
  // Both stands are 3w + 15 wide; the lower one ends where the board does.
  return {12 * c.w + 75 + d, 5 * c.h + 29 + d, 15 * c.w + 90 + d, 9 * c.h + 53 + d};
}
PixelRect UpperStandRect(CellSize c) { return {1, 2, 3 * c.w + 16, 4 * c.h + 26}; }

PixelRect StandRect(CellSize c, int side, bool flipped) {
  return side == BottomSide(flipped) ? LowerStandRect(c) : UpperStandRect(c);
}

// The piece box ends with the board, as the lower stand does.
PixelRect PieceBoxRect(CellSize c) {
  return {1, 4 * c.h + 29 + 2 * c.pad, 3 * c.w + 16, 9 * c.h + 53 + 2 * c.pad};
}
PixelRect PieceBoxClearRect(CellSize c) {
  return {1, 4 * c.h + 29 + 2 * c.pad, 3 * c.w + 17, 9 * c.h + 54 + 2 * c.pad};
}
PixelRect InfoPanelRect(CellSize c) {
  return {12 * c.w + 75 + 2 * c.pad, 2, 15 * c.w + 122 + 2 * c.pad, 5 * c.h + 26 + 2 * c.pad};
}

PixelPoint StandLabelPos(CellSize c, bool lowerStand) {
  PixelRect s = lowerStand ? LowerStandRect(c) : UpperStandRect(c);
  // The lower stand's label sits at its top. The upper one's sits at y 4h + 13, so the 13-pixel
  // StandLabelBox ends exactly at that stand's bottom, 4h + 26.
  return {s.left + (3 * c.w + 15) / 2 - 16, lowerStand ? s.top + 1 : s.top + 4 * c.h + 11};
}

PixelRect StandLabelBox(CellSize c, bool lowerStand) {
  PixelPoint p = StandLabelPos(c, lowerStand);
  return {p.x, p.y, p.x + 27, p.y + 13};
}

PixelPoint PieceBoxLabelPos(CellSize c) { return {(3 * c.w + 15) / 2 - 15, 4 * c.h + 30 + 2 * c.pad}; }

int HandSlotNumber(const uint8_t hand[8], int kind, bool lowerStand) {
  int slot = 1;
  // Each kind from kRook down to just above `kind` that is held takes one slot before it.
  for (int k = kRook; k > kind; --k)
    if (hand[k] != 0) ++slot;
  // With two higher kinds held, pawns get slot 3. The lower stand keeps 3, its left column; the
  // upper stand moves to 4, its left column at x 5. Either way the pawns begin a new row.
  if (kind == kPawn) {
    if (lowerStand) {
      if (slot % 2 == 0) ++slot;
    } else {
      slot += slot % 2 == 1 ? 1 : 2;
    }
  }
  return slot;
}

PixelPoint HandSlotPos(CellSize c, int slot, bool lowerStand) {
  // Two slots a row: slots 1 and 2 form row 0, slots 3 and 4 row 1.
  int row = (slot - 1) / 2;
  bool odd = slot % 2 == 1;
  if (lowerStand) {
    const int d = 2 * c.pad;
    return {(odd ? 12 * c.w + 79 : 12 * c.w + 77 + HalfStand(c)) + d, 5 * c.h + 44 + d + row * (c.h + 2)};
  }
  // Upper rows climb from y 3h + 13: with h = 32, row 0 starts at 109 and row 1 at 75.
  return {odd ? HalfStand(c) + 3 : 5, 3 * c.h + 13 - row * (c.h + 2)};
}

int HandSlotWidth(CellSize c, int kind) {
  return kind == kPawn ? 2 * HalfStand(c) - 1 : HalfStand(c) + 1;
}

int HandCopyStep(CellSize c, int kind, int count) {
  if (count <= 1) return 0;
  // With w = 31 the half stand is 51, so three copies step (51 - 31) / 2 = 10.
  if (kind != kPawn) return (HalfStand(c) - c.w) / (count - 1);
  // Nine pawns step (102 - 31 + 1) / 8 = 9; two or three pawns keep the fixed step w - 3.
  if (count > 3) return (2 * HalfStand(c) - c.w + 1) / (count - 1);
  return c.w - 3;
}

int BoxSlotNumber(const int boxCount[9], int kind) {
  int slot = 0;
  for (int k = kKing; k > kind; --k)
    if (boxCount[k] != 0) ++slot;
  // Even slots are the left column (x 5 in BoxSlotPos), so pawns start a row there.
  if (kind == kPawn && slot % 2 == 1) ++slot;
  return slot;
}

PixelPoint BoxSlotPos(CellSize c, int slot) {
  return {slot % 2 == 0 ? 5 : HalfStand(c) + 3, 4 * c.h + 42 + 2 * c.pad + (slot / 2) * (c.h + 2)};
}

int CalcBoardWindowWidth(CellSize c, double displayScale) {
  // For the default cell with pad 0 this gives 598, 11 pixels past the information panel's right
  // edge; a scale of 2 or more raises the floor to 720.
  int width = 15 * c.w + 133 + 2 * c.pad;
  int least = displayScale >= 2.0 ? 720 : 480;
  return width < least ? least : width;
}
