#include "output/print_page.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>

#include <QFontMetrics>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>

#include "app/narvo_app.h"
#include "app/narvo_doc.h"
#include "output/line_break.h"
#include "output/print_record.h"
#include "record/board.h"
#include "record/datetime.h"
#include "record/header.h"
#include "record/notation.h"
#include "record/record.h"
#include "record/record_reader.h"
#include "record/text.h"
#include "settings/env.h"

int g_bPrintingInProgress = 0;

namespace {

QString Q(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

// A font of the settings at a pixel height; the weight is the setting's third
// value (0 or 400 plain, 700 bold). Characters the face lacks come from
// another face, as Qt substitutes per character.
QFont MakeFontPx(std::u16string_view face, int pixels, int weight, bool italic) {
  QFont font(Q(MapFontFace(face)));
  font.setPixelSize(std::max(1, pixels));
  font.setWeight(weight <= 1 ? QFont::Normal : QFont::Weight(std::clamp(weight, 100, 900)));
  font.setItalic(italic);
  return font;
}

int PointPixels(int dpiY, int tenths) { return dpiY * tenths / 720; }

bool IsMateProblem() {
  return !g_Record.header.author.empty() && g_StartBoard.handicap == kHandicapEven;
}

}  // namespace

QFont MakePrintFont(int dpiY) {
  return MakeFontPx(g_fontPrintPt.face, PointPixels(dpiY, g_fontPrintPt.size), g_fontPrintPt.bold,
                    g_fontPrintPt.italic != 0);
}

QFont MakePrintNumeralFont(int dpiY) {
  return MakeFontPx(g_fontPrintPt.face, dpiY * g_fontPrintPt.size * 8 / 7200, 0, false);
}

QFont MakePrintHandFont(int dpiY) {
  return MakeFontPx(g_fontPrintHandPt.face, PointPixels(dpiY, g_fontPrintHandPt.size),
                    g_fontPrintHandPt.bold, g_fontPrintHandPt.italic != 0);
}

PrintPageMetrics ComputePrintPageMetrics(int dpiX, int dpiY, bool printing) {
  PrintPageMetrics m;
  m.dpiX = dpiX;
  m.dpiY = dpiY;
  m.mm = int(dpiX / 25.4 + 0.5);
  QFontMetrics fm(MakePrintFont(dpiY));
  m.h = fm.height();
  m.e = std::max(0, fm.leading());
  m.L = m.h + m.e + g_nPrintLineSpacing * m.mm / 10;
  m.X = m.mm * g_nPrintLeftMarginMm;
  m.C = m.X + 3 * m.h + 15;
  m.s = m.h * 140 / 100;
  m.T0 = printing ? 0 : 20;
  return m;
}

std::u16string PrintMarks(std::u16string text) {
  if (!g_bPrintUnicodeMarks) return text;
  for (char16_t& c : text) {
    if (c == u'▲') c = u'☗';
    else if (c == u'△') c = u'☖';
  }
  return text;
}

std::u16string ShortenPrintName(std::u16string_view name, int n) {
  const QString text = Q(name);
  qsizetype end = 0;
  int width = 0;
  while (end < text.size()) {
    const char16_t c = text[end].unicode();
    if (c == u' ' || c == u'\u3000') break;
    ++end;
    width += CharWidth(c);
    if (width >= 2 * n) break;
  }
  // The character reached stays whole: a surrogate pair, its combining marks.
  while (end < text.size() && !StartsCharacter(text, end)) ++end;
  return text.first(end).toStdU16String();
}

namespace {

// The name beside the diagram: the short name when set, else the full name cut.
std::u16string PrintPlayerName(bool first) {
  const RecordHeader& h = g_Record.header;
  const std::u16string& shortName = first ? h.firstShortName : h.secondShortName;
  if (!shortName.empty()) return shortName;
  return ShortenPrintName(first ? h.firstPlayer : h.secondPlayer,
                          first ? g_nPrintBlackNameChars : g_nPrintWhiteNameChars);
}

}  // namespace

// ---- Template ------------------------------------------------------------------------

namespace {

const std::u16string* HeaderField(char16_t c) {
  const RecordHeader& h = g_Record.header;
  switch (c) {
    case u'b': return &h.firstPlayer;
    case u'w': return &h.secondPlayer;
    case u'g': return &h.startTime;
    case u'e': return &h.endTime;
    case u'u': return &h.title;
    case u'i': return &h.event;
    case u's': return &h.opening;
    case u'm': return &h.timeLimit;
    case u'h': return &h.place;
    case u'r': return &h.publishedIn;
    default: return nullptr;
  }
}

// The move text of %a %A %l %L %p %P for move n.
std::u16string MoveCodeText(char16_t code, int n) {
  const bool withMark = code == u'A' || code == u'L' || code == u'P';
  const bool odd = g_nMoveNotation % 2 != 0;
  if (g_nMoveNotation > 1) {
    const int form = code == u'L' ? kFormSquare : kFormSquareSame;
    return FormatMoveTextAt(g_Record, n, form,
                            withMark ? (odd ? kMarkWhiteDown : kMarkWhiteUp) : kMarkNone, 0);
  }
  return FormatMoveForDisplayAt(n, 0, withMark ? (odd ? 2 : 1) : 0, 0, g_Record);
}

}  // namespace

std::vector<PrintOp> ExpandPrintTemplate(std::u16string_view tpl, std::u16string_view date,
                                         std::u16string_view time) {
  std::vector<PrintOp> ops;
  std::u16string run;
  auto text = [&](std::u16string_view t) {
    if (t.empty()) return;
    if (!ops.empty() && ops.back().kind == PrintOpKind::kText)
      ops.back().text += t;
    else
      ops.push_back({PrintOpKind::kText, std::u16string(t)});
  };
  auto moveText = [&](const std::u16string& t) {
    if (t.empty()) return;
    text(t);
    PrintOp& o = ops.back();
    o.moves.emplace_back(o.text.size() - t.size(), o.text.size());
  };
  auto flush = [&] {
    text(run);
    run.clear();
  };
  auto op = [&](PrintOpKind kind) { ops.push_back({kind, {}}); };
  const int n = g_Record.moveNumber;
  for (size_t i = 0; i < tpl.size(); ++i) {
    char16_t c = tpl[i];
    if (c == u'&') {
      flush();
      if (++i >= tpl.size()) break;
      if (tpl[i] == u'C' || tpl[i] == u'c') op(PrintOpKind::kCentre);
      else if (tpl[i] == u'&') run += u'&';
      continue;
    }
    if (c != u'%') {
      run += c;
      continue;
    }
    flush();
    if (++i >= tpl.size()) break;
    const char16_t code = tpl[i];
    const char16_t lower = code >= u'A' && code <= u'Z' ? char16_t(code + 32) : code;
    switch (code) {
      case u'f': text(g_szRecordTitle); continue;
      case u'F': text(g_szRecordFolder + g_szRecordTitle); continue;
      case u'a': case u'l': case u'A': case u'L':
        if (n >= 1) moveText(MoveCodeText(code, n));
        continue;
      case u'p': case u'P':
        if (n >= 2) moveText(MoveCodeText(code, n - 1));
        continue;
      case u'k': op(PrintOpKind::kRecord); continue;
      case u'K': op(PrintOpKind::kRecordHeader); continue;
      default: break;
    }
    if (const std::u16string* field = HeaderField(lower)) {
      text(*field);
      continue;
    }
    switch (lower) {
      case u'y': text(date); break;
      case u't': text(time); break;
      case u'c': op(PrintOpKind::kBreak); break;
      case u'n': text(IntToU16(n)); break;
      case u'o':
        if (const char16_t* name = GetBookmarkAtMove(g_Record, n)) text(name);
        break;
      case u'd': op(PrintOpKind::kBoard); break;
      case u'*':
        if (g_Record.current && g_Record.current->comment) op(PrintOpKind::kComment);
        break;
      case u'%': text(u"%"); break;
      case u'/':
        // 受賞 (%/a) is no print code.
        if (++i < tpl.size() && tpl[i] != u'a')
          if (const std::u16string* field = ProblemItemOfCode(g_Record.header, tpl[i])) text(*field);
        break;
      case u'"': {
        size_t close = tpl.find(u'"', i + 1);
        i = close == std::u16string_view::npos ? tpl.size() : close;
        break;
      }
      default:
        if (code >= u'1' && code <= u'5') text(g_Record.header.userItems[code - u'1']);
        break;
    }
  }
  flush();
  return ops;
}

// ---- Drawing -------------------------------------------------------------------------

namespace {

struct Page {
  QPainter& p;
  bool printing;
  PrintPageMetrics m;
  QFont font;
  int x = 0, y = 0;  // the current position: the top left of the next text
  // Both prints go on over as many pages as they need: lines wrap at
  // `right`, a line that would pass `bottom` starts the next page (when
  // nextPage gives one; otherwise the drawing stops there).
  int top = 0;
  int right = INT_MAX, bottom = INT_MAX;
  const std::function<bool()>* nextPage = nullptr;
  bool stopped = false;
  // The board diagram's size against its normal one (m.s is the square
  // already so made): below 1 where the paper has no room for it.
  double board = 1;
};

int TextWidth(const QFont& font, const std::u16string& text) {
  return QFontMetrics(font).horizontalAdvance(Q(text));
}

// Text with its cell's top left at (x, y).
void DrawTextTop(QPainter& p, const QFont& font, int x, int y, const std::u16string& text) {
  p.setFont(font);
  p.drawText(x, y + QFontMetrics(font).ascent(), Q(text));
}

// Text turned half a round about (x, y): it reads upside down and lies left
// of and above that point.
void DrawTextTurned(QPainter& p, const QFont& font, int x, int y, const std::u16string& text) {
  p.save();
  p.translate(x, y);
  p.rotate(180);
  DrawTextTop(p, font, 0, 0, text);
  p.restore();
}

// Whether something `height` high may be drawn at the current line: what
// would pass the page's foot goes to the next page first, unless it starts
// the page already. Pages begin only here, so none is left empty.
bool RoomFor(Page& pg, int height) {
  if (pg.stopped || pg.y + height <= pg.bottom || pg.y <= pg.top) return !pg.stopped;
  if (pg.nextPage && (*pg.nextPage)()) pg.y = pg.top;
  else pg.stopped = true;
  return !pg.stopped;
}

void LineBreak(Page& pg) {
  pg.y += pg.m.L;
  pg.x = pg.m.X;
}

// Where the part of text from `from` that fits in width ends: at least one
// character on, and never inside a surrogate pair. Measured character by
// character, so a long text costs no more than the part that fits.
qsizetype FittingEnd(const QFontMetrics& fm, const QString& text, qsizetype from, int width) {
  qsizetype n = from;
  int used = 0;
  while (n < text.size()) {
    const qsizetype step = text[n].isHighSurrogate() && n + 1 < text.size() ? 2 : 1;
    used += fm.horizontalAdvance(text.sliced(n, step));
    if (used > width && n > from) break;
    n += step;
  }
  return n;
}

// Where the line that begins at `from` ends when it is `room` wide: at the
// last place within it where a line may break; with none there, before the
// text when the line holds something already (at), else after as many whole
// characters as fit, and at least one.
qsizetype LineEnd(const QFontMetrics& fm, const QString& text, qsizetype from, int room, bool lineStarted) {
  const qsizetype fits = FittingEnd(fm, text, from, std::max(0, room));
  if (fits >= text.size()) return fits;
  for (qsizetype at = fits; at > from; --at)
    if (MayBreakLine(text, at)) return at;
  if (lineStarted) return from;
  qsizetype at = fits;
  while (at > from + 1 && !StartsCharacter(text, at)) --at;
  while (at < text.size() && !StartsCharacter(text, at)) ++at;
  return at;
}

void DrawPrintText(Page& pg, const std::u16string& text) {
  if (text.empty()) return;
  const QString shown = Q(PrintMarks(text));
  const QFontMetrics fm(pg.font);
  // The width of what is left, measured whole only where it may fit on a
  // line, so that a long comment costs its length and not its length times
  // its lines.
  constexpr int kWider = INT_MAX / 2;
  qsizetype from = 0;
  int width = shown.size() <= 256 ? fm.horizontalAdvance(shown) : kWider;
  // A line longer than the page goes on at the left edge of the next line,
  // broken where a line of Japanese text may break; the blanks at the
  // break are not drawn.
  while (pg.x + width > pg.right) {
    if (!RoomFor(pg, pg.m.L)) return;
    const qsizetype end = LineEnd(fm, shown, from, pg.right - pg.x, pg.x > pg.m.X);
    if (end >= shown.size()) break;
    qsizetype cut = end;
    while (cut > from && IsBlank(shown[cut - 1])) --cut;
    if (cut > from) DrawTextTop(pg.p, pg.font, pg.x, pg.y, shown.sliced(from, cut - from).toStdU16String());
    const qsizetype drawn = end - from;
    from = end;
    while (from < shown.size() && IsBlank(shown[from])) ++from;
    LineBreak(pg);
    width = shown.size() - from <= 2 * drawn + 8 ? fm.horizontalAdvance(shown.sliced(from)) : kWider;
  }
  if (from >= shown.size() || !RoomFor(pg, pg.m.L)) return;
  if (width >= kWider) width = fm.horizontalAdvance(shown.sliced(from));
  DrawTextTop(pg.p, pg.font, pg.x, pg.y, shown.sliced(from).toStdU16String());
  pg.x += width;
}

bool IsBlank(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return IsBlank(QChar(c)); });
}

