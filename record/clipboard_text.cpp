/*
 * Turns the global record into text for the clipboard and for files: a ZRF listing with numbered
 * moves and times, a compact ZR2 listing laid out in columns, an SFEN string for one position, and
 * position and mail texts expanded from "%" templates. Both listings follow the same order:
 * reserve room, header items, start position and players, then moves, taken from WalkRecordLines
 * over every variation or from GetLineNodes for the current line. Shared helpers write comment
 * lines, bookmark lines from a BookmarkIndex, and result lines. PathInfo carries each move's
 * previous destination and the mover's running time along the path. ExpandTemplate serves every
 * template kind, and for the mail file it flushes its partial text to the file before the record
 * writer adds the record.
 */
#include "record/clipboard_text.h"

#include <filesystem>
#include <vector>

#include "record/board.h"
#include "record/datetime.h"
#include "record/header.h"
#include "record/notation.h"
#include "record/record.h"
#include "record/record_writer.h"
#include "record/text.h"
#include "record/ui_port.h"
#include "settings/env.h"
#include "settings/folders.h"

namespace {

// Every line written here ends in CR LF, including lines built by hand and lines copied from
// included files.
constexpr char16_t kCrLf[] = u"\r\n";

// Forwards the arguments unchanged to AppendFormatV, so each %s argument must be a char16_t string
// such as a c_str().
void AppendF(std::u16string& text, const char16_t* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  AppendFormatV(text, fmt, args);
  va_end(args);
}

// One bookmark per line as "&name", the form a paste reads back as a bookmark.
void AppendBookmarkLine(const std::u16string& name, std::u16string& text) {
  text += u'&';
  text += name;
  text += kCrLf;
}

// The comment comes before the bookmarks. Every bookmark on the node is written, in the order the
// record holds them.
void AppendNodeNotes(const RecordNode* node, const BookmarkIndex& marks, std::u16string& text) {
  if (node->comment) AppendCommentLines(node->comment, text);
  if (const auto* names = marks.Of(node))
    for (const std::u16string* name : *names) AppendBookmarkLine(*name, text);
}

// "先手番" and its kin for a position.
const char16_t* SideToMoveWord(const BoardState& board) {
  // A handicap game names the sides 下手 and 上手 instead of 先手 and 後手.
  const bool first = board.sideToMove == kSente;
  if (IsHandicapGame(board)) return first ? u"下手番" : u"上手番";
  return first ? u"先手番" : u"後手番";
}

// The ZRF move line "%4d move (time)" with "+" when an alternative follows.
void AppendZrfMoveLine(std::u16string& text, int k, const RecordNode* nd, int prevTo, int64_t cum,
                       bool alt) {
  // The move number is padded to width 4. Then the move is padded to 12 display columns so the
  // times line up; for example, a move 8 columns wide gets 4 spaces.
  AppendDecimal(text, k, 4);
  text += u' ';
  const size_t moveStart = text.size();
  AppendMoveDisplayCore(text, nd->piece, nd->from, nd->to, prevTo);
  // Only the move is measured, from moveStart onward, so the number and its space do not count
  // toward the 12.
  const int w = DisplayWidth(std::u16string_view(text).substr(moveStart));
  if (w < 12) text.append(size_t(12 - w), u' ');
  text += u" (";
  text += FormatMoveTime(nd->seconds, cum);
  // The "+" marks a move that has a sibling, telling the reader that a variation branches here.
  text += alt ? u")+\r\n" : u")\r\n";
}

// Per move number of the path being walked: destination and the mover's
// running total, so no time is summed twice.
struct PathInfo {
  // to[k] is move k's destination. The leading 0 makes PrevTo(1) read 0, as no move comes before
  // the first.
  std::vector<int> to{0};
  // cum[k + 1] holds the mover's total after move k. The two leading zeros make CumBefore(1) and
  // CumBefore(2) read 0, because neither side has moved before its first move.
  std::vector<int64_t> cum{0, 0};
  // Only slot k is written. Slots for moves below k keep what the earlier Set calls left, and
  // CumBefore and PrevTo read those values.
  void Set(int k, int t, int64_t c) {
    if (to.size() <= size_t(k)) {
      to.resize(size_t(k) + 1, 0);
      cum.resize(size_t(k) + 2, 0);
    }
    to[size_t(k)] = t;
    cum[size_t(k) + 1] = c;
  }
  // Only valid for k >= 1 and for moves whose predecessor has already been Set.
  int PrevTo(int k) const { return to[size_t(k - 1)]; }
  // Each side moves every other turn, so cum[k - 1] is the same side's total. For example, at k =
  // 3 it reads cum[2], the total stored when move 1 was Set.
  int64_t CumBefore(int k) const { return cum[size_t(k - 1)]; }  // the mover's total at k - 2
};

}  // namespace

