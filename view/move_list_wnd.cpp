/*
 * Shows the record's current line as a scrolling list with one row per move plus a first row for
 * the starting position. It has two forms: a times form with each move's seconds and its side's
 * running total, and a branch form with each move followed by its alternatives. The free functions
 * build row text and colours from the global record. CDovuWnd paints those rows and keeps a
 * vertical scroll bar sized to the line length and the rows that fit. It turns clicks, the wheel
 * and context-menu choices into navigation or record edits. The wrapper functions at the end reach
 * the window through g_pMoveListWnd and do nothing while it is null.
 */
#include "view/move_list_wnd.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "app/main_frame.h"
#include "app/narvo_app.h"
#include "app/narvo_doc.h"
#include "app/undo.h"
#include "record/notation.h"
#include "record/record.h"
#include "record/text.h"
#include "view/branch_wnd.h"
#include "view/move_path.h"
#include "view/narvo_view.h"
#include "view/navigation.h"
#include "view/view_commands.h"

// The single move-list window: null before CreateDovuWnd and again after the window is destroyed.
CDovuWnd* g_pMoveListWnd = nullptr;

using namespace Qt::Literals::StringLiterals;

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// Values of g_nMoveListStyle and of BuildDovuRows' form: 0 shows seconds, 1 shows each move with
// its later siblings.
constexpr int kTimesForm = 0;
constexpr int kBranchForm = 1;
constexpr int kMaxColumns = 8;

// The move text of a row or column with its alternative and bookmark marks.
std::u16string MarkedMoveText(const GameRecord& record, const RecordNode* node,
                              const RecordNode* parent, int width, bool withSioriName) {
  // FormatShownMove pads the move to width, so its first blank takes the '+' when the node starts
  // a branch and the next blank takes the '&' for a bookmark. With withSioriName the text is cut
  // just after the '&' and the bookmark's name appended, then padded back to width.
  std::u16string text = FormatShownMove(node, parent, width);
  if (IsBranchPointUnder(node, parent)) PutFirstBlankMark(text, u'+');
  if (const char16_t* name = GetBookmarkName(NodeIndex(record, node), record)) {
    PutFirstBlankMark(text, u'&');
    if (withSioriName) {
      text.erase(text.find(u'&') + 1);
      text += name;
      PadDisplay(text, width);
    }
  }
  return text;
}

// The current row's colour darkened toward the variation colour.
EnvColor CurrentInVariation(const EnvColor& cur, const EnvColor& var) {
  // Each channel drops by half the variation colour's distance from 255, never below 0: current
  // 255 with variation 200 gives 255 - 55/2 = 228.
  auto dark = [](int c, int v) { return uint8_t(std::max(0, c - (255 - v) / 2)); };
  return {dark(cur.r, var.r), dark(cur.g, var.g), dark(cur.b, var.b)};
}

// The current line: the path from the root to the current node, then its
// first-child chain.
std::vector<const RecordNode*> CurrentLine(const GameRecord& record) {
  std::vector<const RecordNode*> line;
  if (!record.pool || !record.current) return line;
  // Climbs parents until it reaches record.pool, adding the pool if the climb stopped short, then
  // reverses so that index i holds move i and index 0 the root.
  for (const RecordNode* n = record.current; n; n = FindParentNode(record, n)) {
    line.push_back(n);
    if (n == record.pool) break;
  }
  if (line.back() != record.pool) line.push_back(record.pool);
  std::reverse(line.begin(), line.end());
  for (const RecordNode* n = record.current->firstChild; n; n = n->firstChild) line.push_back(n);
  return line;
}

bool InDialogMode() { return g_AppMode != kModeGame && g_AppMode != kModeView && g_AppMode != 5; }

}  // namespace

// ---- Rows ---------------------------------------------------------------------------

void PutFirstBlankMark(std::u16string& text, char16_t mark) {
  size_t blank = text.find(u' ');
  if (blank == std::u16string::npos)
    text += mark;
  else
    text[blank] = mark;
}

void PadDisplay(std::u16string& text, int width) {
  int w = DisplayWidth(text);
  if (w < width) text.append(size_t(width - w), u' ');
}