// A run whose moves stay whole: the line breaks before a move that would pass
// the edge, and the blanks that brought it to its column are dropped there.
// Only a move wider than a whole line is cut by characters.
void DrawPrintText(Page& pg, const std::u16string& text, const PrintMoveSpans& moves) {
  if (moves.empty() || pg.x + TextWidth(pg.font, PrintMarks(text)) <= pg.right) {
    DrawPrintText(pg, text);
    return;
  }
  size_t at = 0;
  for (const auto& [begin, end] : moves) {
    std::u16string lead = text.substr(at, begin - at);
    if (!IsBlank(lead)) {
      DrawPrintText(pg, lead);
      lead.clear();
    }
    const std::u16string move = text.substr(begin, end - begin);
    if (pg.x > pg.m.X && pg.x + TextWidth(pg.font, PrintMarks(lead + move)) > pg.right) {
      LineBreak(pg);
      lead.clear();
    }
    DrawPrintText(pg, lead + move);
    at = end;
  }
  DrawPrintText(pg, text.substr(at));
}

void DrawPrintTextLines(Page& pg, const std::vector<std::u16string>& lines) {
  for (const std::u16string& line : lines) {
    if (pg.stopped) return;
    DrawPrintText(pg, line);
    LineBreak(pg);
  }
}

