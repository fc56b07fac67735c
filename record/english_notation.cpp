/*
 * Builds English-notation text from the global record and boards: single moves, hand lines, board
 * diagrams, the expanded position template and the whole record. FormatMoveEnglish turns a node's
 * fields into text, and the list and record writers call it through FormatMoveEnglishAt and
 * MoveText. AppendEnglishBoard calls AppendEnglishHand for both sides and reads the player names
 * from g_Record's header. AppendEnglishPosition refreshes g_szToday and g_szNowTime before it
 * expands the template. The two file writers build the same text with clipboard set to false and
 * pass it to WriteCp932File.
 */
#include "record/english_notation.h"

#include "record/board.h"
#include "record/clipboard_text.h"
#include "record/datetime.h"
#include "record/header.h"
#include "record/record.h"
#include "record/record_writer.h"
#include "record/text.h"
#include "record/ui_port.h"
#include "settings/env.h"

namespace {

constexpr char16_t kCrLf[] = u"\r\n";

// Indexed by the low four bits of a piece code; a promoted piece gets a leading "+", and index 0
// is empty.
const char16_t* const kMoveLetters[16] = {u"",   u"P",  u"L",  u"N",  u"S",  u"G",  u"B",  u"R",
                                          u"K",  u"+P", u"+L", u"+N", u"+S", u"+G", u"+B", u"+R"};
// Two units each, so a cell with its one-unit side mark is three wide, the same as the " * " of an
// empty square.
const char16_t* const kDiagramNames[16] = {u"  ", u"P ", u"L ", u"N ", u"S ", u"G ", u"B ", u"R ",
                                           u"K ", u"P+", u"L+", u"N+", u"S+", u"G+", u"B+", u"R+"};
// By HandicapCode; the trailing blanks are part of the names.
const char16_t* const kHandicapNames[kHandicapCount] = {
    u"Even     ", u"Lance   ",      u"Right Lance",    u"Bishop  ", u"Rook    ", u"Lance&Rook",
    u"2 pieces",  u"3 pieces",      u"4 pieces",       u"5 pieces", u"Left 5 pieces", u"6 pieces",
    u"Left 7 pieces", u"Right 7 pieces", u"8 pieces", u"10 pieces", u"Other   "};

// Codes without an English word give an empty text, which FormatMoveEnglish then only pads.
const char16_t* EndWord(int code) {
  switch (code) {
    case kEndResign: return u"resigns";
    case kEndSuspend: return u"quit";
    case kEndIllegalLoss: return u"illegal move";
    case kEndIllegalWin: return u"wins by illegal move";
    case kEndImpasse: return u"jishogi";
    case kEndMate: return u"mated";
    case kEndRepetition: return u"sennichite";
    case kEndNoMate: return u"no mate";
    case kEndTimeLoss: return u"time out";
    case kEndEnteringKing: return u"entering king";
    default: return u"";
  }
}

// A square is file * 10 + rank, as AppendEnglishBoard indexes it: 76 gives '7', then 'a' + 6 - 1 =
// 'f', so "7f".
void AppendSquare(std::u16string& text, int sq) {
  text += char16_t(u'0' + sq / 10);
  text += char16_t(u'a' + sq % 10 - 1);
}

bool SecondPlayerStarted() { return g_StartBoard.sideToMove != kSente; }

// A comment as "*" lines: on the clipboard wrapped by UTF-16 units, in a
// file by the bytes it holds in the code page, as the record files wrap.
void AppendEnglishComment(std::u16string& text, std::u16string_view comment, bool clipboard) {
  if (clipboard) AppendCommentLines(comment, text);
  else AppendFileCommentLines(text, comment, false, kCrLf);
}

}  // namespace

std::u16string FormatMoveEnglish(int to, int from, int piece, int captured, int flags, int width) {
  std::u16string text;
  // An end node keeps its end code in to; only codes up to 10 take this branch.
  if (from == kEndFrom && to <= 10) {
    text = EndWord(to);
  } else {
    // The low seven bits of to are the destination, and bit 0x80 marks a promotion.
    const int dest = to & 0x7F;
    const bool drop = from >= 100;
    text = kMoveLetters[piece & 15];
    // The origin is written only when the low six flag bits are 2 or more and the move comes from
    // a board square: a silver from 76 to 67 gives "S7f-6g".
    if ((flags & 0x3F) >= 2 && !drop && IsBoardSquare(from)) AppendSquare(text, from);
    // '*' for a drop, 'x' for a capture, '-' otherwise.
    text += drop ? u'*' : captured ? u'x' : u'-';
    AppendSquare(text, dest);
    // '+' for a promotion; otherwise flag 0x40 adds '='.
    if (to & 0x80) text += u'+';
    else if (flags & 0x40) text += u'=';
  }
  // Pads to width without cutting: "P-7f" at width 7 gets three blanks, and an 8-unit text stays
  // whole.
  if (int(text.size()) < width) text.append(size_t(width) - text.size(), u' ');
  return text;
}

