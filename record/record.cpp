/*
 * Keeps the game record as a tree of nodes in one fixed pool, where node 0 is the root and each
 * node links only to its first child and next sibling. A node counts as free when its from and to
 * are both zero, so freeing means resetting it and allocation scans the pool from freeHint. With
 * no parent links, FindParentNode scans the pool, and line queries go through a LineSummary kept
 * by KeptLine until revision, nodeReuses or the pool pointer change. Edits raise changeCount
 * through NoteRecordChanged, while saves reset it and advance fileState so that saved change
 * states can be told apart.
 */
#include "record/record.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "record/board.h"
#include "record/rules.h"
#include "record/text.h"
#include "record/ui_port.h"

// The one record the program works on; g_RecordPoolOwner sets its appendMode at static start-up
// and frees its pool at exit.
GameRecord g_Record;
// The node count that InitRecordPool() with no arguments asks for.
int g_nNodePoolCapacity = 100000;
// When null, AddMoveToRecord falls back to ComputeDefaultTextFlags.
TextFlagsFunction g_pComputeTextFlags = nullptr;

namespace {

// The record's pool is made once its size is known (the program reads it
// from the settings) and lives to the exit of the program.
struct RecordPoolOwner {
  // With appendMode 1, AddMoveToRecord keeps an existing continuation and adds a different move as
  // a sibling; with 0 it deletes the old continuation first.
  RecordPoolOwner() { g_Record.appendMode = 1; }
  ~RecordPoolOwner() { FreeRecordPool(g_Record); }
} g_RecordPoolOwner;

// This is the only test of freeness, so any stored move must have a nonzero from or to.
bool IsFree(const RecordNode& n) { return n.from == 0 && n.to == 0; }

// revision and nodeReuses move only when the node held something, so clearing nodes that are
// already free leaves a kept LineSummary valid. The comment is deleted before the reset because
// the assignment overwrites its pointer.
void ClearNode(GameRecord& record, RecordNode& n) {
  if (n.from != 0 || n.to != 0 || n.comment || n.firstChild || n.nextSibling) {
    ++record.revision;
    ++record.nodeReuses;
  }
  delete[] n.comment;
  n = RecordNode{};
  int index = int(&n - record.pool);
  // Keeps freeHint at or below the lowest freed index; index 0, the root, is never handed out and
  // so never becomes the hint.
  if (index > 0 && index < record.freeHint) record.freeHint = index;
}

// Frees the node, everything below it and every later sibling with what lies
// below them. Rotates first children up into the sibling chain as it goes, so
// it needs neither recursion nor a stack.
void FreeChain(GameRecord& record, RecordNode* n) {
  // Trace for A with children B and C: A.first becomes C and B.next becomes A, then B is cleared
  // and control returns to A. C is rotated the same way and cleared, and then A is cleared and the
  // walk goes on to A's original next sibling. Callers must detach nextSibling first if the
  // siblings are to survive.
  while (n) {
    if (RecordNode* c = n->firstChild) {
      n->firstChild = c->nextSibling;
      c->nextSibling = n;
      n = c;
    } else {
      RecordNode* next = n->nextSibling;
      ClearNode(record, *n);
      n = next;
    }
  }
}

// Visits the node, its descendants and its later siblings with theirs.
template <class F>
void VisitChain(const RecordNode* n, F&& f) {
  // Preorder walk: the node first, then its descendants, with each later sibling saved on pending
  // until the walk below it is done. The walk stops as soon as f returns false.
  std::vector<const RecordNode*> pending;
  while (n) {
    if (!f(*n)) return;
    if (n->nextSibling) pending.push_back(n->nextSibling);
    n = n->firstChild;
    if (!n && !pending.empty()) {
      n = pending.back();
      pending.pop_back();
    }
  }
}

// The alternative before `child` among the children of `parent` (nullptr
// when child is the first), found within the first 256 children.
bool FindElderSibling(RecordNode* parent, RecordNode* child, RecordNode** elder) {
  // Returns false when child is not among the first kMaxChildrenSearched children, which includes
  // the case where it is not a child at all.
  RecordNode* c = parent->firstChild;
  if (c == child) {
    *elder = nullptr;
    return true;
  }
  // i starts at 1 because the first child was already checked above.
  for (int i = 1; c && i < kMaxChildrenSearched; ++i, c = c->nextSibling) {
    if (c->nextSibling == child) {
      *elder = c;
      return true;
    }
  }
  return false;
}

// Returns the first child whose NodeMoveKey matches, looking no further than kMaxChildrenSearched
// children.
RecordNode* FindChildByKey(RecordNode* parent, uint16_t key) {
  RecordNode* c = parent->firstChild;
  for (int i = 0; c && i < kMaxChildrenSearched; ++i, c = c->nextSibling)
    if (NodeMoveKey(*c) == key) return c;
  return nullptr;
}

// Number of nodes from the root to the node (0 for the root), or -1.
int DepthOf(const GameRecord& record, const RecordNode* node) {
  // Each step up is a FindParentNode pool scan. A node that nothing links to ends the climb at
  // null, which gives -1.
  int depth = 0;
  while (node && node != record.pool) {
    node = FindParentNode(record, node);
    ++depth;
  }
  return node ? depth : -1;
}

bool IsResignOrSuspend(const RecordNode& n) {
  return n.from == kEndFrom && (n.to == kEndResign || n.to == kEndSuspend);
}

// Comments are kept in plain heap arrays so that a failed allocation can be
// told apart and reported.
// a, b and, with lf, a final LF in one new array.
char16_t* NewComment(std::u16string_view a, std::u16string_view b, bool lf = false) {
  // n counts the optional LF, so for a "ab", b "c" and lf, n is 4 and s holds "abc\n" plus the
  // terminator. A failed allocation returns nullptr instead of throwing.
  const size_t n = a.size() + b.size() + (lf ? 1 : 0);
  char16_t* s = new (std::nothrow) char16_t[n + 1];
  if (!s) return nullptr;
  std::copy(a.begin(), a.end(), s);
  std::copy(b.begin(), b.end(), s + a.size());
  if (lf) s[n - 1] = u'\n';
  s[n] = 0;
  return s;
}

}  // namespace