// Groups bookmark names by node index, bounded by both bookmarkCount and kMaxBookmarks. Bookmarks
// with a negative node are skipped. The stored pointers point into g_Record.bookmarks, so an index
// is only usable while those names stay in place.
BookmarkIndex::BookmarkIndex() {
  for (int i = 0; i < g_Record.bookmarkCount && i < kMaxBookmarks; ++i) {
    const int n = g_Record.bookmarks[i].node;
    if (n < 0) continue;
    if (byNode_.size() <= size_t(n)) byNode_.resize(size_t(n) + 1);
    byNode_[size_t(n)].push_back(&g_Record.bookmarks[i].name);
  }
}

// Returns null when the record has no bookmarks, which avoids a NodeIndex lookup. It also returns
// null when the node's index is negative, out of range, or has no names, so a non-null result
// always holds at least one name.
const std::vector<const std::u16string*>* BookmarkIndex::Of(const RecordNode* node) const {
  if (byNode_.empty()) return nullptr;
  const int n = NodeIndex(g_Record, node);
  if (n < 0 || size_t(n) >= byNode_.size() || byNode_[size_t(n)].empty()) return nullptr;
  return &byNode_[size_t(n)];
}

// ---- Diagram, hands, comments, header, result ------------------------------------

void AppendHandLine(const BoardState& board, int side, std::u16string& text) {
  // FormatHandLine gives the text of the hand; this adds the line end.
  text += FormatHandLine(board, side);
  text += kCrLf;
}


// The order is second player's name, second side's hand, grid, first player's name, first side's
// hand. A name line appears only when that name is set, and the labels follow whether g_Board is a
// handicap game.
void FormatBoardDiagram(std::u16string& text, const BoardState& board) {
  const RecordHeader& h = g_Record.header;
  const bool handicap = IsHandicapGame(g_Board);
  if (!h.secondPlayer.empty()) AppendF(text, u"%s：%s\r\n", handicap ? u"上手" : u"後手", h.secondPlayer.c_str());
  AppendHandLine(board, kGote, text);
  AppendBoardGrid(text, board, kCrLf);
  if (!h.firstPlayer.empty()) AppendF(text, u"%s：%s\r\n", handicap ? u"下手" : u"先手", h.firstPlayer.c_str());
  AppendHandLine(board, kSente, text);
}

void AppendCommentLines(std::u16string_view comment, std::u16string& text) {
  // Wrapping happens only when it is switched on and the column is at least 1. The column counts
  // UTF-16 units, so a surrogate pair uses two.
  const bool wrap = g_bCommentAutoWrap && g_nCommentWrapColumn >= 1;
  const size_t column = size_t(g_nCommentWrapColumn);
  // Each comment line starts with "*". For example, with column 3, "abcdef" becomes "*abc", CR LF,
  // "*def", CR LF.
  text += u'*';
  size_t used = 0;
  for (size_t i = 0; i < comment.size(); ++i) {
    const char16_t c = comment[i];
    if (c == u'\n') {
      text += kCrLf;
      // After a newline, the next "*" is written only if more text follows, so a trailing newline
      // does not leave a bare "*" line.
      if (i + 1 < comment.size()) text += u'*';
      used = 0;
      continue;
    }
    // Never split a surrogate pair at the wrap.
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    // A low surrogate never starts a new line, so a pair that reaches the column stays on one line
    // and that line runs one unit over.
    if (wrap && used >= column && !low) {
      text += u"\r\n*";
      used = 0;
    }
    text += c;
    ++used;
  }
  // Ends the last line unless the comment already ended with its own newline. An empty comment
  // gives "*" and a line end.
  if (comment.empty() || comment.back() != u'\n') text += kCrLf;
}

// Writes each non-empty item as "name：value" with a full-width colon.
void AppendHeaderLines(std::u16string& text) {
  const RecordHeader& h = g_Record.header;
  struct Item {
    const char16_t* name;
    const std::u16string* value;
  };
  const Item plain[] = {
      {u"開始日時", &h.startTime}, {u"終了日時", &h.endTime},   {u"表題", &h.title},
      {u"棋戦", &h.event},         {u"戦型", &h.opening},       {u"持ち時間", &h.timeLimit},
      {u"消費時間", &h.timeUsed},  {u"場所", &h.place},         {u"掲載", &h.publishedIn},
  };
  // These items are written only when GetHeaderItemState reports 0 for their name. The notes need
  // 0 for both 備考 and 記事 before they are written as 備考.
  const Item shadowed[] = {
      {u"作品番号", &h.problemNumber}, {u"作品名", &h.problemName}, {u"作者", &h.author},
      {u"発表誌", &h.magazine},        {u"発表年月", &h.publishedDate}, {u"出典", &h.source},
      {u"手数", &h.moveCount},         {u"完全性", &h.completeness}, {u"分類", &h.category},
  };
  for (const Item& it : plain)
    if (!it.value->empty()) AppendF(text, u"%s：%s\r\n", it.name, it.value->c_str());
  for (const Item& it : shadowed)
    if (!it.value->empty() && GetHeaderItemState(it.name) == 0)
      AppendF(text, u"%s：%s\r\n", it.name, it.value->c_str());
  if (!h.notes.empty() && GetHeaderItemState(u"備考") == 0 && GetHeaderItemState(u"記事") == 0)
    AppendF(text, u"備考：%s\r\n", h.notes.c_str());
  // A user item needs both a configured name and a value in this record.
  for (int i = 0; i < kUserItemCount; ++i)
    if (!g_szUserInfoName[i].empty() && !h.userItems[i].empty())
      AppendF(text, u"%s：%s\r\n", g_szUserInfoName[i].c_str(), h.userItems[i].c_str());
}