std::u16string FormatMoveEnglishAt(int n, int width) {
  // No node before move 1; GetNodeAtMove's own result is also checked for null.
  const RecordNode* node = n >= 1 ? GetNodeAtMove(n, g_Record) : nullptr;
  if (!node) return {};
  return FormatMoveEnglish(node->to, node->from, node->piece, node->captured, node->textFlags, width);
}

void AppendEnglishHand(std::u16string& text, int side, const BoardState& board) {
  // Indexed by the same kind values as the hand array; the loop reads them from rook down to pawn.
  static const char16_t kLetters[8] = {0, u'P', u'L', u'N', u'S', u'G', u'B', u'R'};
  text += side == kSente ? u"Black in hand: " : u"White in hand: ";
  const uint8_t* hand = board.hands[SideIndex(side)];
  bool any = false;
  // Highest kind first, with a count only above 1: two bishops and one pawn give "B2 P ".
  for (int kind = kRook; kind >= kPawn; --kind) {
    if (hand[kind] == 0) continue;
    any = true;
    text += kLetters[kind];
    if (hand[kind] > 1) AppendDecimal(text, hand[kind]);
    text += u' ';
  }
  if (!any) text += u"nothing";
  text += kCrLf;
}

void AppendEnglishBoard(std::u16string& text, const BoardState& board, int marks) {
  const RecordHeader& h = g_Record.header;
  if (!h.secondPlayer.empty()) text += u"White: " + h.secondPlayer + kCrLf;
  AppendEnglishHand(text, kGote, board);
  // The file numbers run 9 to 1, the same order the inner loop reads the squares in.
  text += u"  9  8  7  6  5  4  3  2  1\r\n+---------------------------+\r\n";
  for (int rank = 1; rank <= 9; ++rank) {
    text += u'|';
    for (int file = 9; file >= 1; --file) {
      const int code = board.squares[file * 10 + rank];
      if (!IsPiece(code)) {
        text += u" * ";
        continue;
      }
      const bool first = code & kSenteBit;
      // marks 1 puts a blank before the first player's pieces and 'v' before the second's; marks 0
      // uses 'b' and 'w'.
      text += marks == 1 ? (first ? u' ' : u'v') : (first ? u'b' : u'w');
      text += kDiagramNames[code & 15];
    }
    text += u'|';
    // Rank 1 is 'a' and rank 9 is 'i', matching AppendSquare.
    text += char16_t(u'a' + rank - 1);
    text += kCrLf;
  }
  text += u"+---------------------------+\r\n";
  if (!h.firstPlayer.empty()) text += u"Black: " + h.firstPlayer + kCrLf;
  AppendEnglishHand(text, kSente, board);
  const bool handicap = IsHandicapGame(board);
  // A side line appears only when the side to move is not the usual one: Black in a handicap game,
  // or White in an even game.
  if (board.sideToMove == kSente && handicap) text += u"Black to Move\r\n";
  else if (board.sideToMove != kSente && !handicap) text += u"White to Move\r\n";
}