// from is the low byte of the key and to the high byte; to <= 10 is the end-mark test that
// AddMoveToRecord also uses. Bit 1 is always set. Bit 64 is added for a move from the board
// without kPromoteBit when GetPromotionKind is nonzero for the piece on the from square.
uint8_t ComputeDefaultTextFlags(const BoardState& before, uint16_t moveKey) {
  int from = moveKey & 0xFF, to = moveKey >> 8;
  if (to <= 10) return 1;
  uint8_t flags = 1;
  if (!IsHandCell(from) && !(to & kPromoteBit) &&
      GetPromotionKind(to, before.squares[from], from) != 0)
    flags |= 64;
  return flags;
}

// ---- The modified state ----------------------------------------------------

void NoteRecordChanged(GameRecord& record) {
  // Never back round to 0, which would say "as the file".
  if (record.changeCount < INT32_MAX) ++record.changeCount;
}

// before is a copy of the header taken before the edit, and only a real difference counts as a
// change.
void NoteHeaderEdit(GameRecord& record, const RecordHeader& before) {
  if (!(record.header == before)) NoteRecordChanged(record);
}

// Advancing fileState lets RestoreRecordChangeState see that a saved state predates this save or
// load.
void MarkRecordUnchanged(GameRecord& record) {
  record.changeCount = 0;
  ++record.fileState;
}

// The start is always copied, but a change is noted only when the board, side to move or handicap
// differ.
void SetRecordStart(GameRecord& record, BoardState& start, const BoardState& position) {
  if (CompareBoardStates(start, position) != 0 || start.sideToMove != position.sideToMove ||
      start.handicap != position.handicap)
    NoteRecordChanged(record);
  CopyBoardState(start, position);
}

// Both values go back verbatim, including fileState.
void PutBackRecordChangeState(GameRecord& record, RecordChangeState state) {
  record.changeCount = state.count;
  record.fileState = state.fileState;
}

// If a save happened since the state was taken, the restored record no longer matches the file.
// For example, state {count 0, fileState 3} restored after fileState became 4 gives changeCount 1.
void RestoreRecordChangeState(GameRecord& record, RecordChangeState state) {
  if (state.fileState == record.fileState) record.changeCount = state.count;
  else record.changeCount = state.count > 0 ? state.count : 1;
}

// ---- Pool ----------------------------------------------------------------

int InitRecordPool() { return InitRecordPool(g_Record, g_nNodePoolCapacity); }

// Returns 0 when a pool exists; otherwise it shows the out-of-memory message and returns
// kNoRecordPool.
int RequireRecordPool() {
  if (g_Record.pool) return 0;
  ShowMessage(u"メモリ不足です。", kMbOk | kMbIconError);
  return kNoRecordPool;
}