void AppendResultLine(const RecordNode* node, int n, std::u16string& text) {
  AppendWithCrLf(text, FormatResultLine(node, n));
}

// ---- ZRF ------------------------------------------------------------------------

namespace {

// WalkRecordLines takes three callbacks: a "変化：k手" heading before each variation, one call for
// each node at move k, and one call after each line ends.
void AppendZrfBranch(std::u16string& text, const RecordNode* node, int n, const BookmarkIndex& marks) {
  PathInfo path;
  WalkRecordLines(
      node, n, [&](int k) { AppendF(text, u"\r\n変化：%d手\r\n", k); },
      [&](const RecordNode* nd, int k) {
        // The move's own seconds plus the mover's total two moves earlier on this path.
        const int64_t cum = nd->seconds + path.CumBefore(k);
        AppendZrfMoveLine(text, k, nd, path.PrevTo(k), cum, nd->nextSibling != nullptr);
        path.Set(k, nd->to, cum);
        AppendNodeNotes(nd, marks, text);
      },
      [&](const RecordNode* nd, int k) { AppendResultLine(nd, k, text); });
}

}  // namespace

// Room for a text of the whole record at once (unitsPerMove for each move,
// each comment with its marks and line ends): a long record's text grown step
// by step is copied again and again.
void ReserveRecordText(std::u16string& text, size_t unitsPerMove) {
  // The room starts from the existing size plus 4096 units of slack for the header and diagram.
  size_t room = text.size() + 4096;
  for (int i = 0; i < g_Record.poolCapacity; ++i) {
    const RecordNode& n = g_Record.pool[i];
    // A slot with both from and to at 0 is treated as unused and skipped, except slot 0.
    if (n.from == 0 && n.to == 0 && i != 0) continue;
    room += unitsPerMove;
    // A comment is counted at 5/4 of its length plus 8 units for its "*" marks and line ends. For
    // example, a 100-unit comment reserves 133.
    if (n.comment) room += std::char_traits<char16_t>::length(n.comment) * 5 / 4 + 8;
  }
  text.reserve(room);
}

void WriteZrfToBuffer(std::u16string& text, int mode) {
  // The ZRF format reserves 40 units per move.
  ReserveRecordText(text, 40);
  AppendF(text, u"# ----  %s %s 棋譜ファイル  ----\r\n", g_szProductName, g_szVersion);
  AppendHeaderLines(text);
  // Handicap and diagram come from the start, so the text reads back to the
  // start the moves were played from.
  AppendF(text, u"手合割：%s\r\n", HandicapName(g_StartBoard.handicap));
  const RecordHeader& h = g_Record.header;
  // A record that does not start from the usual position gets a diagram and a side-to-move line.
  // Otherwise both player lines are written, even when a name is empty.
  if (g_StartBoard.notAtStart) {
    FormatBoardDiagram(text, g_StartBoard);
    text += SideToMoveWord(g_StartBoard);
    text += kCrLf;
  } else if (IsHandicapGame(g_StartBoard)) {
    AppendF(text, u"下手：%s\r\n上手：%s\r\n", h.firstPlayer.c_str(), h.secondPlayer.c_str());
  } else {
    AppendF(text, u"先手：%s\r\n後手：%s\r\n", h.firstPlayer.c_str(), h.secondPlayer.c_str());
  }
  // Short names go along so that a paste gives the same record back.
  if (!h.firstShortName.empty()) AppendF(text, u"先手省略名：%s\r\n", h.firstShortName.c_str());
  if (!h.secondShortName.empty()) AppendF(text, u"後手省略名：%s\r\n", h.secondShortName.c_str());
  text += u"手数----指手---------消費時間--\r\n";
  const RecordNode* root = g_Record.Root();
  // With no root, the text ends after the column heading.
  if (!root) return;
  // Built once and shared by every node below.
  const BookmarkIndex marks;
  AppendNodeNotes(root, marks, text);
  // kZrfWholeTree lists every variation. Any other mode lists only the current line, without "+"
  // marks.
  if (mode == kZrfWholeTree) {
    if (root->firstChild) AppendZrfBranch(text, root->firstChild, 1, marks);
    return;
  }
  const std::vector<const RecordNode*> line = GetLineNodes(g_Record);
  const int length = int(line.size());
  PathInfo path;
  const RecordNode* last = nullptr;
  for (int k = 1; k <= length; ++k) {
    const RecordNode* nd = line[size_t(k - 1)];
    const int64_t cum = nd->seconds + path.CumBefore(k);
    AppendZrfMoveLine(text, k, nd, path.PrevTo(k), cum, false);
    path.Set(k, nd->to, cum);
    AppendNodeNotes(nd, marks, text);
    last = nd;
  }
  // A blank line comes before the result. A line with no moves gets no result line.
  text += kCrLf;
  if (last) AppendResultLine(last, length, text);
}

