/*
 * Turns the record into printed lines: header and player lines, the root comment, then the move
 * tree walked depth first, with each alternative kept on an explicit stack and listed after the
 * line it leaves. Lines reach the caller's function through LineOut, which stops making them once
 * that function returns false. PrintMoveTexts formats each distinct move text once and keeps the
 * result until the record's pool, revision or node reuse count, or the notation settings, change.
 */
#include "output/print_record.h"

#include <algorithm>
#include <cstdint>

#include "record/board.h"
#include "record/clipboard_text.h"
#include "record/notation.h"
#include "record/record.h"
#include "record/record_writer.h"
#include "record/text.h"
#include "settings/env.h"

namespace {

// Where the lines go, one by one, until the taker has had enough.
struct LineOut {
  const PrintLineFunction& put;
  bool stopped = false;
  // Once put returns false, stopped stays set and every later line is dropped; AddMoveLines also
  // checks stopped to end the walk early.
  void Line(PrintLine line) {
    if (!stopped && !put(line)) stopped = true;
  }
  void Line(std::u16string text) { Line(PrintLine{std::move(text), {}}); }
};

// Width of one move's column in half-width units.
constexpr int kColumnWidth = 12;

std::u16string TrimmedHandicapName(int code) {
  std::u16string name = HandicapName(code);
  while (!name.empty() && name.back() == u'\u3000') name.pop_back();
  return name;
}

// The same items, names and order as the clipboard copy writes them.
void AddHeaderLines(LineOut& out) {
  std::u16string text;
  AppendHeaderLines(text);
  for (std::u16string& line : SplitLines(text)) out.Line(std::move(line));
}

void AddCommentLines(LineOut& out, const char16_t* comment) {
  for (std::u16string& line : SplitLines(comment)) out.Line(std::move(line));
}

std::u16string PrintMoveText(const RecordNode* node, int prevTo) {
  // Styles 2 and 4 mark the second player with △, the others with ▽.
  const bool whiteUp = g_nZr2Style == 2 || g_nZr2Style == 4;
  if (g_nZr2Style < 4 && g_bCheckRules)
    return FormatMoveText(node->textFlags, prevTo, node->from, node->to, node->piece, kFormSame,
                          whiteUp ? kMarkWhiteUp : kMarkWhiteDown, 0);
  std::u16string text = (node->piece & kSenteBit) ? u"▲" : whiteUp ? u"△" : u"▽";
  return text + FormatMoveDisplayCore(node->piece, node->from, node->to, prevTo);
}

struct Pending {
  const RecordNode* node;
  int n;
  // Destination of the move before this node, which its text is formatted against.
  int prevTo;
  bool moverIsFirst;  // the side that made the move before this node
};

// The moves from the first move, each line of play followed by its result and
// each alternative after the line it leaves, the deepest first. Walked with a
// stack of its own: lines can be as long as the record's pool.
void AddMoveLines(LineOut& out, int perLine) {
  const RecordNode* first = g_Record.Root() ? g_Record.Root()->firstChild : nullptr;
  if (!first) {
    out.Line(std::u16string());
    return;
  }
  if (perLine < 1) perLine = 1;
  PrintLine line;
  int used = 0, column = 1;
  auto drawLine = [&] {
    out.Line(std::move(line));
    line = {};
    used = 0;
    column = 1;
  };
  // Move 1 starts the walk with no previous destination; the "previous mover" is the side that
  // does not move first.
  std::vector<Pending> stack{{first, 1, 0, g_StartBoard.sideToMove != kSente}};
  bool firstBlock = true;
  while (!stack.empty() && !out.stopped) {
    Pending p = stack.back();
    stack.pop_back();
    // Every block after the first is a variation, opened by a blank line and its "変化：n手" heading.
    if (!firstBlock) {
      out.Line(std::u16string());
      out.Line(FormatU16(u"変化：%d手", p.n));
    }
    firstBlock = false;
    const RecordNode* nd = p.node;
    int k = p.n, prevTo = p.prevTo;
    bool moverIsFirst = p.moverIsFirst;
    while (nd && !out.stopped) {
      // A sibling is pushed before descending, so it is popped only after this whole line is out;
      // later pushes pop first, so the deepest alternative comes first.
      if (nd->nextSibling) stack.push_back({nd->nextSibling, k, prevTo, moverIsFirst});
      if (IsBoardMoveNode(*nd)) {
        // Padding with full-width blanks up to the column's start, e.g. column 2 with used 8:
        // count = (24 - 8 - 13) / 2 + 1 = 2, so used becomes 12 and the move starts at 12.
        if (used < kColumnWidth * (column - 1)) {
          int count = (kColumnWidth * column - used - 13) / 2 + 1;
          line.text.append(size_t(count), u'\u3000');
          used += 2 * count;
        }
        std::u16string text = PrintMoveText(nd, prevTo);
        // The span is taken before appending, in UTF-16 units, so that a line too long for the
        // paper can break between moves.
        line.moves.emplace_back(line.text.size(), line.text.size() + text.size());
        line.text += text;
        used += DisplayWidth(text);
        if (++column > perLine) drawLine();
        // Only board moves change the mover, so the result line names the side of the last real
        // move.
        moverIsFirst = (nd->piece & kSenteBit) != 0;
      } else if (!line.text.empty()) {
        drawLine();
      }
      if (g_bPrintComments && nd->comment) {
        if (!line.text.empty()) drawLine();
        AddCommentLines(out, nd->comment);
        used = 0;
        column = 1;
      }
      if (nd->firstChild) {
        prevTo = nd->to;
        nd = nd->firstChild;
        ++k;
        continue;
      }
      drawLine();
      // The end node carries number k, and the result line prints k - 1: an end node at k = 31
      // after 30 moves gives "まで30手で".
      out.Line(IsEndNode(*nd) ? FormatPrintResultLine(nd->to, k, moverIsFirst) : std::u16string());
      nd = nullptr;
    }
  }
}

}  // namespace