// Any old pool and its comments go first. A capacity of zero or less leaves pool null and fails
// with -1, just like a failed allocation.
int InitRecordPool(GameRecord& record, int capacity) {
  FreeRecordPool(record);
  // The trailing () value-initializes every node, so all nodes start free.
  if (capacity > 0) record.pool = new (std::nothrow) RecordNode[size_t(capacity)]();
  if (!record.pool) {
    ShowMessage(u"メモリ不足です。", kMbOk | kMbIconError);
    return -1;
  }
  record.poolCapacity = capacity;
  // Allocation starts at 1 because node 0 is the root.
  record.freeHint = 1;
  ++record.revision;
  ++record.nodeReuses;
  ClearRecordHeader(record);
  RecordHeader& h = record.header;
  h.firstPlayer.clear();
  h.secondPlayer.clear();
  h.firstShortName.clear();
  h.secondShortName.clear();
  record.moveNumber = 0;
  record.current = record.pool;
  // A fresh record counts as unchanged, and fileState moves on.
  MarkRecordUnchanged(record);
  record.bookmarkCount = 0;
  return 0;
}

// Every node's comment is deleted before the array itself. The revision and nodeReuses bumps keep
// a kept LineSummary from being trusted again.
void FreeRecordPool(GameRecord& record) {
  if (record.pool) {
    for (int i = 0; i < record.poolCapacity; ++i) delete[] record.pool[i].comment;
    delete[] record.pool;
  }
  record.pool = nullptr;
  record.poolCapacity = 0;
  ++record.revision;
  ++record.nodeReuses;
  record.line = LinePositions{};
  record.current = nullptr;
  record.moveNumber = 0;
  record.bookmarkCount = 0;
}

// Keeps the pool but clears every node, the root included. The record is marked changed only if
// moves, a root comment or bookmarks were there.
void ResetRecordTree(GameRecord& record) {
  const RecordNode* root = record.pool;
  if (root && (root->firstChild || root->comment || record.bookmarkCount > 0))
    NoteRecordChanged(record);
  for (int i = 0; i < record.poolCapacity; ++i) ClearNode(record, record.pool[i]);
  record.freeHint = 1;
  record.bookmarkCount = 0;
  record.moveNumber = 0;
  record.current = record.pool;
}

// The first free node in pool order. The scan starts at the hint (every node
// before it is in use) and goes round to the start, so a node freed behind
// the hint's back is still found.
RecordNode* FindFreeNode(GameRecord& record) {
  // The clamp keeps the start within 1..capacity, so capacity 0 gives a start of 1, neither loop
  // runs and nullptr is returned. A hint parked at capacity skips the first loop and goes straight
  // to the wrap-around scan.
  int start = std::clamp(record.freeHint, 1, std::max(record.poolCapacity, 1));
  for (int i = start; i < record.poolCapacity; ++i) {
    if (IsFree(record.pool[i])) {
      record.freeHint = i;
      return &record.pool[i];
    }
  }
  for (int i = 1; i < start && i < record.poolCapacity; ++i) {
    if (IsFree(record.pool[i])) {
      record.freeHint = i;
      return &record.pool[i];
    }
  }
  // When the pool is full, the hint parks at capacity until ClearNode lowers it.
  record.freeHint = record.poolCapacity;
  return nullptr;
}

// Returns -1 for null, for no pool, or for a pointer outside the pool.
int NodeIndex(const GameRecord& record, const RecordNode* node) {
  if (!node || !record.pool || node < record.pool || node >= record.pool + record.poolCapacity)
    return -1;
  return int(node - record.pool);
}

int CountFreeNodes(const GameRecord& record) {
  int n = 0;
  // Starts at 1 because the root's zero from and to would make it look free.
  for (int i = 1; i < record.poolCapacity; ++i) n += IsFree(record.pool[i]);
  return n;
}

// ---- Queries ---------------------------------------------------------------

uint32_t GetCurrentMove(const GameRecord& record) {
  // Returns 0 at the root or when there is no current node.
  if (!record.current || record.current == record.pool) return 0;
  return NodeMoveCode(*record.current);
}

// Follows first children from the root to the main line's last node; returns 0 when the record has
// no moves.
uint32_t GetLastMainLineMove(const GameRecord& record) {
  const RecordNode* n = record.pool;
  if (!n) return 0;
  while (n->firstChild) n = n->firstChild;
  return n == record.pool ? 0 : NodeMoveCode(*n);
}

uint32_t GetNextMove(const GameRecord& record) {
  const RecordNode* cur = record.current;
  // After moves have been played, a missing current, the root, or a resign or suspend node returns
  // 0x0100 instead of the first child's code.
  if (record.moveNumber > 0 && (!cur || cur == record.pool || IsResignOrSuspend(*cur)))
    return 0x0100;
  if (!cur || !cur->firstChild) return 0;
  return NodeMoveCode(*cur->firstChild);
}

int HasNextMove(const GameRecord& record) {
  const RecordNode* cur = record.current;
  // Returns 1 only when the first child is a board move and the exceptions of GetNextMove do not
  // apply.
  if (!cur || !cur->firstChild || !IsBoardMoveNode(*cur->firstChild)) return 0;
  if (record.moveNumber > 0 && (cur == record.pool || IsResignOrSuspend(*cur))) return 0;
  return 1;
}