// ---- ZR2 ------------------------------------------------------------------------

std::u16string FormatZr2Move(int mode, const RecordNode* nd, int prevTo) {
  // In a mate problem, no side mark is used and the half-width form is forced.
  const bool mate = mode == kZr2MateProblem;
  const int style = g_nZr2Style;
  const bool half = g_bZr2HalfWidth || mate;
  int mark = kMarkNone;
  if (!mate) {
    // Sheet marks (☗ ☖) are used for the Unicode clipboard except on the current line. Style 2, or
    // style 4 outside the current line, uses △ for the second side; every other case uses ▽.
    if (g_bUnicodeClipboard && mode != kZr2CurrentLine) mark = kMarkSheet;
    else if (style == 2 || (style == 4 && mode != kZr2CurrentLine)) mark = kMarkWhiteUp;
    else mark = kMarkWhiteDown;
  }
  // Outside mate problems and the current line, style 4 and above, or rule checking switched off,
  // builds the mark and the bare move directly. This skips FormatMoveText and its text flags.
  if (!mate && mode != kZr2CurrentLine && (style >= 4 || !g_bCheckRules)) {
    const bool first = nd->piece & kSenteBit;
    std::u16string text = mark == kMarkSheet ? (first ? u"☗" : u"☖")
                          : first            ? u"▲"
                          : mark == kMarkWhiteUp ? u"△"
                                                 : u"▽";
    AppendMoveDisplayCore(text, nd->piece, nd->from, nd->to, prevTo);
    return text;
  }
  return FormatMoveText(nd->textFlags, prevTo, nd->from, nd->to, nd->piece,
                        half ? kFormHalfWidth2 : kFormSame, mark, 0);
}

namespace {

// Lays out moves in fixed cells: width is the display width written since the line began, and
// column is the 1-based cell the next move goes into.
struct Zr2Line {
  std::u16string& text;
  int cell, perLine;
  int width = 0, column = 1;
  // Writes the line end and resets the counters for the next line.
  void End() {
    text += kCrLf;
    width = 0;
    column = 1;
  }
  void Fill() {
    // Pads to where the current cell starts. For example, cell 12 and column 3 pad the line to 24.
    const int target = (column - 1) * cell;
    if (width < target) {
      text.append(size_t(target - width), u' ');
      width = target;
    }
  }
};

int Zr2PerLine() {
  // The count is clamped to at least 1 so that every move fits on some line.
  const int c = g_bZr2HalfWidth ? g_nZr2HalfWidthMovesPerLine : int(g_nZr2MovesPerLine);
  return c < 1 ? 1 : c;
}

void AppendZr2Branch(std::u16string& text, const RecordNode* node, int n, int mode,
                     const BookmarkIndex& marks) {
  const bool mate = mode == kZr2MateProblem;
  // A cell is 8 columns wide in half-width mode and 12 otherwise.
  Zr2Line line{text, g_bZr2HalfWidth ? 8 : 12, Zr2PerLine()};
  PathInfo path;
  // Resets the counters without writing a line end. It is used where the text just written already
  // ended its line.
  auto newLine = [&] {
    line.width = 0;
    line.column = 1;
  };
  auto onNode = [&](const RecordNode* nd, int k) {
    const int prevTo = path.PrevTo(k);
    // Only the destination is needed here, so the running time is stored as 0.
    path.Set(k, nd->to, 0);
    // A node is written when it is a board move or carries a comment. Any other node is written
    // only through its result line.
    const bool shown = IsBoardMoveNode(*nd) || nd->comment;
    if (shown) {
      // Mate problems skip the cell padding and separate moves with "、" instead.
      if (!mate) line.Fill();
      const std::u16string move = FormatZr2Move(mode, nd, prevTo);
      text += move;
      line.width += DisplayWidth(move);
      if (mate) {
        text += u'、';
        line.width += 1;
      }
      if (++line.column > line.perLine) line.End();
    }
    if (nd->comment) {
      // A partly filled line is ended before the comment so the comment starts at the left margin.
      if (line.column > 1) text += kCrLf;
      AppendCommentLines(nd->comment, text);
      newLine();
    }
    // An end told by its result line alone gets its bookmark after that
    // line, where a paste puts it back on the end.
    const bool afterResult = !shown && !nd->firstChild;
    // Only the first bookmark name of a node is written. In mate problems, no bookmarks are
    // written at all.
    const auto* names = mate || afterResult ? nullptr : marks.Of(nd);
    if (names) {
      if (line.column > 1) text += kCrLf;
      AppendBookmarkLine(*names->front(), text);
      newLine();
    }
    // An unshown node ends a partly filled line so that the result line that follows stands alone.
    if (!shown && line.column != 1) line.End();
  };
  WalkRecordLines(
      node, n,
      [&](int k) {
        // Each variation starts a new layout at column 1.
        AppendF(text, u"\r\n変化：%d手\r\n", k);
        newLine();
      },
      onNode,
      [&](const RecordNode* nd, int k) {
        AppendResultLine(nd, k, text);
        // For an end node without a comment, the bookmark goes after the result line, matching the
        // nodes onNode skipped as afterResult.
        if (!mate && IsEndNode(*nd) && !nd->comment)
          if (const auto* names = marks.Of(nd)) AppendBookmarkLine(*names->front(), text);
        newLine();
      });
}

void AppendZr2CurrentLine(std::u16string& text, const BookmarkIndex& marks) {
  // Same cell layout as the branch writer, but it covers only the current line and writes every
  // bookmark name on a node.
  Zr2Line line{text, g_bZr2HalfWidth ? 8 : 12, Zr2PerLine()};
  const std::vector<const RecordNode*> nodes = GetLineNodes(g_Record);
  const int length = int(nodes.size());
  int prevTo = 0;
  const RecordNode* last = nullptr;
  for (int k = 1; k <= length; ++k) {
    const RecordNode* nd = nodes[size_t(k - 1)];
    // An end node starts its own line.
    if (IsEndNode(*nd) && line.column > 1) line.End();
    line.Fill();
    const std::u16string move = FormatZr2Move(kZr2CurrentLine, nd, prevTo);
    text += move;
    line.width += DisplayWidth(move);
    // The line also ends after the last move, so the blank line and result that follow start
    // cleanly.
    if (++line.column > line.perLine || k == length) line.End();
    if (nd->comment) {
      if (line.column > 1) text += kCrLf;
      AppendCommentLines(nd->comment, text);
      line.width = 0;
      line.column = 1;
    }
    if (const auto* names = marks.Of(nd)) {
      if (line.column > 1) text += kCrLf;
      for (const std::u16string* name : *names) AppendBookmarkLine(*name, text);
      line.width = 0;
      line.column = 1;
    }
    // Tracked directly, since this loop follows a single line with no branches.
    prevTo = nd->to;
    last = nd;
  }
  text += kCrLf;
  if (last) AppendResultLine(last, length, text);
}

}  // namespace