// The width of the rest of the line from op i on, as it will be drawn.
int MeasurePrintLine(const Page& pg, const std::vector<PrintOp>& ops, size_t i) {
  int width = 0;
  for (; i < ops.size(); ++i) {
    if (ops[i].kind == PrintOpKind::kText) width += TextWidth(pg.font, PrintMarks(ops[i].text));
    else if (ops[i].kind != PrintOpKind::kCentre) break;
  }
  return width;
}

// ---- Board diagram -------------------------------------------------------------------

// A font of the diagram: as much smaller as its squares were made.
QFont DiagramFont(const Page& pg, QFont font) {
  if (pg.board < 1) font.setPixelSize(std::max(1, int(font.pixelSize() * pg.board)));
  return font;
}

// The squares at 1.4 times the print font's height, or smaller where that
// would not leave the diagram whole on the paper: the upper hand's room left
// of the board, the board, its numerals and a column of the lower side's hand
// within the printable width, the whole diagram within a page's height. All
// of it becomes smaller alike: the room, the pieces, the numerals, the hands.
void FitBoardDiagram(Page& pg) {
  if (pg.right == INT_MAX) return;  // a page without room for a line: as it always was
  const int s = pg.m.s, room = pg.m.C - pg.m.X - 15;
  const QFontMetrics hand(MakePrintHandFont(pg.m.dpiY));
  // The lower hand's column starts at C + 10s - 2 and is a character wide.
  const int handWidth = hand.horizontalAdvance(QChar(u'飛'));
  double k = double(pg.right - pg.m.X - 15 + 2) / (room + 10 * s + handWidth);
  // Its height: 10s + 10 from the line it starts on.
  k = std::min(k, double(pg.bottom - pg.top - 10) / (10 * s));
  if (k >= 1) return;
  pg.m.s = std::max(1, int(s * k));
  pg.board = std::max(k, double(pg.m.s) / s);
  pg.m.C = pg.m.X + int(room * pg.board) + 15;
}