// With no parent links, the search steps through elder siblings until it reaches the node that
// links by firstChild. It returns null for the root, for a pointer outside the pool, or for a node
// that nothing links to, and each step can scan the whole pool.
RecordNode* FindParentNode(const GameRecord& record, const RecordNode* node) {
  int index = NodeIndex(record, node);
  if (index <= 0) return nullptr;
  RecordNode* pool = record.pool;
  const int size = record.poolCapacity;
  for (;;) {
    // Nodes are added in order, so a first child usually follows its parent.
    if (index > 0 && pool[index - 1].firstChild == node) return &pool[index - 1];
    // Exactly one node links to this one, as its parent or as its elder
    // sibling; it was most likely added shortly before, so look back first.
    int elder = -1;
    for (int k = 1; k < size; ++k) {
      // Wraps round the pool: with index 3, size 10 and k 5, i is 8.
      int i = index - k < 0 ? index - k + size : index - k;
      if (pool[i].firstChild == node) return &pool[i];
      if (pool[i].nextSibling == node) {
        elder = i;
        break;
      }
    }
    if (elder < 0) return nullptr;
    node = &pool[elder];
    index = elder;
  }
}

// Moving forward follows first children from current, so past current it takes the main
// continuation. For example, current at move 5 and n 7 means two firstChild steps. Moving back
// climbs through parents, and null comes back if the path runs out.
RecordNode* GetNodeAtMove(int n, const GameRecord& record) {
  if (n < 0 || !record.pool) return nullptr;
  if (n == 0) return record.pool;
  RecordNode* node = record.current;
  int at = record.moveNumber;
  while (node && at < n) {
    node = node->firstChild;
    ++at;
  }
  while (node && at > n) {
    node = FindParentNode(record, node);
    --at;
  }
  return node;
}

namespace {

// The kept line when the current node is on it at its move number and the
// line runs on from there along first children, else built anew (one walk
// back to the root and one to the line's end).
const LineSummary* KeptLine(const GameRecord& record) {
  LineSummary& line = record.lineSummary;
  const size_t at = size_t(record.moveNumber);
  // Past lastBranchAt every kept node is its predecessor's first child, which is what a rebuild
  // would store. A current behind that point would continue along other nodes, so that case is
  // rebuilt.
  if (line.pool == record.pool && line.revision == record.revision && line.nodeReuses == record.nodeReuses &&
      record.moveNumber >= 0 && at < line.nodes.size() && line.nodes[at] == record.current &&
      at >= line.lastBranchAt)
    return &line;
  std::vector<const RecordNode*> nodes;
  for (const RecordNode* n = record.current; n && n != record.pool; n = FindParentNode(record, n)) {
    nodes.push_back(n);
    if (nodes.size() > size_t(record.poolCapacity)) return nullptr;  // a damaged tree
  }
  // The ancestor count must equal moveNumber; a mismatch gives nullptr rather than a wrong line.
  if (nodes.size() != at) return nullptr;  // the move number is not the node's
  nodes.push_back(record.pool);
  std::reverse(nodes.begin(), nodes.end());
  for (const RecordNode* n = record.current->firstChild; n; n = n->firstChild) {
    nodes.push_back(n);
    if (nodes.size() > size_t(record.poolCapacity) + 1) return nullptr;
  }
  line = LineSummary{};
  line.pool = record.pool;
  line.revision = record.revision;
  line.nodeReuses = record.nodeReuses;
  line.nodes = std::move(nodes);
  const size_t size = line.nodes.size();
  line.boardBefore.assign(size, 0);
  line.nonBoardFrom.assign(size + 1, int(size));
  // boardBefore[i] counts the board moves among nodes 1..i. For root, m1, m2, end it reads 0, 1,
  // 2, 2.
  for (size_t i = 1; i < size; ++i) line.boardBefore[i] = line.boardBefore[i - 1] + IsBoardMoveNode(*line.nodes[i]);
  // nonBoardFrom[i] is the first index at or after i that holds a non-board node, or size when
  // there is none; for the line above it is 3, 3, 3, 4 from index 1.
  for (size_t i = size; i-- > 1;)
    line.nonBoardFrom[i] = IsBoardMoveNode(*line.nodes[i]) ? line.nonBoardFrom[i + 1] : int(i);
  line.totals.assign(size, 0);
  // Sides alternate, so totals[i] adds nodes[i]'s seconds to totals[i-2], giving one side's
  // running time.
  for (size_t i = 1; i < size; ++i) line.totals[i] = line.nodes[i]->seconds + (i >= 2 ? line.totals[i - 2] : 0);
  line.offMainFrom = size;
  // offMainFrom is the first index where the line leaves first children (size on the main line);
  // lastBranchAt is the last such index (0 if none).
  for (size_t i = 1; i < size; ++i)
    if (line.nodes[i - 1]->firstChild != line.nodes[i]) {
      if (line.offMainFrom == size) line.offMainFrom = i;
      line.lastBranchAt = i;
    }
  return &line;
}

}  // namespace