void WriteZr2ToBuffer(std::u16string& text, int mode) {
  // The ZR2 format reserves 16 units per move.
  ReserveRecordText(text, 16);
  AppendHeaderLines(text);
  const bool handicap = IsHandicapGame(g_StartBoard);
  // The handicap line is written only for handicap games. Any other game is read as an even game.
  if (handicap) AppendF(text, u"手合割：%s\r\n", HandicapName(g_StartBoard.handicap));
  const RecordHeader& h = g_Record.header;
  if (g_StartBoard.notAtStart) {
    FormatBoardDiagram(text, g_StartBoard);
    // Whoever does not move first in the usual start is named, so the text
    // reads back with the right side to move.
    if (g_StartBoard.sideToMove == kGote || handicap) {
      text += SideToMoveWord(g_StartBoard);
      text += kCrLf;
    }
  } else {
    const char16_t* firstKey = handicap ? u"下手" : u"先手";
    const char16_t* secondKey = handicap ? u"上手" : u"後手";
    if (!h.firstPlayer.empty()) AppendF(text, u"%s：%s\r\n", firstKey, h.firstPlayer.c_str());
    if (!h.secondPlayer.empty()) AppendF(text, u"%s：%s\r\n", secondKey, h.secondPlayer.c_str());
  }
  if (!h.firstShortName.empty()) AppendF(text, u"先手省略名：%s\r\n", h.firstShortName.c_str());
  if (!h.secondShortName.empty()) AppendF(text, u"後手省略名：%s\r\n", h.secondShortName.c_str());
  // A blank line separates the header from the moves.
  text += kCrLf;
  const RecordNode* root = g_Record.Root();
  if (!root) return;
  const BookmarkIndex marks;
  AppendNodeNotes(root, marks, text);
  // Modes other than the current line walk every variation from the root's first child.
  if (mode == kZr2CurrentLine) AppendZr2CurrentLine(text, marks);
  else if (root->firstChild) AppendZr2Branch(text, root->firstChild, 1, mode, marks);
}

// ---- SFEN -----------------------------------------------------------------------