void AppendEnglishPosition(std::u16string& text, std::u16string_view title, bool clipboard) {
  const RecordHeader& h = g_Record.header;
  const int n = g_Record.moveNumber;
  const bool secondStarted = SecondPlayerStarted();
  // Move k is the second player's when k and the starting side say so.
  auto byWhite = [&](int k) { return (k % 2 == 1) == secondStarted; };
  // Whoever is not to move now made the last move.
  const bool lastByFirst = g_Board.sideToMove != kSente;
  auto name = [&](bool first) -> const std::u16string& { return first ? h.firstPlayer : h.secondPlayer; };
  // Refreshed on every expansion so that %y and %t show the moment of this call.
  g_szToday = FormatToday(false);
  g_szNowTime = FormatNowTime();
  const std::u16string& tmpl = g_szEngBoardTextFormat;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] != u'%') {
      text += tmpl[i];
      continue;
    }
    // A lone '%' at the end of the template ends the expansion and is dropped.
    if (++i >= tmpl.size()) break;
    const char16_t code = tmpl[i];
    // Only ASCII upper case is folded; code keeps the case, so a variant can tell "n" from "N".
    const char16_t lower = code >= u'A' && code <= u'Z' ? char16_t(code - u'A' + u'a') : code;
    switch (lower) {
      case u'n':
        // "N" is the raw move count. "n" is the full-move number: n = 5 with the first player
        // starting gives m = 5 and (4) / 2 + 1 = 3; with the second player starting, m = 6 also
        // gives 3.
        if (code == u'N') AppendDecimal(text, n);
        else {
          const int m = n + (secondStarted ? 1 : 0);
          AppendDecimal(text, m < 1 ? 0 : (m - 1) / 2 + 1);
        }
        continue;
      case u'a':
      case u'l':
        if (n >= 1) {
          // Only lower-case a and l put ".." before a move made by White; A and L never do.
          if (code != u'A' && code != u'L' && byWhite(n)) text += u"..";
          text += FormatMoveEnglishAt(n);
        }
        continue;
      case u'p':
        if (n >= 2) {
          // Only "p" adds ".." for the previous move; it needs n of at least 2.
          if (code == u'p' && byWhite(n - 1)) text += u"..";
          text += FormatMoveEnglishAt(n - 1);
        }
        continue;
      case u'b': text += h.firstPlayer; continue;
      case u'w': text += h.secondPlayer; continue;
      case u'h': text += name(lastByFirst); continue;
      case u'o': text += name(!lastByFirst); continue;
      case u'c': text += kCrLf; continue;
      // d uses the b/w marks and v the blank/v marks, both drawn from g_Board.
      case u'd': AppendEnglishBoard(text, g_Board, 0); continue;
      case u'v': AppendEnglishBoard(text, g_Board, 1); continue;
      case u'f':
        if (code == u'F') {
          // F joins the record folder and the title with one '/' between them.
          text += g_szRecordFolder;
          if (!g_szRecordFolder.empty() && g_szRecordFolder.back() != u'/') text += u'/';
        }
        text += title;
        continue;
      case u'g': text += h.startTime; continue;
      case u'e': text += h.endTime; continue;
      case u'i': text += h.event; continue;
      case u's': text += h.opening; continue;
      case u'm':
      case u'u': text += h.title; continue;
      case u'y': text += g_szToday; continue;
      case u't': text += g_szNowTime; continue;
      // i moves on by the count AppendIncludedFile returns, so the template units it took are not
      // copied again.
      case u'"': i += AppendIncludedFile(std::u16string_view(tmpl).substr(i + 1), text); continue;
      case u'*':
        if (g_Record.current && g_Record.current->comment)
          AppendEnglishComment(text, g_Record.current->comment, clipboard);
        continue;
      case u'%': text += u'%'; continue;
      case u'{': text += u'{'; continue;
      default:
        // Codes 1 to 5 give the five user items.
        if (lower >= u'1' && lower <= u'5') {
          text += h.userItems[lower - u'1'];
          continue;
        }
        break;
    }
    // Reached only for an unknown code: the clipboard copy warns, and a file leaves the code out
    // with no message.
    if (clipboard) {
      Ui().PlayWarningSound();
      ShowMessage(FormatU16(u"%%%c は、使用できません。", int(code)), kMbOk | kMbIconWarning, u"盤面書式エラー");
    }
  }
}

namespace {

std::u16string MoveText(const RecordNode* node, int width) {
  return FormatMoveEnglish(node->to, node->from, node->piece, node->captured, node->textFlags, width);
}

}  // namespace

void AppendEnglishMoveList(std::u16string& text, bool numbers, bool clipboard) {
  const std::vector<const RecordNode*> nodes = GetLineNodes(g_Record);
  const int perLine = g_nEngMovesPerLine;
  // Each move takes a cell of 10 columns with numbers or 8 without; c is the 1-based cell and w
  // the width used on the line.
  const int cell = numbers ? 10 : 8;
  int c = 1, w = 0;
  for (size_t k = 0; k < nodes.size(); ++k) {
    const int i = int(k) + 1;
    // A short move is padded to its cell's start: c = 3 with cell 10 starts at column 20. A move
    // that ran long shifts the later cells instead.
    const int start = (c - 1) * cell;
    if (w < start) {
      text.append(size_t(start - w), u' ');
      w = start;
    }
    if (numbers) {
      // Once an overrun has pushed w past the start, a number below 100 takes 3 units instead of
      // 4, which gives one column back.
      const std::u16string number = FormatU16(w > start && i < 100 ? u"%2d." : u"%3d.", i);
      text += number;
      w += int(number.size());
    }
    const std::u16string move = MoveText(nodes[k], 0);
    text += move;
    w += int(move.size());
    // No trailing blank after the last cell of a line.
    if (c < perLine) {
      text += u' ';
      ++w;
    }
    ++c;
    if (c > perLine || k + 1 == nodes.size()) {
      text += kCrLf;
      c = 1;
      w = 0;
    }
    // A comment goes on its own lines after the move, and the next move starts a fresh line.
    if (nodes[k]->comment) {
      if (c > 1) text += kCrLf;
      AppendEnglishComment(text, nodes[k]->comment, clipboard);
      c = 1;
      w = 0;
    }
  }
}