std::u16string FormatShownMove(const RecordNode* node, const RecordNode* parent, int width) {
  // Empty for a null node or parent, which BuildContextMenu can pass when a row or column holds no
  // move.
  if (!node || !parent) return {};
  std::u16string text;
  if ((g_nMoveNotation == 2 || g_nMoveNotation == 3) && g_bCheckRules)
    text = FormatMoveText(node->textFlags, parent->to, node->from, node->to, node->piece,
                          kFormSame, kMarkNone, 0);
  else
    text = FormatMoveDisplayCore(node->piece, node->from, node->to, parent->to);
  PadDisplay(text, width);
  return text;
}

std::vector<DovuRow> BuildDovuRows(int first, int count, int form, const GameRecord& record) {
  std::vector<DovuRow> rows;
  // The line kept by the record, with its running totals: only the rows
  // shown are looked at, wherever they lie on a long line.
  const LineSummary* kept = GetLineSummary(record);
  // walked is filled only when the record keeps no summary; line refers to one or the other, so
  // walked must outlive every use of line.
  const std::vector<const RecordNode*> walked = kept ? std::vector<const RecordNode*>() : CurrentLine(record);
  const std::vector<const RecordNode*>& line = kept ? kept->nodes : walked;
  if (line.empty() || count <= 0) return rows;
  // A scroll position left beyond a line that has since become shorter.
  first = std::clamp(first, 0, int(line.size()) - 1);
  const int last = std::min(first + count - 1, int(line.size()) - 1);
  const int current = record.moveNumber;
  const EnvColor white{255, 255, 255};
  const EnvColor currentInVariation = g_nScreenColors > 256
                                          ? CurrentInVariation(g_rgbCurrentMove, g_rgbVariation)
                                          : g_rgbCurrentMove;
  // The walk to the first row carries the two sides' totals and whether the
  // line has left the main line.
  int64_t total[2] = {0, 0};
  bool offMain = false;
  bool firstShownOff = false;
  int from = 1;
  if (kept && first > 1) {
    // What the walk to the first row would have carried.
    from = first;
    // kept->totals[i] is the running total of the side that made move i. For first 5, total[0]
    // gets totals[4] and total[1] gets totals[3], and the loop then adds move 5 to total[1]. A
    // line index at or past offMainFrom is off the main line.
    total[(first - 1) & 1] = kept->totals[size_t(first - 1)];
    total[first & 1] = first >= 2 ? kept->totals[size_t(first - 2)] : 0;
    offMain = size_t(first - 1) >= kept->offMainFrom;
  }
  // Without a summary the walk starts at move 1 and passes the rows above first only to build the
  // totals and offMain; the continue skips making rows for them.
  for (int n = from; n <= last; ++n) {
    const RecordNode* node = line[n];
    total[n & 1] += node->seconds;
    // Once a node is not its parent's first child the line is off the main line, and offMain stays
    // true for every later row.
    offMain = offMain || line[n - 1]->firstChild != node;
    if (n == first) firstShownOff = offMain;
    if (n < first) continue;
    DovuRow row;
    row.number = n;
    row.node = node;
    const char16_t comment = node->comment ? u'*' : u' ';
    // From move 1000 the number is n % 1000 with leading zeros, so move 1005 reads 005 and the
    // column stays three wide.
    const char16_t* numberFormat = n >= 1000 ? u"%03d%c%s" : u"%3d%c%s";
    if (form == kTimesForm) {
      std::u16string text = MarkedMoveText(record, node, line[n - 1], 18, false);
      row.text = FormatU16(numberFormat, n % 1000, comment, text.c_str()) +
                 FormatMoveTimes(node->seconds, total[n & 1]);
    } else {
      std::u16string text = MarkedMoveText(record, node, line[n - 1], 10, g_bShowSioriNames != 0);
      text += u' ';
      for (const RecordNode* alt = node->nextSibling; alt; alt = alt->nextSibling)
        text += MarkedMoveText(record, alt, line[n - 1], 10, g_bShowSioriNames != 0);
      row.text = FormatU16(numberFormat, n % 1000, comment, text.c_str());
    }
    const bool variation = offMain || (form == kBranchForm && firstShownOff);
    // The current row takes the current colour, darkened when the line is off the main line; other
    // rows off it take the variation colour, the rest white.
    row.background = n == current ? (offMain ? currentInVariation : g_rgbCurrentMove)
                                  : variation ? g_rgbVariation : white;
    rows.push_back(std::move(row));
  }
  // The root row is made only when the list starts at 0 and is put in front. Its header differs by
  // form and by whether position 0 has a bookmark, and it never takes the variation colour.
  if (first == 0) {
    const RecordNode* root = line[0];
    DovuRow row;
    row.node = root;
    const char16_t comment = root->comment ? u'*' : u' ';
    const char16_t* name = GetBookmarkName(0, record);
    if (form == kTimesForm)
      row.text = FormatU16(u" ==%c開始局面%c==       消費時間(1手/累積)", comment, name ? u'&' : u' ');
    else if (!name)
      row.text = FormatU16(u" ==%c開始局面 ==  分岐                    ", comment);
    else if (g_bShowSioriNames)
      row.text = FormatU16(u" ==%c開始局面&%s==  分岐                    ", comment, name);
    else
      row.text = FormatU16(u" ==%c開始局面&==  分岐                    ", comment);
    row.background = current == 0 ? g_rgbCurrentMove : white;
    rows.insert(rows.begin(), std::move(row));
  }
  return rows;
}