std::u16string FormatSfen(const BoardState& board) {
  // Indexed by the piece kind, so index 0 is never used for a letter.
  static const char16_t kLetters[] = u" PLNSGBRK";
  std::u16string s;
  // Ranks run 1 to 9 and files run 9 to 1, with square f * 10 + rank. Runs of empty squares become
  // a digit; for example, empty, empty, first-side pawn and then six empty squares give "2P6".
  for (int rank = 1; rank <= 9; ++rank) {
    if (rank > 1) s += u'/';
    int empty = 0;
    for (int f = 9; f >= 1; --f) {
      const int p = board.squares[f * 10 + rank];
      if (!IsPiece(p)) {
        ++empty;
        continue;
      }
      if (empty) s += char16_t(u'0' + empty);
      empty = 0;
      const int code = CodeWithoutSide(p);
      // The king's code passes the promoted-bit test as well, so it is excluded and never gets a
      // "+".
      if (code & kPromotedBit && code != kKing) s += u'+';
      const int kind = code == kKing ? kKing : (code & 7);
      char16_t letter = kLetters[kind];
      // Second-side pieces are shown in lowercase.
      if (!(p & kSenteBit)) letter = char16_t(letter - u'A' + u'a');
      s += letter;
    }
    if (empty) s += char16_t(u'0' + empty);
  }
  s += board.sideToMove == kSente ? u" b " : u" w ";
  static const int kOrder[] = {kPawn, kLance, kKnight, kSilver, kGold, kBishop, kRook};
  bool any = false;
  // The first side's hand comes first, then the second's, each in kOrder. A count above 1 is
  // written in front of the letter.
  for (int side : {kSente, kGote}) {
    const uint8_t* hand = board.hands[SideIndex(side)];
    for (int kind : kOrder) {
      const int count = hand[kind];
      if (!count) continue;
      any = true;
      if (count > 1) AppendDecimal(s, count);
      char16_t letter = kLetters[kind];
      if (side == kGote) letter = char16_t(letter - u'A' + u'a');
      s += letter;
    }
  }
  // "-" stands for both hands being empty. The move number is always written as 1.
  if (!any) s += u'-';
  s += u" 1";
  return s;
}

// ---- Templates ------------------------------------------------------------------

void AppendSideToMoveLine(std::u16string& text) {
  // A normal game with the first side to move gets no line. Otherwise the line names the side to
  // move, using the handicap names where they apply.
  const bool handicap = IsHandicapGame(g_Board);
  if (g_Board.sideToMove == kGote) text += handicap ? u"上手番\r\n" : u"後手番\r\n";
  else if (handicap) text += u"下手番\r\n";
}

// tmpl begins just after `%"`. The name runs to the next quote or to the end, and the return value
// counts the units consumed including that quote. For example, with `a.txt"x` the return is 6,
// which leaves the caller's index on the quote.
size_t AppendIncludedFile(std::u16string_view tmpl, std::u16string& text) {
  size_t end = tmpl.find(u'"');
  const size_t next = end == std::u16string_view::npos ? tmpl.size() : end + 1;
  const std::u16string_view name = tmpl.substr(0, end == std::u16string_view::npos ? tmpl.size() : end);
  if (name.size() > 511) {
    ShowMessage(u"ファイル名の指定が正しくありません。", kMbOk | kMbIconError);
    // Every error path still returns next, so expansion carries on after the name.
    return next;
  }
  // "/" absolute, "." the current folder, anything else the program folder.
  std::u16string path(name);
  if (name.empty() || (name[0] != u'/' && name[0] != u'.')) {
    path = g_szProgramFolder;
    if (!path.empty() && path.back() != u'/') path += u'/';
    path += name;
  }
  std::string bytes;
  // An empty name is reported like an unreadable file. The error_code form of current_path does
  // not throw, so the message is shown even when the current folder cannot be read.
  if (name.empty() || !ReadFileBytes(path, bytes)) {
    std::error_code ec;
    const std::u16string cwd = PathFromNative(std::filesystem::current_path(ec).string());
    ShowMessage(FormatU16(u"ファイル(%s)が読めません。\nカレントフォルダ=%s", std::u16string(name).c_str(),
                          cwd.c_str()),
                kMbOk | kMbIconError);
    return next;
  }
  // A UTF-8 byte order mark is dropped so it does not enter the text.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  const std::u16string content = Utf8ToUtf16(bytes);
  for (size_t i = 0; i < content.size(); ++i) {
    const char16_t c = content[i];
    // A CR that is followed by LF is skipped, and the LF then adds CR LF. Bare LFs become CR LF,
    // and a lone CR is copied as it is.
    if (c == u'\r' && i + 1 < content.size() && content[i + 1] == u'\n') continue;
    if (c == u'\n') text += u'\r';
    text += c;
  }
  return next;
}

namespace {

// ClipPosition and Mail: the clipboard's position and mail texts; FilePosition
// and FileMail: the position file and the mail text files, whose code tables
// differ from the clipboard's.
enum class TemplateKind { ClipPosition, FilePosition, Mail, FileMail };

const std::u16string& PlayerName(bool first) {
  return first ? g_Record.header.firstPlayer : g_Record.header.secondPlayer;
}

}  // namespace

std::u16string FormatTemplateMove(int n, bool withMark, bool squareAlways) {
  const RecordNode* node = GetNodeAtMove(n, g_Record);
  // Returns empty for move 0 or below, or when no node exists at move n.
  if (!node || n < 1) return {};
  std::u16string text;
  if (withMark) {
    if (node->piece & kSenteBit) text = u"▲";
    else text = (g_nMoveNotation & 1) ? u"▽" : u"△";
  }
  // Notation settings 2 and above use FormatNodeMove in square forms. Lower settings use
  // FormatMoveForDisplay.
  if (g_nMoveNotation >= 2)
    text += FormatNodeMove(node, g_Record, squareAlways ? kFormSquare : kFormSquareSame, kMarkNone, 0);
  else
    text += FormatMoveForDisplay(0, node, squareAlways ? 1 : 0, 0);
  return text;
}