void AppendEnglishRecord(std::u16string& text, bool clipboard) {
  // A handicap line is written only for a code inside the name table other than even.
  if (g_Board.handicap != kHandicapEven && g_Board.handicap >= 0 && g_Board.handicap < kHandicapCount)
    text += FormatU16(u"Handicap: %s", kHandicapNames[g_Board.handicap]) + kCrLf;
  const RecordHeader& h = g_Record.header;
  // A start position that is not the usual one is drawn as a diagram, which already names both
  // players; otherwise only the names are written.
  if (g_StartBoard.notAtStart) {
    AppendEnglishBoard(text, g_StartBoard, 0);
  } else {
    if (!h.firstPlayer.empty()) text += u"Black: " + h.firstPlayer + kCrLf;
    if (!h.secondPlayer.empty()) text += u"White: " + h.secondPlayer + kCrLf;
  }
  text += kCrLf;
  const std::vector<const RecordNode*> nodes = GetLineNodes(g_Record);
  // Room for it all at once: a long record grown step by step is copied
  // again and again.
  size_t room = text.size() + 16 * nodes.size() + 64;
  // For 100 moves without comments this reserves text.size() + 1664 units.
  for (const RecordNode* n : nodes)
    if (n->comment) room += 2 * std::char_traits<char16_t>::length(n->comment) + 8;
  text.reserve(room);
  if (g_Record.Root() && g_Record.Root()->comment) AppendEnglishComment(text, g_Record.Root()->comment, clipboard);
  // Styles 1 and 2 use the cell list; any other value writes numbered pairs.
  if (g_nEngRecordStyle == 1 || g_nEngRecordStyle == 2) {
    AppendEnglishMoveList(text, g_nEngRecordStyle == 1, clipboard);
  } else {
    const bool secondStarted = SecondPlayerStarted();
    const int perLine = g_nEngMovesPerLine;
    int c = 0;  // columns used on this line
    auto endColumn = [&](bool last) {
      if (++c >= perLine || last) {
        text += kCrLf;
        c = 0;
      }
    };
    for (size_t k = 0; k < nodes.size(); ++k) {
      const int i = int(k) + 1;
      const bool last = k + 1 == nodes.size();
      // When White starts, "  1. ..." fills the first column so that White's move sits in the
      // second.
      if (secondStarted && i == 1) {
        text += u"  1. ...   ";
        endColumn(false);
      }
      // A number goes before Black's moves: with Black starting, i = 3 gives "2."; with White
      // starting, i = 2 gives "2.".
      if (i % 2 == (secondStarted ? 0 : 1)) text += FormatU16(u"%3d.", i / 2 + 1);
      text += MoveText(nodes[k], 7);
      endColumn(last);
      if (nodes[k]->comment) {
        // A break before the comment only when the line already holds a move.
        if (c > 0) text += kCrLf;
        AppendEnglishComment(text, nodes[k]->comment, clipboard);
        c = 0;
      }
    }
  }
  text += kCrLf;
}

namespace {

int WriteCp932File(std::u16string_view path, const std::u16string& text) {
  RecordTextFile file;
  // -1 when the file cannot be opened.
  if (!file.Open(path, false)) return -1;
  WriteCrLfText(file, text, false);
  int result = file.Failed() ? 2 : 0;
  // A failure reported by Close also makes the result 2, even when every write succeeded.
  if (file.Close() != 0) result = 2;
  return result;
}

}  // namespace

int SaveEnglishRecord(std::u16string_view path) {
  std::u16string text;
  // clipboard is false, so comments wrap by the bytes they take in the file.
  AppendEnglishRecord(text, false);
  return WriteCp932File(path, text);
}

int WriteEnglishPositionFile(std::u16string_view path, std::u16string_view recordTitle) {
  std::u16string text;
  AppendEnglishPosition(text, recordTitle, false);
  return WriteCp932File(path, text);
}