std::u16string FormatDovuTitle(const GameRecord& record) {
  const int onLine = GetLineMoveCount(record);
  // The moves in the whole tree, counted again only when the tree changed.
  static const RecordNode* countedPool = nullptr;
  static uint32_t countedRevision = 0, countedReuses = 0;
  static int inTree = 0;
  if (countedPool != record.pool || countedRevision != record.revision || countedReuses != record.nodeReuses) {
    countedPool = record.pool;
    countedRevision = record.revision;
    countedReuses = record.nodeReuses;
    inTree = 0;
    // Counts pool slots from index 1 whose to is above 10; slot 0, which CurrentLine treats as the
    // root, is left out.
    for (int i = 1; i < record.poolCapacity; ++i)
      if (record.pool[i].to > 10) ++inTree;
  }
  if (inTree > onLine) return FormatU16(u"棋譜 %d手 / %d手", onLine, inTree);
  return FormatU16(u"棋譜 %d手", onLine);
}

int ComputeDovuScroll(int current, int lineLength, int visibleRows) {
  return std::max(0, std::min(current, std::min(current + 3, lineLength) - visibleRows + 1));
}

int DovuColumnAt(int x, int aveCharWidth) {
  const int w = std::max(1, aveCharWidth);
  // The first 14 characters hold the number and the line's move, and every 10 after them one more
  // alternative. With a character width of 8, x below 112 is column 1, 112 to 191 column 2, 192
  // column 3, capped at kMaxColumns.
  if (x < 14 * w) return 1;
  return std::min(kMaxColumns, 2 + (x - 14 * w) / (10 * w));
}

// ---- The window ---------------------------------------------------------------------

CDovuWnd::CDovuWnd(QWidget* owner) : CompanionWindow(owner, &g_rcMoveListWnd) {
  setWindowTitle(u"棋譜 0手"_s);
  m_pScroll = new QScrollBar(Qt::Vertical, this);
  m_pScroll->hide();
  connect(m_pScroll, &QScrollBar::valueChanged, this, [this] { update(); });
  UpdateFont();
}

void CDovuWnd::UpdateFont() {
  m_font = MakePointFont(g_fontMoveListPt);
  QFontMetrics fm(m_font);
  // Both are kept at least 1 because VisibleRows and the click handlers divide by the row height.
  m_nRowHeight = std::max(1, fm.height() + fm.leading());
  m_nAveCharWidth = std::max(1, fm.horizontalAdvance(u'0'));
  // The times form is no wider than its rows; the branch form may reach
  // across the desktop for many alternatives.
  setMaximumWidth(g_nMoveListStyle == kBranchForm ? QWIDGETSIZE_MAX
                                                  : 45 * m_nAveCharWidth + m_pScroll->sizeHint().width());
  // The new row height changes how many rows fit, so the scroll range is set again.
  SetRange();
  update();
}