int PenWidth(const Page& pg, double inches, int previewMinimum) {
  int w = int(pg.m.dpiY * inches + 0.5);
  if (!pg.printing) w = std::max(w, previewMinimum);
  return std::max(w, 1);
}

void DrawPrintBoardNumerals(Page& pg, int B) {
  const int s = pg.m.s, C = pg.m.C;
  QFont font = DiagramFont(pg, MakePrintNumeralFont(pg.m.dpiY));
  QFontMetrics fm(font);
  const bool flipped = g_bBoardFlipped != 0;
  const int h = QFontMetrics(DiagramFont(pg, pg.font)).height();
  for (int col = 0; col < 9; ++col) {
    std::u16string digit(1, char16_t(flipped ? u'1' + col : u'9' - col));
    int w = fm.horizontalAdvance(Q(digit));
    DrawTextTop(pg.p, font, C + col * s + (s - w) / 2, B - h, digit);
  }
  for (int row = 0; row < 9; ++row) {
    std::u16string rank(1, g_RankNumerals[flipped ? 9 - row : row + 1]);
    DrawTextTop(pg.p, font, C + 9 * s + s / 5, B + row * s + (s - fm.height()) / 2, rank);
  }
}

// The square the bold piece stands on, 0 for none.
int BoldSquare() {
  if (!g_nLastMoveMark || g_Record.moveNumber <= 0 || !g_Record.current) return 0;
  const RecordNode* node = g_Record.current;
  if (IsEndNode(*node)) {
    if (g_Record.moveNumber <= 1) return 0;
    node = FindParentNode(g_Record, node);
    if (!node || !IsBoardMoveNode(*node)) return 0;
  }
  return node->to & 0x7F;
}