const LineSummary* GetLineSummary(const GameRecord& record) {
  // Returns null with no pool or current, or when KeptLine finds the tree inconsistent.
  return record.pool && record.current ? KeptLine(record) : nullptr;
}

std::vector<const RecordNode*> GetLineNodes(const GameRecord& record) {
  const LineSummary* line = GetLineSummary(record);
  if (!line || line->nodes.empty()) return {};
  // The copy leaves out the root.
  return std::vector<const RecordNode*>(line->nodes.begin() + 1, line->nodes.end());
}

int GetLineLength(const GameRecord& record) {
  if (!record.current) return 0;
  if (const LineSummary* line = KeptLine(record)) return int(line->nodes.size()) - 1;
  // This fallback runs only when KeptLine fails; a negative depth counts as 0.
  int length = std::max(DepthOf(record, record.current), 0);
  for (const RecordNode* n = record.current->firstChild; n; n = n->firstChild) ++length;
  return length;
}

int GetLineMoveCount(const GameRecord& record) {
  const RecordNode* start = record.current;
  if (!start) return 0;
  // On an end mark the count goes on from its parent's own continuation,
  // which need not be this line: that case walks.
  const bool atEnd = start != record.pool && IsEndNode(*start);
  if (const LineSummary* line = atEnd ? nullptr : KeptLine(record)) {
    // The board moves up to the current node and those that follow it unbroken.
    const size_t s = size_t(record.moveNumber);
    // For root, m1, m2, end at moveNumber 1, this gives boardBefore[1] = 1 plus nonBoardFrom[2] -
    // 2 = 1, which is 2.
    return line->boardBefore[s] + (line->nonBoardFrom[s + 1] - int(s + 1));
  }
  // The fallback counts board moves among the ancestors, then first children while they stay board
  // moves.
  if (start != record.pool && IsEndNode(*start)) start = FindParentNode(record, start);
  int count = 0;
  for (const RecordNode* n = start; n && n != record.pool; n = FindParentNode(record, n))
    count += IsBoardMoveNode(*n);
  for (const RecordNode* n = start ? start->firstChild : nullptr; n && IsBoardMoveNode(*n);
       n = n->firstChild)
    ++count;
  return count;
}

int HasVariations(const GameRecord& record) {
  if (!record.pool) return 0;
  // Any variation's topmost node is a later sibling of some main-line node, so checking the main
  // line is enough.
  for (const RecordNode* n = record.pool->firstChild; n; n = n->firstChild)
    if (n->nextSibling) return 1;
  return 0;
}

int IsInVariation(const RecordNode* node, const GameRecord& record) {
  // Any node not reached from the root along first children returns 1, including a node outside
  // the tree; the root returns 0.
  if (!node || !record.pool) return 0;
  for (const RecordNode* n = record.pool; n; n = n->firstChild)
    if (n == node) return 0;
  return 1;
}

int GetBranchIndex(const RecordNode* node, const GameRecord& record) {
  const RecordNode* parent = FindParentNode(record, node);
  if (!parent) return 0;
  // The position is 1-based among the siblings; 0 means the root or a node with no parent found.
  int i = 1;
  for (const RecordNode* c = parent->firstChild; c; c = c->nextSibling, ++i)
    if (c == node) return i;
  return 0;
}

int SubtreeHasComment(const RecordNode* node) {
  bool found = false;
  // VisitChain also covers the node's later siblings and their subtrees, and the walk stops at the
  // first comment.
  VisitChain(node, [&](const RecordNode& n) { return !(found = n.comment != nullptr); });
  return found;
}

// Only current changes; moveNumber and the board are left for the caller.
int SelectChildByMove(GameRecord& record, uint16_t key) {
  if (!record.current) return -1;
  for (RecordNode* c = record.current->firstChild; c; c = c->nextSibling) {
    if (NodeMoveKey(*c) == key) {
      record.current = c;
      return 0;
    }
  }
  return -1;
}

void StepBackTo(int n, GameRecord& record, BoardState* board) {
  // With no board given, the moves are undone on g_Board.
  BoardState& b = board ? *board : g_Board;
  if (n < 0) n = 0;
  while (record.moveNumber > n && record.current && record.current != record.pool) {
    UnmakeMoveOnBoard(b, NodeMoveCode(*record.current));
    record.current = FindParentNode(record, record.current);
    --record.moveNumber;
    b.sideToMove = kSente - b.sideToMove;
    if (!record.current) {  // a node outside the tree: the root is all that is left
      record.current = record.pool;
      record.moveNumber = 0;
    }
  }
}