int CDovuWnd::VisibleRows() const { return height() / m_nRowHeight; }
int CDovuWnd::ScrollPos() const { return m_pScroll->value(); }
bool CDovuWnd::ScrollBarShown() const { return !m_pScroll->isHidden(); }
int CDovuWnd::ClientWidth() const { return width() - (ScrollBarShown() ? m_pScroll->width() : 0); }

void CDovuWnd::SetRange() {
  const int length = GetLineLength(g_Record);
  const int visible = VisibleRows();
  // With the root the list has length + 1 rows, so the top row can go to length - visible + 1,
  // which puts the last move on the bottom row.
  m_pScroll->setRange(0, std::max(0, length - visible + 1));
  m_pScroll->setPageStep(std::max(1, visible - 1));
  // The bar shows only when not all rows fit; showing or hiding it changes ClientWidth, hence the
  // repaint.
  const bool shown = visible < length + 1;
  if (shown != ScrollBarShown()) {
    m_pScroll->setVisible(shown);
    update();
  }
  const int w = m_pScroll->sizeHint().width();
  m_pScroll->setGeometry(width() - w, 0, w, height());
}

void CDovuWnd::SetScrollPos(int pos) {
  // Clamped to the bar's range, so a position past the end lands on the last page.
  m_pScroll->setValue(std::clamp(pos, m_pScroll->minimum(), m_pScroll->maximum()));
  update();
}

void CDovuWnd::UpdateScroll() {
  SetRange();
  SetScrollPos(ComputeDovuScroll(g_Record.moveNumber, GetLineLength(g_Record), VisibleRows()));
  UpdateTitle();
}

void CDovuWnd::ResetScroll() {
  SetRange();
  SetScrollPos(0);
  UpdateTitle();
}

void CDovuWnd::UpdateTitle() { setWindowTitle(Q(FormatDovuTitle(g_Record))); }

void CDovuWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setFont(m_font);
  const QFontMetrics fm(m_font);
  // One row more than fits fully, so a partly shown bottom row is drawn too.
  const int count = height() / m_nRowHeight + 1;
  const int right = ClientWidth();
  int y = 0;
  for (const DovuRow& row : BuildDovuRows(ScrollPos(), count, g_nMoveListStyle, g_Record)) {
    const QColor bg(row.background.r, row.background.g, row.background.b);
    const QString text = Q(row.text);
    // Opaque text: the background reaches as far as the row's text does.
    p.fillRect(QRect(0, y, std::min(right, DisplayWidth(row.text) * m_nAveCharWidth), m_nRowHeight),
               bg);
    p.setPen(Qt::black);
    p.drawText(0, y + fm.ascent(), text);
    y += m_nRowHeight;
  }
}

void CDovuWnd::resizeEvent(QResizeEvent* e) {
  CompanionWindow::resizeEvent(e);
  SetRange();
  // A taller window shrinks the range, so the current top row is clamped into it again.
  SetScrollPos(ScrollPos());
}

void CDovuWnd::OnClose() { g_bShowMoveListWnd = 0; }

// ---- Mouse ----------------------------------------------------------------------------

void CDovuWnd::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton)
    OnLButtonDown(e->position().toPoint(), (e->modifiers() & Qt::ShiftModifier) != 0);
  else
    CompanionWindow::mousePressEvent(e);
}

void CDovuWnd::OnLButtonDown(const QPoint& at, bool shift) {
  if (g_bEditDialogOpen) return;
  // The top row plus the whole rows down to the click; row 0 is the root.
  const int r = ScrollPos() + at.y() / m_nRowHeight;
  const int length = GetLineLength(g_Record);
  RecordNode* node = GetNodeAtMove(r, g_Record);
  if (r > length || !node) return;
  // A shift-click edits the row's comment even in the modes where InDialogMode stops navigation.
  if (shift) {
    g_CompanionCommands.editComment(g_pView, r);
    return;
  }
  if (InDialogMode()) return;
  const int current = g_Record.moveNumber;
  if (g_nMoveListStyle == kBranchForm && HasVariations(g_Record)) {
    const int column = DovuColumnAt(at.x(), m_nAveCharWidth);
    if (r == current && column == 1) return;
    // Only a column that shows a move leads somewhere.
    const RecordNode* alt = r > 0 ? node : (column == 1 ? node : nullptr);
    for (int i = 1; alt && i < column; ++i) alt = alt->nextSibling;
    if (!alt) return;
    GotoMoveNumberInBranch(g_pView, r, column - 1);
  } else {
    // Without branches, a click on the current row or on a later end node does nothing.
    if (r == current || (r > 0 && IsEndNode(*node))) return;
    GotoMoveNumber(g_pView, r);
  }
  UpdateScroll();
}