void DrawPrintSquare(Page& pg, int B, int square, int code, bool bold) {
  const int s = pg.m.s;
  const bool flipped = g_bBoardFlipped != 0;
  const int file = square / 10, rank = square % 10;
  const int col = flipped ? file - 1 : 9 - file;
  const int row = flipped ? 9 - rank : rank - 1;
  const int left = pg.m.C + col * s, top = B + row * s;
  const int kind = CodeWithoutSide(code);
  const bool first = (code & kSenteBit) != 0;
  const char16_t* glyph = g_PieceNames[kind];
  if (kind == 15 && g_nDragonGlyph) glyph = u"竜";
  if (kind == kKing && first && !g_Record.header.author.empty()) glyph = u"王";
  const std::u16string name = glyph;
  QFont font = DiagramFont(pg, pg.font);
  if (bold) font.setWeight(QFont::Bold);
  QFontMetrics fm(font);
  const int freeX = s - fm.horizontalAdvance(Q(name)), freeY = s - fm.height();
  const bool upper = first == flipped;
  if (upper)
    DrawTextTurned(pg.p, font, left + s - freeX / 2, top + s - freeY / 2, name);
  else
    DrawTextTop(pg.p, font, left + freeX / 2 + 1, top + freeY / 2 + 1, name);
}

std::u16string KanjiCountText(int count) {
  if (count < 2) return {};
  if (count < 10) return std::u16string(1, g_RankNumerals[count]);
  std::u16string s = u"十";
  if (count > 10) s += g_RankNumerals[count % 10];
  return s;
}

// The names and pieces in hand of one side, one entry per row, in groups
// that a second column does not split: the name, the free row (a group of
// one empty row), each kind with its count.
using HandGroups = std::vector<std::vector<std::u16string>>;
HandGroups HandColumn(int side, bool problemForm) {
  const bool first = side == kSente;
  HandGroups groups(1);
  std::vector<std::u16string>& name = groups[0];
  if (problemForm) {
    name = {u"持", u"駒"};
  } else {
    std::u16string player = PrintPlayerName(first);
    std::u16string mark = PrintMarks(first ? u"▲" : u"△");
    if (g_bPrintNamesVertical) {
      // One character a row, with its marks or its other half.
      name.push_back(mark);
      const QString text = Q(player);
      for (qsizetype k = 0; k < text.size(); ++k) {
        if (k == 0 || StartsCharacter(text, k)) name.emplace_back();
        name.back() += text[k].unicode();
      }
    } else {
      name.push_back(mark + player);
    }
  }
  groups.push_back({std::u16string()});
  const uint8_t* hand = g_Board.hands[SideIndex(side)];
  for (int kind = kRook; kind >= kPawn; --kind) {
    if (!hand[kind]) continue;
    std::vector<std::u16string> rows{g_PieceNames[kind]};
    for (char16_t c : KanjiCountText(hand[kind])) rows.emplace_back(1, c);
    groups.push_back(std::move(rows));
  }
  if (groups.size() == 2) groups.push_back({u"な", u"し"});
  return groups;
}

// The rows in columns of at most perColumn: a group goes to the next column
// whole when it fits there, and no column starts or ends with the free row.
HandGroups SplitHandColumns(const HandGroups& groups, size_t perColumn) {
  HandGroups columns(1);
  auto next = [&] {
    while (!columns.back().empty() && columns.back().back().empty()) columns.back().pop_back();
    columns.emplace_back();
  };
  for (const std::vector<std::u16string>& group : groups) {
    if (!columns.back().empty() && columns.back().size() + group.size() > perColumn) next();
    for (const std::u16string& row : group) {
      if (columns.back().size() >= perColumn) next();
      if (row.empty() && columns.back().empty()) continue;
      columns.back().push_back(row);
    }
  }
  return columns;
}

// A row wider than width goes on in rows below it, broken as a line of
// text is: a name written across stays whole beside the board.
HandGroups WrapHandRows(const HandGroups& groups, const QFontMetrics& fm, int width) {
  HandGroups wrapped;
  for (const std::vector<std::u16string>& group : groups) {
    std::vector<std::u16string>& rows = wrapped.emplace_back();
    for (const std::u16string& row : group) {
      const QString text = Q(row);
      qsizetype from = 0;
      while (fm.horizontalAdvance(text.sliced(from)) > width) {
        const qsizetype end = LineEnd(fm, text, from, width, false);
        if (end >= text.size()) break;
        rows.push_back(text.sliced(from, end - from).toStdU16String());
        from = end;
      }
      rows.push_back(text.sliced(from).toStdU16String());
    }
  }
  return wrapped;
}