// ---- Edits -----------------------------------------------------------------

int AddMoveToRecord(GameRecord& record, const BoardState& start, const BoardState& position,
                    int kind, uint32_t move, int seconds) {
  // Returns -1 without current or pool and -2 when the pool is full. A skipped suspend returns 0
  // without touching the record.
  RecordNode* cur = record.current;
  if (!cur || !record.pool) return -1;
  // from is the low byte and to the next byte.
  int from = move & 0xFF, to = move >> 8 & 0xFF;
  const bool isEnd = to <= 10;
  if (isEnd) from = kEndFrom;  // a 投了 may come with from 0
  const bool isSuspend = isEnd && to == kEndSuspend;
  // A suspend before any move is not recorded.
  if (isSuspend && record.moveNumber == 0) return 0;
  if (isEnd && to == kEndRepetition) seconds = 0;
  int piece = 0, captured = 0;
  if (!isEnd) {
    if (IsHandCell(from)) {
      // A drop's from is rewritten to 0x80 with only bits 0x10 and 0-2 kept. Its piece comes from
      // PieceCodeAt and captured stays 0.
      from = 0x80 | (from & 0x10) | (from & 7);
      piece = PieceCodeAt(from, position);
    } else {
      piece = position.squares[from];
      // to is masked with 0x7F to index the target square.
      captured = position.squares[to & 0x7F];
    }
  }

  // The cases are checked in order. With no child, a new first child is made. A suspend mark as
  // first child is overwritten. An end mark as first child is replaced by an incoming end, except
  // that an incoming suspend is dropped. In appendMode 0 the whole continuation is replaced. A
  // matching first child is reused. A suspend is otherwise dropped. Failing all that, a matching
  // sibling is reused or a new last sibling is added.
  RecordNode* node = nullptr;
  RecordNode* child = cur->firstChild;
  if (!child) {
    if (!(node = FindFreeNode(record))) return -2;
    cur->firstChild = node;
  } else if (IsEndNode(*child) && child->to == kEndSuspend) {
    node = child;
  } else if (IsEndNode(*child) && isEnd) {
    if (isSuspend) return 0;
    node = child;
  } else if (record.appendMode == 0) {
    cur->firstChild = nullptr;
    DeleteSubtree(child, record);
    if (!(node = FindFreeNode(record))) return -2;
    cur->firstChild = node;
  } else if (child->from == from && child->to == to) {
    node = child;
  } else if (isSuspend) {
    return 0;
  } else {
    RecordNode* last = child;
    for (RecordNode* c = child->nextSibling; c && !node; c = c->nextSibling) {
      if (c->from == from && c->to == to) node = c;
      last = c;
    }
    if (!node) {
      while (last->nextSibling) last = last->nextSibling;
      if (!(node = FindFreeNode(record))) return -2;
      last->nextSibling = node;
    }
  }

  if (node->from != 0 || node->to != 0) {
    // A node kept in its place (a 中断 or an end mark replaced) that now
    // holds another move.
    if (node->from != from || node->to != to) ++record.nodeReuses;
  }
  // revision always moves here, because the node's contents change.
  ++record.revision;
  node->from = uint8_t(from);
  node->to = uint8_t(to);
  if (isEnd) {
    bool even = record.moveNumber % 2 == 0;
    bool senteStarts = start.sideToMove == kSente;
    // An end node's piece field holds a side. With sente starting, move number 4 gives kSente and
    // move number 3 gives kGote.
    node->piece = uint8_t(even == senteStarts ? kSente : kGote);
    node->captured = 0;
    // Only a resign becomes current; other end marks leave current on the last move.
    if (to == kEndResign) record.current = node;
  } else {
    node->piece = uint8_t(piece);
    node->captured = uint8_t(captured);
    record.current = node;
  }
  // Kind 5 keeps the node's existing textFlags, and kinds 1 and 4 below keep its seconds.
  if (kind != 5) {
    uint16_t key = uint16_t(from | to << 8);
    node->textFlags = g_pComputeTextFlags ? g_pComputeTextFlags(position, key)
                                          : ComputeDefaultTextFlags(position, key);
  }
  // Seconds are 16 bits: a longer think is kept as the longest that fits.
  if (kind != 1 && kind != 4) node->seconds = uint16_t(std::clamp(seconds, 0, 65535));
  NoteRecordChanged(record);
  return 0;
}