void CDovuWnd::OnWheel(int angleDeltaY) {
  // A negative delta, the wheel turned toward the user, steps forward; a positive one steps back.
  if (!g_bMouseWheelMoves || angleDeltaY == 0) return;
  if (angleDeltaY < 0) {
    StepForward(g_pView);
    return;
  }
  if (g_Record.moveNumber == 0) return;
  g_nReplayPaused = 0;
  // In a game the step back goes through DoMove: key 0x0302 has high byte 3, which DoMove handles
  // by undoing one move and restarting the game clock.
  if (g_AppMode == kModeGame)
    DoMove(g_pView, kMoveGame, 0x0302, kRedrawAnimate);
  else
    UndoMove(g_pView, kMoveStep, kRedrawAnimate);
}

void CDovuWnd::wheelEvent(QWheelEvent* e) {
  OnWheel(e->angleDelta().y());
  e->accept();
}

QMenu* CDovuWnd::BuildContextMenu(const QPoint& at) {
  const int r = ScrollPos() + at.y() / m_nRowHeight;
  const int length = GetLineLength(g_Record);
  const int current = g_Record.moveNumber;
  const bool branchForm = g_nMoveListStyle == kBranchForm;
  RecordNode* rowNode = r <= length ? GetNodeAtMove(r, g_Record) : nullptr;
  // The row and target stay in members because the menu's actions read m_pTarget only when chosen,
  // after this call has returned.
  m_nTargetRow = r;
  m_pTarget = nullptr;
  int k = 0;  // the target's place among its parent's children, from 0
  if (rowNode) {
    const RecordNode* parent = r > 0 ? FindParentNode(g_Record, rowNode) : nullptr;
    int place = 0;
    if (parent)
      for (const RecordNode* c = parent->firstChild; c && c != rowNode; c = c->nextSibling) ++place;
    // At or before the current move, or in the times form, the target is the row's own node. Below
    // it in the branch form, the target is the clicked column's sibling, whose place is the row
    // node's place plus the column offset.
    if (r <= current || !branchForm) {
      m_pTarget = rowNode;
      k = place;
    } else {
      const int column = DovuColumnAt(at.x(), m_nAveCharWidth);
      RecordNode* alt = rowNode;
      for (int i = 1; alt && i < column; ++i) alt = alt->nextSibling;
      m_pTarget = alt;
      k = place + column - 1;
    }
  }
  const RecordNode* targetParent =
      m_pTarget && r > 0 ? FindParentNode(g_Record, m_pTarget) : nullptr;
  const std::u16string targetText =
      r == 0 ? std::u16string(u"開始局面") : FormatShownMove(m_pTarget, targetParent, 0);
  const std::u16string rowText =
      r == 0 ? std::u16string(u"開始局面")
             : FormatShownMove(rowNode, rowNode ? FindParentNode(g_Record, rowNode) : nullptr, 0);

  auto* menu = new QMenu(this);
  // The menu deletes itself when closed, so contextMenuEvent pops it up without keeping it.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (g_AppMode != kModeGame && g_AppMode != kModeGamePiece && length > 0)
    connect(menu->addAction(u"指定手数へ(&J)..."_s), &QAction::triggered, this,
            [] { JumpToMoveNumber(g_pView); });
  if (branchForm)
    connect(menu->addAction(u"消費時間を表示する(&S)"_s), &QAction::triggered, this, [] {
      SetMoveListForm(0);
    });
  else
    connect(menu->addAction(u"分岐を表示する(&H)"_s), &QAction::triggered, this, [] {
      SetMoveListForm(1);
    });
  // Moving a branch to the front is offered only when the target is not already its parent's first
  // child.
  if (branchForm && m_pTarget && k >= 1)
    connect(menu->addAction(Q(FormatU16(u"先頭へ(&T) %s", targetText.c_str()))),
            &QAction::triggered, this, [this] { EditTarget(u"分岐を先頭", PromoteBranch); });
  if (rowNode) {
    connect(menu->addAction(Q(FormatU16(u"コメントの編集(&C)... %s", rowText.c_str()))),
            &QAction::triggered, this, [r] { g_CompanionCommands.editComment(g_pView, r); });
    if (r >= 1)
      connect(menu->addAction(Q(FormatU16(u"消費時間の編集(&T)... %s", rowText.c_str()))),
              &QAction::triggered, this, [r] { g_CompanionCommands.editTime(g_pView, r); });
  }
  if (r > current && m_pTarget) {
    menu->addSeparator();
    connect(menu->addAction(Q(FormatU16(u"削除(&D) %s", targetText.c_str()))),
            &QAction::triggered, this, [this] { EditTarget(u"棋譜の削除", DeleteBranch); });
  }
  menu->addSeparator();
  connect(menu->addAction(u"棋譜フォント(&F)..."_s), &QAction::triggered, this,
          [] { g_CompanionCommands.chooseFont(g_pView); });
  return menu;
}