// Each side's hand stays within the board's height and between the board and
// the margins: rows that a column beside the board cannot hold go on in
// further columns away from the board, and only where the paper has no room
// for those do the rows get smaller.
void DrawPrintHands(Page& pg, int B) {
  const int s = pg.m.s, C = pg.m.C;
  const bool flipped = g_bBoardFlipped != 0;
  const int lowerSide = flipped ? kGote : kSente;
  const bool problem = IsMateProblem() && !flipped;

  auto draw = [&](const HandGroups& groups, bool upper) {
    // The edge away from the board that no column passes.
    const int outer = upper ? pg.m.X : pg.right;
    QFont font = DiagramFont(pg, MakePrintHandFont(pg.m.dpiY));
    int R = 0, gap = 0, x0 = 0;
    HandGroups columns;
    std::vector<int> widths;
    for (;;) {
      const QFontMetrics fm(font);
      R = fm.height() + std::max(0, fm.leading());
      gap = std::max(1, R / 4);
      // The lower column stands right of the rank numerals. The upper one,
      // turned, has its right edge at 90 % of C, or nearer the board when
      // it would otherwise start inside the margin.
      const int inner = upper ? C - gap : C + 10 * s - 2;
      const int room = upper ? inner - outer : outer - inner;
      columns = SplitHandColumns(WrapHandRows(groups, fm, std::max(1, room)),
                                 size_t(std::max(1, 9 * s / R)));
      widths.clear();
      int extent = -gap;
      for (const auto& column : columns) {
        int w = 0;
        for (const std::u16string& row : column) w = std::max(w, fm.horizontalAdvance(Q(row)));
        widths.push_back(w);
        extent += w + gap;
      }
      x0 = upper ? std::min(std::max(outer + extent, C - C * 10 / 100), inner) : inner;
      if (extent <= room || font.pixelSize() <= 1) break;
      font.setPixelSize(std::max(1, font.pixelSize() * 9 / 10));
    }
    int x = x0;
    for (size_t k = 0; k < columns.size(); ++k) {
      const int height = int(columns[k].size()) * R;
      // The lower column ends level with the board's bottom; the upper one,
      // turned, level with its top.
      int y = upper ? std::min(B + height, B + 9 * s) : std::max(B, B + 9 * s - height);
      for (const std::u16string& row : columns[k]) {
        if (upper) {
          DrawTextTurned(pg.p, font, x, y, row);
          y -= R;
        } else {
          DrawTextTop(pg.p, font, x, y, row);
          y += R;
        }
      }
      x += (upper ? -1 : 1) * (widths[k] + gap);
    }
  };
  draw(HandColumn(lowerSide, problem), false);
  if (!problem) draw(HandColumn(kSente - lowerSide, false), true);
}

void DrawPrintBoard(Page& pg) {
  QPainter& p = pg.p;
  const int s = pg.m.s, C = pg.m.C;
  // The diagram is never cut at the page's foot: it goes to the next page
  // whole, unless it starts the page already.
  if (!RoomFor(pg, 10 * s + 10)) return;
  const int B = pg.y + s + 2;
  p.save();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::black, PenWidth(pg, 0.02, 2), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawRect(C, B, 9 * s, 9 * s);
  p.setPen(QPen(Qt::black, PenWidth(pg, 0.01, 1), Qt::SolidLine, Qt::FlatCap));
  for (int k = 1; k < 9; ++k) {
    p.drawLine(C + k * s, B, C + k * s, B + 9 * s);
    p.drawLine(C, B + k * s, C + 9 * s, B + k * s);
  }
  p.setPen(Qt::black);
  DrawPrintBoardNumerals(pg, B);
  const int bold = BoldSquare();
  for (int file = 1; file <= 9; ++file)
    for (int rank = 1; rank <= 9; ++rank) {
      int sq = file * 10 + rank;
      int code = g_Board.squares[sq];
      if (IsPiece(code)) DrawPrintSquare(pg, B, sq, code, sq == bold);
    }
  DrawPrintHands(pg, B);
  p.restore();
  pg.y += 10 * s + 10 + g_nPrintLineSpacing * 100 / 254;
  pg.x = pg.m.X;
}

// How the record's moves stand on the page: perLine to a line, each in a
// column `pitch` wide, in `font`. fits is false only where not one column
// holds the widest move.
struct RecordColumns {
  QFont font;
  int perLine = 1;
  int pitch = 0;
  bool fits = false;
};

