// The record as the printed page lists it: header and player lines, the moves
// several to a line in columns, comments, the result of each line, and the
// variations after the line they leave.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Where each move's text lies in a printed text, [begin, end) in UTF-16
// units, in order: a line too long for the paper breaks between moves.
using PrintMoveSpans = std::vector<std::pair<size_t, size_t>>;

// One printed line; only a line of moves has spans.
struct PrintLine {
  std::u16string text;
  PrintMoveSpans moves;
};

// The printed lines, in order; an empty entry is an empty line.
std::vector<std::u16string> BuildPrintRecordLines(bool withHeader);
// The same lines handed over one by one while put returns true: a page that
// is full makes no more of them. A line holds movesPerLine moves (0: as many
// as ZR2カラム says).
using PrintLineFunction = std::function<bool(const PrintLine& line)>;
void ForEachPrintRecordLine(bool withHeader, const PrintLineFunction& put, int movesPerLine = 0);
// Every move text the record print shows, main line and variations, each
// once: what the columns must be wide enough for.
std::vector<std::u16string> PrintMoveTexts();

// The line closing a line of play whose terminal node (EndCode endCode) has
// move number n: "まで%d手で" and the result; the mover is the side that
// made the last real move.
std::u16string FormatPrintResultLine(int endCode, int n, bool moverIsFirst);