namespace {

void RefuseCode(TemplateKind kind, char16_t code) {
  // The mail text files name the code in their own message.
  if (kind == TemplateKind::FileMail) {
    ShowMessage(FormatU16(u"メール書式エラー(%%%c)", int(code)), kMbOk | kMbIconError);
    return;
  }
  Ui().PlayWarningSound();
  ShowMessage(FormatU16(u"%%%c は、使用できません。", int(code)), kMbOk | kMbIconWarning,
              kind == TemplateKind::Mail ? u"メール書式エラー" : u"局面書式エラー");
}

// The position file's text for a file in that encoding: the template, then
// the side-to-move line.
bool ExpandTemplate(std::u16string& out, std::u16string_view tmpl, TemplateKind kind,
                    std::u16string_view title, bool utf8 = true, RecordTextFile* output = nullptr);
// The refusal result from ExpandTemplate is not passed on.
void AppendPositionFileText(std::u16string& out, std::u16string_view title, bool utf8) {
  ExpandTemplate(out, g_szBoardTextFormat, TemplateKind::FilePosition, title, utf8);
  AppendSideToMoveLine(out);
}

// Expands tmpl into out; false when a code was refused (the message shown).
// The file kinds' text is for a file in the encoding utf8 names. The mail
// file's record is written into output by the record writer, after out so
// far; the caller writes the rest of out after the expansion.
bool ExpandTemplate(std::u16string& out, std::u16string_view tmpl, TemplateKind kind,
                    std::u16string_view title, bool utf8, RecordTextFile* output) {
  const RecordHeader& h = g_Record.header;
  // The move number the %a, %l, %n and %p codes describe.
  const int n = g_Record.moveNumber;
  const bool mail = kind == TemplateKind::Mail;
  const bool file = kind == TemplateKind::FilePosition;
  // The mail text files take the position file's codes, except %d (the
  // position file's text), %k (the whole record), %f and %F (the record's
  // name), %I (棋戦) and %0 (none).
  const bool fileMail = kind == TemplateKind::FileMail;
  // Stays true until the first code is refused. A refusal is reported but expansion goes on.
  bool allKnown = true;
  // The side that made the last move is the one not to move now.
  const bool lastByFirst = g_Board.sideToMove != kSente;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    const char16_t ch = tmpl[i];
    if (ch != u'%') {
      out += ch;
      continue;
    }
    // A "%" at the very end of the template is dropped.
    if (++i >= tmpl.size()) break;
    const char16_t code = tmpl[i];
    // Matching ignores case. The uppercase forms of a, l, p, f and i change the output.
    const char16_t lower = code >= u'A' && code <= u'Z' ? char16_t(code - u'A' + u'a') : code;
    auto header = [&](const std::u16string& v) { out += v; };
    switch (lower) {
      case u'a':
      case u'l':
        // %A and %L add the side mark; %L also names the square every time.
        out += FormatTemplateMove(n, code == u'A' || code == u'L', code == u'L');
        continue;
      case u'p':
        // At move 1 or earlier, nothing is written because there is no previous move.
        if (n >= 2) out += FormatTemplateMove(n - 1, code == u'P', true);
        continue;
      case u'n': AppendDecimal(out, n); continue;
      case u'c': out += kCrLf; continue;
      case u'd':
        // The mail file embeds the position file's text, and the clipboard mail embeds the
        // clipboard position text.
        if (fileMail) AppendPositionFileText(out, title, utf8);
        else if (mail) AppendPositionText(out, title);
        else if (file) {
          // The file's diagram has no player lines.
          AppendHandLine(g_Board, kGote, out);
          AppendBoardGrid(out, g_Board, kCrLf);
          AppendHandLine(g_Board, kSente, out);
        } else FormatBoardDiagram(out, g_Board);
        continue;
      case u'b': out += h.firstPlayer; continue;
      case u'w': out += h.secondPlayer; continue;
      case u'f':
        // %F puts the record folder in front of the title, except in the two mail kinds.
        if (code == u'F' && !mail && !fileMail) {
          out += g_szRecordFolder;
          if (!g_szRecordFolder.empty() && g_szRecordFolder.back() != u'/') out += u'/';
        }
        out += title;
        continue;
      case u'g':
        if (mail) break;
        header(h.startTime);
        continue;
      case u'e':
        if (mail) break;
        header(h.endTime);
        continue;
      case u'i':
        if (code == u'I' && !mail && !fileMail) AppendHeaderLines(out);
        else header(h.event);
        continue;
      case u'h':
        // The mail and file kinds use %h for the player who made the last move and %o for the
        // other player. The clipboard position uses %h for the place and refuses %o.
        if (mail || file || fileMail) out += PlayerName(lastByFirst);
        else header(h.place);
        continue;
      case u'o':
        if (!mail && !file && !fileMail) break;
        out += PlayerName(!lastByFirst);
        continue;
      case u'm': header(h.timeLimit); continue;
      case u'r': header(h.publishedIn); continue;
      case u's': header(h.opening); continue;
      case u'u': header(h.title); continue;
      case u'y': out += g_szToday; continue;
      case u't': out += g_szNowTime; continue;
      case u'k':
        if (!mail && !fileMail) break;
        if (fileMail) {
          // The record as its file holds it, from the record file's writer.
          WriteCrLfText(*output, out, utf8);
          out.clear();
          WriteZr2Record(*output, utf8, true);
        } else {
          WriteZr2ToBuffer(out, kZr2WholeTree);
        }
        continue;
      case u'*':
        if (mail) break;
        if (!g_Record.current || !g_Record.current->comment) continue;
        // A file's comment wraps by what the file holds, as the record files'.
        if (file || fileMail) AppendFileCommentLines(out, g_Record.current->comment, utf8, kCrLf);
        else AppendCommentLines(g_Record.current->comment, out);
        continue;
      case u'0':
        if (mail || fileMail) break;
        // %0 works only when followed by i or I, and it writes the header lines only at move 0. A
        // bare %0 is refused.
        if (i + 1 < tmpl.size() && (tmpl[i + 1] == u'i' || tmpl[i + 1] == u'I')) {
          ++i;
          if (n == 0) AppendHeaderLines(out);
          continue;
        }
        break;
      // AppendIncludedFile leaves i on the closing quote, and the loop's increment then steps past
      // it.
      case u'"': i = i + AppendIncludedFile(tmpl.substr(i + 1), out); continue;
      case u'%': out += u'%'; continue;
      // "%{" gives a literal "{" in the file kinds only.
      case u'{':
        if (!file && !fileMail) break;
        out += u'{';
        continue;
      default:
        if (lower >= u'1' && lower <= u'5') {
          // %1 to %5 select user items 0 to 4.
          header(h.userItems[lower - u'1']);
          continue;
        }
        break;
    }
    // Reached only through a break in the switch. Every handled code continues the loop instead.
    RefuseCode(kind, code);
    allKnown = false;
  }
  return allKnown;
}

}  // namespace