void CDovuWnd::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = BuildContextMenu(e->pos());
  menu->popup(e->globalPos());
}

void CDovuWnd::EditTarget(const char16_t* undoLabel, int (*edit)(RecordNode*, GameRecord&)) {
  if (!m_pTarget) return;
  // The undo point is saved before the edit. A nonzero result stops here, leaving m_pTarget and
  // the displays as they were.
  SaveUndoPoint(undoLabel);
  if (edit(m_pTarget, g_Record) != 0) return;
  m_pTarget = nullptr;
  ShowRecordChanged();
  UpdateScroll();
  UpdateBranchWindow();
}

// ---- The program's calls ------------------------------------------------------------

void CreateDovuWnd(QWidget* owner) {
  if (g_pMoveListWnd) return;
  g_pMoveListWnd = new CDovuWnd(owner);
  CompanionPlaceRule rule;
  rule.defaultX = 10;
  rule.defaultY = 290;
  rule.keep = 50;
  g_pMoveListWnd->PlaceAt(
      PlaceCompanionWindow(g_rcMoveListWnd, g_nInstanceNumber, CompanionDesktop(), rule));
  // Clearing the pointer on destruction makes the wrappers below do nothing instead of reaching a
  // deleted window.
  QObject::connect(g_pMoveListWnd, &QObject::destroyed, [] { g_pMoveListWnd = nullptr; });
  if (g_bShowMoveListWnd) g_pMoveListWnd->ShowWindow(true);
}

void ShowDovuWnd(bool show) {
  if (g_pMoveListWnd) g_pMoveListWnd->ShowWindow(show);
}

void UpdateDovuWndScroll() {
  if (g_pMoveListWnd) g_pMoveListWnd->UpdateScroll();
}

void ResetDovuWndScroll() {
  if (g_pMoveListWnd) g_pMoveListWnd->ResetScroll();
}

void InvalidateDovuWnd() {
  if (!g_pMoveListWnd) return;
  g_pMoveListWnd->UpdateFont();  // the form decides the widest the window may be
  g_pMoveListWnd->UpdateTitle();
}

void UpdateDovuWndFont() {
  if (!g_pMoveListWnd) return;
  g_pMoveListWnd->UpdateFont();
  // The font sets the row height and so the rows that fit; the scroll position is computed again
  // afterwards.
  g_pMoveListWnd->UpdateScroll();
}

void MoveDovuWndBy(int dx, int dy) {
  if (g_pMoveListWnd) g_pMoveListWnd->MoveBy(dx, dy);
}

void FitDovuWndToDesktop() {
  if (g_pMoveListWnd) g_pMoveListWnd->FitToDesktop();
}