// Frees node, its descendants and its later siblings, so a caller must detach nextSibling first to
// remove one branch only. Bookmarks to freed nodes are dropped.
void DeleteSubtree(RecordNode* node, GameRecord& record) {
  if (!node) return;
  FreeChain(record, node);
  RemoveBookmarksOfFreedNodes(record);
  NoteRecordChanged(record);
}

// Fails with -1 for the root, for a node with no parent found, or for one beyond
// kMaxChildrenSearched.
int DeleteBranch(RecordNode* node, GameRecord& record) {
  if (!node) return -1;
  RecordNode* parent = FindParentNode(record, node);
  if (!parent) return -1;
  RecordNode* elder = nullptr;
  if (!FindElderSibling(parent, node, &elder)) return -1;
  if (elder) elder->nextSibling = node->nextSibling;
  else parent->firstChild = node->nextSibling;
  node->nextSibling = nullptr;
  DeleteSubtree(node, record);
  return 0;
}

// Removes only the matching child and its subtree; its later siblings are relinked first.
int DeleteChildByMove(RecordNode* node, uint16_t key, GameRecord& record) {
  if (!node) return -1;
  RecordNode* child = FindChildByKey(node, key);
  if (!child) return -1;
  RecordNode* elder = nullptr;
  FindElderSibling(node, child, &elder);
  if (elder) elder->nextSibling = child->nextSibling;
  else node->firstChild = child->nextSibling;
  child->nextSibling = nullptr;
  DeleteSubtree(child, record);
  return 0;
}

// The same removal, with DeleteBranch finding the parent by a pool scan.
int DeleteVariationByMove(RecordNode* node, GameRecord& record, uint16_t key) {
  if (!node) return -1;
  RecordNode* child = FindChildByKey(node, key);
  if (!child) return -1;
  return DeleteBranch(child, record);
}

RecordNode* TruncateRecordAfter(GameRecord& record, int n) {
  RecordNode* node = GetNodeAtMove(n, record);
  if (!node) return nullptr;
  // Comments along the first-child chain are freed one by one before the subtree goes, each one
  // marking a change.
  for (RecordNode* c = node->firstChild; c; c = c->firstChild) FreeNodeComment(record, c);
  RecordNode* children = node->firstChild;
  node->firstChild = nullptr;
  // current may lie in what goes: it moves back onto the node kept.
  if (n == 0 || record.moveNumber > n) {
    record.current = node;
    record.moveNumber = n;
  }
  DeleteSubtree(children, record);
  return node;
}

// The node becomes its parent's first child and so the main continuation; an already-first node
// returns 0 unchanged.
int PromoteBranch(RecordNode* node, GameRecord& record) {
  RecordNode* parent = FindParentNode(record, node);
  if (!parent) return -1;
  RecordNode* elder = nullptr;
  if (!FindElderSibling(parent, node, &elder)) return -1;
  if (!elder) return 0;
  elder->nextSibling = node->nextSibling;
  node->nextSibling = parent->firstChild;
  parent->firstChild = node;
  ++record.revision;
  NoteRecordChanged(record);
  return 0;
}

// Returns -4 with no node, -3 when too long and -1 when allocation fails. For old "ab\n" and text
// "cd" the result is "ab\ncd\n", six characters checked against kMaxCommentLength, and empty text
// adds a lone LF.
int AppendComment(GameRecord& record, int n, std::u16string_view text) {
  RecordNode* node = GetNodeAtMove(n, record);
  if (!node) return -4;
  bool addLf = text.empty() || text.back() != u'\n';
  std::u16string_view old = node->comment ? std::u16string_view(node->comment) : u"";
  if (old.size() + text.size() + addLf > size_t(kMaxCommentLength)) return -3;
  char16_t* joined = NewComment(old, text, addLf);
  if (!joined) return -1;
  delete[] node->comment;
  node->comment = joined;
  NoteRecordChanged(record);
  ++record.revision;
  return 0;
}

void FreeNodeComment(GameRecord& record, RecordNode* node) {
  if (!node || !node->comment) return;
  delete[] node->comment;
  node->comment = nullptr;
  NoteRecordChanged(record);
  ++record.revision;
}

void ClearCommentsFrom(GameRecord& record, int n) {
  // Clears comments from the node at n, inclusive, along first children.
  for (RecordNode* c = GetNodeAtMove(n, record); c; c = c->firstChild)
    FreeNodeComment(record, c);
}

void ClearCommentsToRoot(int n, GameRecord& record) {
  // Clears comments from the node at n, inclusive, up to the root.
  for (RecordNode* c = GetNodeAtMove(n, record); c; c = FindParentNode(record, c))
    FreeNodeComment(record, c);
}