// The columns that ZR2カラム asks for, all of them inside the line: a column
// is 12 half-width units, or the widest move and a half-width blank when that
// is more; where the line is too short for them, the columns get narrower
// (never narrower than the widest move and its blank), then the text a
// little smaller (to four fifths of its size). Only where even that does not
// do are there fewer columns, the same on every line.
RecordColumns FitRecordColumns(const Page& pg) {
  // Only the moves near the widest in half-width units can be the widest
  // on paper: those are measured.
  std::vector<std::u16string> all = PrintMoveTexts();
  int most = 0;
  for (std::u16string& t : all) {
    t = PrintMarks(std::move(t));
    most = std::max(most, DisplayWidth(t));
  }
  std::vector<QString> texts;
  for (const std::u16string& t : all)
    if (DisplayWidth(t) >= most - 2) texts.push_back(Q(t));
  const int room = pg.right == INT_MAX ? INT_MAX : pg.right - pg.m.X;
  const int full = pg.font.pixelSize();
  const int smallest = std::max(1, (full * 4 + 4) / 5);
  RecordColumns c;
  c.font = pg.font;
  // The widest move and the half-width unit at each size, measured once
  // whatever the count of columns tried.
  std::vector<std::pair<int, int>> measured(size_t(std::max(0, full - smallest + 1)), {-1, 0});
  auto measure = [&](int px) {
    std::pair<int, int>& m = measured[size_t(full - px)];
    if (m.first < 0) {
      QFont font = pg.font;
      font.setPixelSize(px);
      const QFontMetrics fm(font);
      m.first = 0;
      for (const QString& t : texts) m.first = std::max(m.first, fm.horizontalAdvance(t));
      m.second = std::max(1, fm.horizontalAdvance(QChar(u'\u3000')) / 2);
    }
    return m;
  };
  // The pitch for n columns in a font of px pixels; 0 when they do not fit.
  auto pitchFor = [&](int n, int px) {
    const auto [widest, unit] = measure(px);
    const int least = widest + unit;
    const int pitch = std::max(least, 12 * unit);
    if (room == INT_MAX || int64_t(n - 1) * pitch + widest <= room) return pitch;
    if (n > 1 && (room - widest) / (n - 1) >= least) return (room - widest) / (n - 1);
    return 0;
  };
  for (int n = std::max(1, int(g_nZr2MovesPerLine)); n >= 1; --n) {
    for (int px = full; px >= smallest; --px) {
      const int pitch = pitchFor(n, px);
      if (pitch <= 0) continue;
      c.font.setPixelSize(px);
      c.perLine = n;
      c.pitch = pitch;
      c.fits = true;
      return c;
    }
  }
  return c;
}

void DrawPrintRecord(Page& pg, bool withHeader) {
  pg.x = pg.m.X;
  const RecordColumns columns = FitRecordColumns(pg);
  const QFont font = pg.font;
  pg.font = columns.font;
  // Line by line: the lines below the last page drawn are never made.
  ForEachPrintRecordLine(
      withHeader,
      [&](const PrintLine& line) {
        if (columns.fits && !line.moves.empty()) {
          // Each move at the start of its own column; the blanks that
          // bring it there in the text are not drawn.
          if (!RoomFor(pg, pg.m.L)) return false;
          for (size_t k = 0; k < line.moves.size(); ++k) {
            const auto [begin, end] = line.moves[k];
            DrawTextTop(pg.p, pg.font, pg.m.X + int(k) * columns.pitch, pg.y,
                        PrintMarks(line.text.substr(begin, end - begin)));
          }
        } else {
          DrawPrintText(pg, line.text, line.moves);
        }
        LineBreak(pg);
        return !pg.stopped;
      },
      columns.perLine);
  pg.font = font;
}

void DrawTrimFrame(QPainter& p) {
  const int l = g_rcImageTrim[0], t = g_rcImageTrim[1], r = g_rcImageTrim[2],
            b = g_rcImageTrim[3];
  p.setPen(QPen(QColor(0, 0, 255), 1));
  p.drawLine(l - 2, t - 1, r + 1, t - 1);
  p.drawLine(r + 1, t - 1, r + 1, b);
  p.drawLine(r + 1, b, l - 2, b);
  p.drawLine(l - 2, b, l - 2, t - 1);
}

}  // namespace

int CountHandRows(int side) {
  const bool lower = (side == kSente) != (g_bBoardFlipped != 0);
  int rows = 0;
  for (const auto& group : HandColumn(side, lower && IsMateProblem() && !g_bBoardFlipped)) rows += int(group.size());
  return rows;
}

void DrawPrintPage(QPainter& p, bool printing, int paperWidthMm, int paperHeightMm) {
  DrawPrintPage(p, printing, paperWidthMm, paperHeightMm, p.device()->logicalDpiX(),
                p.device()->logicalDpiY());
}

void DrawPrintPage(QPainter& p, bool printing, int paperWidthMm, int paperHeightMm, int dpiX,
                   int dpiY) {
  DrawPrintPages(p, printing, paperWidthMm, paperHeightMm, dpiX, dpiY, nullptr);
}

