/*
 * Keeps the header item table, stores header text cut to capacity, reads minutes from the 持ち時間
 * text and maintains the bookmark list of a GameRecord. The bookmarks live in the fixed array
 * record.bookmarks, with bookmarkCount entries in use; every slot past the count is reset to an
 * empty SioriEntry. A node counts as free when it is not the root and its from and to are both
 * zero, and SetBookmark and RemoveBookmarksOfFreedNodes use this same test. Setting a bookmark,
 * deleting one and clearing them all call NoteRecordChanged, but dropping the bookmarks of freed
 * nodes does not. A backup copy stores changeCount with the list, so putting the backup back also
 * restores that count.
 */
#include "record/header.h"

#include <algorithm>
#include <climits>

#include "record/record.h"
#include "settings/env.h"

// Listed in field order; ClearRecordHeader reaches each field through these member pointers.
const HeaderItemInfo g_HeaderItems[20] = {
    {u"棋戦", &RecordHeader::event},
    {u"表題", &RecordHeader::title},
    {u"戦型", &RecordHeader::opening},
    {u"開始日時", &RecordHeader::startTime},
    {u"終了日時", &RecordHeader::endTime},
    {u"持ち時間", &RecordHeader::timeLimit},
    {u"消費時間", &RecordHeader::timeUsed},
    {u"場所", &RecordHeader::place},
    {u"掲載", &RecordHeader::publishedIn},
    {u"作品番号", &RecordHeader::problemNumber},
    {u"作品名", &RecordHeader::problemName},
    {u"作者", &RecordHeader::author},
    {u"発表誌", &RecordHeader::magazine},
    {u"発表年月", &RecordHeader::publishedDate},
    {u"出典", &RecordHeader::source},
    {u"完全性", &RecordHeader::completeness},
    {u"分類", &RecordHeader::category},
    {u"受賞", &RecordHeader::award},
    {u"手数", &RecordHeader::moveCount},
    {u"備考", &RecordHeader::notes},
};

namespace {

// Cuts to the capacity without leaving half of a surrogate pair at the end,
// which would be written to a file as a replacement character.
void CutKeepingPairs(std::u16string& text, size_t capacity) {
  size_t before = text.size();
  CutToCapacity(text, capacity);
  // Only a text that was actually cut loses a trailing high surrogate, so a string of exactly the
  // capacity keeps its whole pair.
  if (text.size() < before && !text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF)
    text.pop_back();
}

}  // namespace

void SetHeaderText(std::u16string& field, std::u16string_view text, size_t capacity) {
  field.assign(text);
  CutKeepingPairs(field, capacity);
}

const std::u16string* ProblemItemOfCode(const RecordHeader& h, char16_t code) {
  switch (code) {
    case u'1': return &h.problemNumber;
    case u'2': return &h.problemName;
    case u'3': return &h.author;
    case u'4': return &h.magazine;
    case u'5': return &h.publishedDate;
    case u'6': return &h.source;
    case u'7': return &h.moveCount;
    case u'8': return &h.completeness;
    case u'9': return &h.category;
    case u'0': return &h.notes;
    case u'a': return &h.award;
    default: return nullptr;
  }
}

void ClearRecordHeader(GameRecord& record) {
  // Player names and short names are not in the table, so they survive.
  for (const HeaderItemInfo& item : g_HeaderItems) (record.header.*item.field).clear();
  for (std::u16string& s : record.header.userItems) s.clear();
}

namespace {

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsWideDigit(char16_t c) { return c >= u'０' && c <= u'９'; }

// A number of ASCII or full-width digits after optional blanks; false when
// there is none. Stays far below overflow however many digits follow.
bool ReadNumber(std::u16string_view text, size_t& pos, int& value) {
  size_t i = pos;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  size_t first = i;
  long long v = 0;
  for (; i < text.size() && (IsAsciiDigit(text[i]) || IsWideDigit(text[i])); ++i) {
    int d = IsAsciiDigit(text[i]) ? text[i] - u'0' : text[i] - u'０';
    // Digits past the limit are still read but no longer added, so the value stays below about
    // INT_MAX / 10.
    if (v < INT_MAX / 100) v = v * 10 + d;
  }
  if (i == first) return false;
  value = int(v);
  // pos moves past every digit, including the ones that were not added.
  pos = i;
  return true;
}

bool StartsWithAt(std::u16string_view text, size_t pos, std::u16string_view word) {
  return text.substr(pos, word.size()) == word;
}

}  // namespace

int ParseTimeLimitText(const GameRecord& record) {
  std::u16string_view text = record.header.timeLimit;
  if (text.empty()) return -1;
  // A leading 各 is one unit and is skipped.
  size_t pos = StartsWithAt(text, 0, u"各") ? 1 : 0;
  int first = 0;
  // Without 時間 the first number is the minutes: "各10分" gives 10, and a text with no digits gives
  // -1.
  if (text.find(u"時間", pos) == std::u16string_view::npos)
    return ReadNumber(text, pos, first) ? first : -1;
  if (!ReadNumber(text, pos, first)) return -1;
  int minutes = 0;
  // "1時間30分" reads 1, skips 時間, reads 30 and gives 90; "１０時間" has no minutes and gives 600.
  if (StartsWithAt(text, pos, u"時間")) {
    pos += 2;
    if (!ReadNumber(text, pos, minutes)) minutes = 0;
  }
  // Done in long long and capped at INT_MAX.
  return int(std::min<long long>(first * 60LL + minutes, INT_MAX));
}