void ClearAllComments(GameRecord& record) {
  for (int i = 0; i < record.poolCapacity; ++i) FreeNodeComment(record, &record.pool[i]);
}

// ---- Times -----------------------------------------------------------------

int64_t GetCumulativeTime(const RecordNode* node, const GameRecord& record) {
  // Adds every other node (node, grandparent and so on), which are one side's moves. For m1..m5
  // with 10, 20, 30, 40 and 50 seconds, m5 gives 50+30+10 = 90.
  int64_t sum = 0;
  while (node && node != record.pool) {
    sum += node->seconds;
    const RecordNode* parent = FindParentNode(record, node);
    if (!parent || parent == record.pool) break;
    node = FindParentNode(record, parent);
  }
  return sum;
}

int64_t GetCumulativeTimeAtMove(int n, const GameRecord& record) {
  // Move 0 or less has no time.
  if (n <= 0) return 0;
  const RecordNode* node = GetNodeAtMove(n, record);
  int64_t total = 0;
  // Along the shown line the totals are kept: no walk back to the root.
  if (KeptCumulativeTime(record, n, node, total)) return total;
  return GetCumulativeTime(node, record);
}

void SetNodeSeconds(GameRecord& record, RecordNode& node, int seconds) {
  // The value is clamped to 16 bits, and an unchanged value marks no change.
  const uint16_t held = uint16_t(std::clamp(seconds, 0, 65535));
  if (node.seconds == held) return;
  node.seconds = held;
  ++record.revision;
  NoteRecordChanged(record);
}

std::u16string FormatMoveTimes(int seconds, int64_t cumulative) {
  if (seconds < 0) seconds = 0;
  if (cumulative < 0) cumulative = 0;
  // For seconds 75 and cumulative 3725 this gives "01:15 / 01:02:05"; hours wrap at 100.
  return FormatU16(u"%02d:%02d / %02d:%02d:%02d", seconds / 60, seconds % 60,
                   int(cumulative / 3600 % 100), int(cumulative / 60 % 60), int(cumulative % 60));
}

std::u16string FormatMoveTimes(int n, const GameRecord& record) {
  const RecordNode* node = n > 0 ? GetNodeAtMove(n, record) : nullptr;
  if (node == nullptr) return FormatMoveTimes(0, 0);
  int64_t total = 0;
  // A kept total is used when KeptCumulativeTime supplies one; otherwise the parent walk.
  if (!KeptCumulativeTime(record, n, node, total)) total = GetCumulativeTime(node, record);
  return FormatMoveTimes(node->seconds, total);
}

int64_t SumSubtreeSeconds(const RecordNode* node, int64_t sum) {
  // Adds the seconds of node, its descendants and its later siblings to the sum passed in.
  VisitChain(node, [&](const RecordNode& n) {
    sum += n.seconds;
    return true;
  });
  return sum;
}

int FormatConsumedTimeHeader(GameRecord& record) {
  // Uses g_StartBoard as the start position.
  return FormatConsumedTimeHeader(record, g_StartBoard);
}

std::u16string FormatMainLineTimes(const GameRecord& record, const BoardState& start) {
  if (!record.pool) return {};
  int64_t total[2] = {0, 0};  // [0] first player, [1] second player
  // Sides alternate along the main line, starting with the side to move at start.
  int side = start.sideToMove == kSente ? 0 : 1;
  for (const RecordNode* n = record.pool->firstChild; n; n = n->firstChild, side ^= 1)
    total[side] += n->seconds;
  if (total[0] == 0 && total[1] == 0) return {};
  long long h[2], m[2], s[2];
  for (int i = 0; i < 2; ++i) {
    h[i] = total[i] / 3600;
    m[i] = total[i] % 3600 / 60;
    s[i] = total[i] % 60;
  }
  // Seconds are left out when both totals are whole minutes, and hours when both are under one;
  // totals of 3600 and 125 take the full hours, minutes and seconds form.
  if (s[0] == 0 && s[1] == 0)
    return FormatU16(u"▲%lld時間%02lld分△%lld時間%02lld分", h[0], m[0], h[1], m[1]);
  if (h[0] || h[1])
    return FormatU16(u"▲%lld時間%02lld分%02lld秒△%lld時間%02lld分%02lld秒", h[0], m[0], s[0],
                     h[1], m[1], s[1]);
  return FormatU16(u"▲%lld分%02lld秒△%lld分%02lld秒", m[0], s[0], m[1], s[1]);
}

int FormatConsumedTimeHeader(GameRecord& record, const BoardState& start) {
  const std::u16string text = FormatMainLineTimes(record, start);
  // With no time recorded, the header is left as it is and 0 is returned.
  if (text.empty()) return 0;
  SetHeaderText(record.header.timeUsed, text);
  return 1;
}