PaperArea PaperAreaOf(const QPaintDevice* device) {
  PaperArea area;
  if (const auto* paged = dynamic_cast<const QPagedPaintDevice*>(device)) {
    QPageLayout layout = paged->pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    area.paper = layout.fullRect();
    area.printable = area.paper.marginsRemoved(layout.minimumMargins());
    if (layout.mode() == QPageLayout::StandardMode) {
      area.printable = layout.paintRect();
      area.origin = area.printable.topLeft();
    }
  } else {
    area.paper = area.printable = QRectF(0, 0, device->widthMM(), device->heightMM());
  }
  return area;
}

void DrawPrintPages(QPainter& p, bool printing, int paperWidthMm, int paperHeightMm, int dpiX, int dpiY,
                    const std::function<bool()>* nextPage, QRectF printable) {
  if (!printing && g_bPrintingInProgress) return;
  p.save();
  const int width = int(paperWidthMm * dpiX / 25.4);
  const int height = int(paperHeightMm * dpiY / 25.4);
  if (!printing) {
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(0, 20, width - 1, height - 1);
  }
  Page pg{p, printing, ComputePrintPageMetrics(dpiX, dpiY, printing), MakePrintFont(dpiY)};
  p.setClipRect(QRect(0, pg.m.T0, width - 1, height - 1), Qt::IntersectClip);
  pg.x = pg.m.X;
  pg.y = pg.m.T0 + g_nPrintTopMarginMm * pg.m.mm;
  // The top margin stands for the bottom one too. Lines wrap only where
  // they would run off the paper (a 5 mm edge no printer prints), so that
  // the move lines keep the layout they have always had.
  pg.right = width - 5 * pg.m.mm;
  pg.bottom = pg.m.T0 + height - g_nPrintTopMarginMm * pg.m.mm;
  // A printer that prints nowhere nearer the edges: the margins, the board
  // with them, move in to its area, and the lines end within it.
  if (!printable.isEmpty()) {
    printable.translate(0, pg.m.T0);
    const int left = int(std::ceil(printable.left())), top = int(std::ceil(printable.top()));
    if (pg.m.X < left) {
      pg.m.C += left - pg.m.X;
      pg.m.X = left;
    }
    pg.x = pg.m.X;
    pg.y = std::max(pg.y, top);
    pg.right = std::min(pg.right, int(printable.right()));
    pg.bottom = std::min(pg.bottom, int(printable.bottom()));
  }
  pg.top = pg.y;
  pg.nextPage = nextPage;
  // A top margin past the middle of the paper leaves the bottom one no
  // room: the page then runs to the paper's foot. Where the margins leave
  // not a line's room down or a character's across, nothing more is on the
  // paper: the print is the one page, its lines unbroken, as before.
  if (pg.bottom - pg.top < pg.m.L)
    pg.bottom = printable.isEmpty() ? pg.m.T0 + height : std::min(pg.m.T0 + height, int(printable.bottom()));
  if (pg.bottom - pg.top < pg.m.L || pg.right - pg.m.X < pg.m.h) {
    pg.right = INT_MAX;
    pg.nextPage = nullptr;
  }
  FitBoardDiagram(pg);
  p.setBackgroundMode(Qt::TransparentMode);
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);

  const std::u16string date = FormatToday(true);
  const std::u16string time = FormatNowTime();
  const std::u16string& tpl = g_nPrintKind == 1 ? g_szPrintRecordHeader : g_szPrintBoardHeader;
  const std::vector<PrintOp> ops = ExpandPrintTemplate(tpl, date, time);
  for (size_t i = 0; i < ops.size() && !pg.stopped; ++i) {
    switch (ops[i].kind) {
      case PrintOpKind::kText: DrawPrintText(pg, ops[i].text, ops[i].moves); break;
      case PrintOpKind::kBreak: LineBreak(pg); break;
      case PrintOpKind::kCentre: {
        // Over the middle of the board, moved in where that would pass an
        // edge; a line wider than the page starts at the margin and wraps.
        const int w = MeasurePrintLine(pg, ops, i + 1);
        pg.x = std::max(pg.m.X, std::min(pg.m.C + 4 * pg.m.s + pg.m.s / 2 - w / 2, pg.right - w));
        break;
      }
      case PrintOpKind::kBoard: DrawPrintBoard(pg); break;
      case PrintOpKind::kRecord: DrawPrintRecord(pg, false); break;
      case PrintOpKind::kRecordHeader: DrawPrintRecord(pg, true); break;
      case PrintOpKind::kComment:
        if (g_Record.current && g_Record.current->comment)
          DrawPrintTextLines(pg, SplitLines(g_Record.current->comment));
        break;
    }
  }
  if (!printing && g_bImageTrim) DrawTrimFrame(p);
  p.restore();
}