void AppendPositionText(std::u16string& text, std::u16string_view recordTitle) {
  ExpandTemplate(text, g_szBoardTextFormat, TemplateKind::ClipPosition, recordTitle);
  // Refused codes are reported, but the text is still used.
  text += kCrLf;
}

int AppendMailText(std::u16string& text, int which, std::u16string_view recordTitle) {
  // Today's date and the current time are refreshed before expanding, so %y and %t show the moment
  // of this call.
  g_szToday = FormatToday(false);
  g_szNowTime = FormatNowTime();
  ExpandTemplate(text, which == 1 ? g_szMailFormat1 : g_szMailFormat2, TemplateKind::Mail, recordTitle);
  // Always returns 0, even when a code was refused.
  return 0;
}

int ExpandMailTemplate(RecordTextFile& file, int which, std::u16string_view recordTitle) {
  g_szToday = FormatToday(false);
  g_szNowTime = FormatNowTime();
  std::u16string text;
  const bool utf8 = file.IsUtf8();
  // Any part of the text left after a %k code is written once expansion ends.
  const bool known = ExpandTemplate(text, which == 1 ? g_szMailFormat1 : g_szMailFormat2, TemplateKind::FileMail,
                                    recordTitle, utf8, &file);
  WriteCrLfText(file, text, utf8);
  // Returns 2 when the file failed, 1 when a code was refused, and 0 otherwise.
  if (file.Failed()) return 2;
  return known ? 0 : 1;
}

int ExpandPositionTemplate(RecordTextFile& file, bool utf8, std::u16string_view recordTitle) {
  std::u16string text;
  AppendPositionFileText(text, recordTitle, utf8);
  WriteCrLfText(file, text, utf8);
  return file.Failed() ? 2 : 0;
}

bool PositionFileHoldsRecord(const GameRecord& record, std::u16string_view tmpl, bool utf8) {
  const RecordNode* root = record.pool;
  // A position file can hold only a bare record: a root with no moves, no bookmarks and an empty
  // header.
  if (!root || root->firstChild || record.bookmarkCount > 0 || !(record.header == RecordHeader{})) return false;
  if (!root->comment) return true;
  size_t replaced = 0;
  // In an ANSI file, a comment with characters that cannot be represented would be changed, so
  // such a record does not fit.
  if (!utf8) Utf16ToAnsi(root->comment, &replaced);
  if (replaced > 0) return false;
  for (size_t i = 0; i + 1 < tmpl.size(); ++i) {
    if (tmpl[i] != u'%') continue;
    // Consuming the character after each "%" means "%%*" is read as "%%" followed by "*", which is
    // not a comment code. The record fits only if the template writes the comment.
    if (tmpl[++i] == u'*') return true;  // "%%" is skipped whole
  }
  return false;
}

int WritePositionFile(std::u16string_view path, std::u16string_view recordTitle) {
  RecordTextFile file;
  const bool utf8 = g_bSaveUtf8 != 0;
  // Returns -1 when the file cannot be opened. A failure to close turns any result into 2.
  if (!file.Open(path, utf8)) return -1;
  int result = ExpandPositionTemplate(file, utf8, recordTitle);
  if (file.Close() != 0) result = 2;
  return result;
}