std::u16string FormatPrintResultLine(int endCode, int n, bool moverIsFirst) {
  const bool handicap = IsHandicapGame(g_StartBoard);
  auto letter = [&](bool first) -> const char16_t* {
    // A handicap game names the sides 下手 and 上手 instead of 先手 and 後手.
    return handicap ? (first ? u"下" : u"上") : (first ? u"先" : u"後");
  };
  std::u16string s = FormatU16(u"まで%d手で", n - 1);
  switch (endCode) {
    case kEndResign:
    // Resignation or time loss credits the last mover; the two illegal-move results name the other
    // side.
    case kEndTimeLoss: s += letter(moverIsFirst); s += u"手の勝ち"; break;
    case kEndSuspend: s += u"中断"; break;
    case kEndIllegalLoss: s += letter(!moverIsFirst); s += u"手の反則負け"; break;
    case kEndIllegalWin: s += letter(!moverIsFirst); s += u"手の反則勝ち"; break;
    case kEndImpasse: s += u"持将棋"; break;
    case kEndMate: s += u"詰み"; break;
    case kEndRepetition: s += u"千日手"; break;
    case kEndNoMate: s += u"不詰"; break;
    default: break;
  }
  return s;
}

void ForEachPrintRecordLine(bool withHeader, const PrintLineFunction& put, int movesPerLine) {
  LineOut out{put};
  const RecordHeader& h = g_Record.header;
  const bool handicap = IsHandicapGame(g_StartBoard);
  if (withHeader) AddHeaderLines(out);
  // The handicap line is printed even without the header.
  if (handicap) out.Line(u"手合割：" + TrimmedHandicapName(g_StartBoard.handicap));
  if (withHeader) {
    if (!h.firstPlayer.empty()) out.Line((handicap ? u"下手：" : u"先手：") + h.firstPlayer);
    if (!h.secondPlayer.empty()) out.Line((handicap ? u"上手：" : u"後手：") + h.secondPlayer);
  }
  out.Line(std::u16string());
  if (g_bPrintComments && g_Record.Root() && g_Record.Root()->comment)
    AddCommentLines(out, g_Record.Root()->comment);
  // A movesPerLine of 0 or less falls back to the setting; AddMoveLines raises anything below 1 to
  // 1.
  AddMoveLines(out, movesPerLine > 0 ? movesPerLine : g_nZr2MovesPerLine);
}

std::vector<std::u16string> PrintMoveTexts() {
  // Every preview repaint asks: kept until the tree or the notation changes.
  static struct {
    const RecordNode* pool = nullptr;
    uint32_t revision = 0, nodeReuses = 0;
    int style = -1, checkRules = -1, dragon = -1;
    std::vector<std::u16string> texts;
  } kept;
  // All six values must match for the kept texts to be returned.
  if (kept.pool == g_Record.pool && kept.revision == g_Record.revision &&
      kept.nodeReuses == g_Record.nodeReuses && kept.style == g_nZr2Style &&
      kept.checkRules == g_bCheckRules && kept.dragon == g_nDragonGlyph)
    return kept.texts;
  // Moves that print alike are told by a key and formatted once.
  auto key = [](const RecordNode* nd, int prevTo) {
    // Only the low 7 bits of the two destinations are compared; each packed field takes one byte,
    // with the same-square flag at bit 32.
    const bool same = (nd->to & 0x7F) == (prevTo & 0x7F);
    return uint64_t(nd->from) | uint64_t(nd->to) << 8 | uint64_t(nd->piece) << 16 |
           uint64_t(nd->textFlags) << 24 | uint64_t(same) << 32;
  };
  std::vector<uint64_t> keys;
  const RecordNode* first = g_Record.Root() ? g_Record.Root()->firstChild : nullptr;
  std::vector<std::pair<const RecordNode*, int>> stack;
  if (first) stack.emplace_back(first, 0);
  while (!stack.empty()) {
    auto [nd, prevTo] = stack.back();
    stack.pop_back();
    for (; nd; nd = nd->firstChild) {
      if (nd->nextSibling) stack.emplace_back(nd->nextSibling, prevTo);
      if (IsBoardMoveNode(*nd)) keys.push_back(key(nd, prevTo));
      prevTo = nd->to;
    }
  }
  // Sorting and removing duplicates leaves each key once, so the texts come out in key order, not
  // record order.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::vector<std::u16string> texts;
  texts.reserve(keys.size());
  for (uint64_t k : keys) {
    RecordNode nd{};
    nd.from = uint8_t(k);
    nd.to = uint8_t(k >> 8);
    nd.piece = uint8_t(k >> 16);
    nd.textFlags = uint8_t(k >> 24);
    // A node is rebuilt from the key; a set same-square flag restores prevTo as the node's own
    // destination, otherwise 0 is passed.
    texts.push_back(PrintMoveText(&nd, (k >> 32) ? nd.to : 0));
  }
  kept = {g_Record.pool, g_Record.revision, g_Record.nodeReuses, g_nZr2Style, g_bCheckRules, g_nDragonGlyph, texts};
  return texts;
}

std::vector<std::u16string> BuildPrintRecordLines(bool withHeader) {
  std::vector<std::u16string> out;
  // put always returns true, so every line is collected; the move spans are dropped.
  ForEachPrintRecordLine(withHeader, [&](const PrintLine& line) {
    out.push_back(line.text);
    return true;
  });
  return out;
}