void CopyBookmarksToBackup(GameRecord& record) {
  for (int i = 0; i < record.bookmarkCount; ++i) record.savedBookmarks[i] = record.bookmarks[i];
  record.savedBookmarkCount = record.bookmarkCount;
  record.savedBookmarkChangeCount = record.changeCount;
}

void CopyBookmarksFromBackup(GameRecord& record) {
  for (int i = 0; i < record.savedBookmarkCount; ++i) record.bookmarks[i] = record.savedBookmarks[i];
  record.bookmarkCount = record.savedBookmarkCount;
  // The list is as it was, and so is the record.
  record.changeCount = record.savedBookmarkChangeCount;
}

void DeleteAllBookmarks(GameRecord& record) {
  // An empty list returns without marking the record changed.
  if (record.bookmarkCount == 0) return;
  for (int i = 0; i < record.bookmarkCount; ++i) record.bookmarks[i] = SioriEntry{};
  record.bookmarkCount = 0;
  NoteRecordChanged(record);
}

namespace {

int FindEntryByName(const GameRecord& record, std::u16string_view name) {
  for (int i = 0; i < record.bookmarkCount; ++i)
    if (record.bookmarks[i].name == name) return i;
  return -1;
}

int FindEntryByNode(const GameRecord& record, int node) {
  for (int i = 0; i < record.bookmarkCount; ++i)
    if (record.bookmarks[i].node == node) return i;
  return -1;
}

void RemoveEntry(GameRecord& record, int index) {
  // Later entries move down one place, keeping their order, and the freed last slot is reset.
  for (int i = index; i + 1 < record.bookmarkCount; ++i)
    record.bookmarks[i] = std::move(record.bookmarks[i + 1]);
  --record.bookmarkCount;
  record.bookmarks[record.bookmarkCount] = SioriEntry{};
}

}  // namespace

int FindBookmarkByName(std::u16string_view name, const GameRecord& record) {
  int i = FindEntryByName(record, name);
  return i < 0 ? -1 : record.bookmarks[i].node;
}

const char16_t* GetBookmarkName(int node, const GameRecord& record) {
  int i = FindEntryByNode(record, node);
  return i < 0 ? nullptr : record.bookmarks[i].name.c_str();
}

const char16_t* GetBookmarkAtMove(GameRecord& record, int moveNumber) {
  int node = NodeIndex(record, GetNodeAtMove(moveNumber, record));
  // A negative node index, when no node is found for the move number, gives nullptr.
  return node < 0 ? nullptr : GetBookmarkName(node, record);
}

int SetBookmark(GameRecord& record, int node, std::u16string_view name) {
  // -4 for an index outside the pool.
  if (node < 0 || node >= record.poolCapacity) return -4;
  const RecordNode& n = record.pool[node];
  if (node != 0 && n.from == 0 && n.to == 0) return -4;  // a free node
  std::u16string cut(name);
  // The capacity check runs on the cut name, so a name that is too long is stored cut rather than
  // refused.
  CutKeepingPairs(cut, kBookmarkNameCapacity);
  // An empty name would be written as a bare "&", which reading skips.
  if (cut.empty()) return -3;
  int named = FindEntryByName(record, cut);
  // A name held by another node is refused; the same name on this node passes on to the no-change
  // check below.
  if (named >= 0 && record.bookmarks[named].node != node) return -2;
  int own = FindEntryByNode(record, node);
  if (own >= 0) {
    // Renaming to the name it already has returns 0 without counting as an edit.
    if (record.bookmarks[own].name == cut) return 0;
    record.bookmarks[own].name = std::move(cut);
  } else {
    // The list limit applies only to a node with no bookmark yet.
    if (record.bookmarkCount >= kMaxBookmarks) return -1;
    record.bookmarks[record.bookmarkCount++] = SioriEntry{node, std::move(cut)};
  }
  NoteRecordChanged(record);
  return 0;
}

int DeleteBookmarkAt(int index, GameRecord& record) {
  if (index < 0 || index >= record.bookmarkCount) return -1;
  RemoveEntry(record, index);
  NoteRecordChanged(record);
  return 0;
}

int DeleteBookmarkOfNode(int node, GameRecord& record) {
  // A missing entry gives index -1, which DeleteBookmarkAt refuses with -1.
  return DeleteBookmarkAt(FindEntryByNode(record, node), record);
}

int DeleteBookmarkByName(std::u16string_view name, GameRecord& record) {
  return DeleteBookmarkAt(FindEntryByName(record, name), record);
}

void RemoveBookmarksOfFreedNodes(GameRecord& record) {
  int kept = 0;
  for (int i = 0; i < record.bookmarkCount; ++i) {
    int node = record.bookmarks[i].node;
    // The root (node 0) always stays; any other node must be inside the pool and not free by the
    // same test as in SetBookmark.
    bool live = node == 0 || (node > 0 && node < record.poolCapacity &&
                              (record.pool[node].from != 0 || record.pool[node].to != 0));
    if (!live) continue;
    // Compacts in place, keeping order.
    if (kept != i) record.bookmarks[kept] = std::move(record.bookmarks[i]);
    ++kept;
  }
  for (int i = kept; i < record.bookmarkCount; ++i) record.bookmarks[i] = SioriEntry{};
  record.bookmarkCount = kept;
}
