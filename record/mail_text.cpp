/*
 * Produces the text for sending a record by mail: a record body laid out in columns, expansions of
 * the mail templates and the board-text template, a percent-encoded mailto link, and a list of
 * addresses split apart. BuildMailtoLink expands the to, subject and body templates through
 * ExpandSendMailTemplate. There %k calls BuildMailRecord and %d runs ExpandDiagramTemplate on
 * g_szBoardTextFormat; both template loops pass the codes they share to ExpandCommonCode.
 * ExpandSendMailTemplate refreshes g_szToday and g_szNowTime first, so a diagram nested in it uses
 * the same moment. The mail template warns about an unknown code, while the diagram template skips
 * it without a message.
 */
#include "record/mail_text.h"

#include <vector>

#include "record/board.h"
#include "record/clipboard_text.h"
#include "record/datetime.h"
#include "record/header.h"
#include "record/notation.h"
#include "record/record.h"
#include "record/record_writer.h"
#include "record/text.h"
#include "record/ui_port.h"
#include "settings/env.h"

namespace {

constexpr char16_t kCrLf[] = u"\r\n";

const std::u16string& PlayerName(bool first) {
  return first ? g_Record.header.firstPlayer : g_Record.header.secondPlayer;
}

// The date part of a stored date: up to the first blank or "(".
std::u16string_view DateOnly(std::u16string_view v) {
  // "2024/01/06(土) 10:00" gives "2024/01/06", and a text with neither a blank nor "(" stays whole.
  const size_t cut = v.find_first_of(u" (");
  return cut == std::u16string_view::npos ? v : v.substr(0, cut);
}

// "*" lines, unwrapped: the mail keeps the comment's own line breaks.
void AppendMailComment(std::u16string& out, std::u16string_view comment) {
  out += u'*';
  for (size_t i = 0; i < comment.size(); ++i) {
    const char16_t c = comment[i];
    if (c == u'\r' || c == u'\n') {
      // CR LF, a lone CR and a lone LF each become one CR LF, and the next line gets its own '*'.
      if (c == u'\r' && i + 1 < comment.size() && comment[i + 1] == u'\n') ++i;
      out += kCrLf;
      if (i + 1 < comment.size()) out += u'*';
    } else {
      out += c;
    }
  }
  // An empty comment still gives a bare "*" line.
  if (comment.empty() || (comment.back() != u'\n' && comment.back() != u'\r')) out += kCrLf;
}

// The result closing a line that ends in a terminal node; nothing after a
// real move or for an end without a result text.
void AppendMailResult(std::u16string& out, const RecordNode* nd, int n) {
  // Board moves and the entering-king end get no result line here.
  if (IsBoardMoveNode(*nd) || nd->to == kEndEnteringKing) return;
  if (nd->to == kEndMate) {
    // n counts the end node itself, so an end at position 8 gives "まで7手詰".
    out += FormatU16(u"まで%d手詰\r\n", n - 1);
    return;
  }
  const std::u16string line = FormatResultLine(nd, n);
  // A result text of one unit or less is left out.
  if (line.size() <= 1) return;
  AppendWithCrLf(out, line);
}

void AppendMailMoves(std::u16string& out, const RecordNode* start,
                     const BookmarkIndex& marks) {
  // Cells are 8 display columns in half-width mode and 12 otherwise; perLine is raised to at least
  // 1.
  const int cell = g_bZr2HalfWidth ? 8 : 12;
  int perLine = g_bZr2HalfWidth ? g_nZr2HalfWidthMovesPerLine : int(g_nZr2MovesPerLine);
  if (perLine < 1) perLine = 1;
  // The destination of each move number on the line being walked; Zr2MoveText gets the previous
  // move's entry, which is 0 before move 1.
  std::vector<int> toAt{0};  // destination per move number on the walked line
  int width = 0, column = 1;
  auto endLine = [&] {
    out += kCrLf;
    width = 0;
    column = 1;
  };
  auto onNode = [&](const RecordNode* nd, int k) {
    // Grows as needed; a variation overwrites the entries from its own move number on.
    if (toAt.size() <= size_t(k)) toAt.resize(size_t(k) + 1, 0);
    const int prevTo = toAt[size_t(k - 1)];
    toAt[size_t(k)] = nd->to;
    if (IsBoardMoveNode(*nd)) {
      // Columns line up by display width, as in the ZR2 texts.
      const int target = (column - 1) * cell;
      // Pads by display width: column 3 with 12-column cells starts at 24.
      if (width < target) {
        out.append(size_t(target - width), u' ');
        width = target;
      }
      const std::u16string move = Zr2MoveText(nd, prevTo);
      out += move;
      width += DisplayWidth(move);
      // The line breaks once perLine moves are on it.
      if (++column > perLine) endLine();
    }
    if (nd->comment) {
      if (column > 1) endLine();
      AppendMailComment(out, nd->comment);
    }
    // An end is told by its result line alone: its bookmark follows that
    // line, where a paste puts it back on the end.
    const bool afterResult = IsEndNode(*nd) && !nd->firstChild;
    // Bookmark names go on "&" lines of their own, after the move or comment.
    if (const auto* names = afterResult ? nullptr : marks.Of(nd)) {
      if (column > 1) endLine();
      for (const std::u16string* name : *names) {
        out += u'&';
        out += *name;
        out += kCrLf;
      }
    }
    // An end node always closes its line, so the result line starts fresh.
    if (IsEndNode(*nd) && column > 1) endLine();
  };
  // The first callback heads each variation with "変化" and its move number and resets the layout;
  // the last closes a line with its result and then, for an end node, that node's bookmarks.
  WalkRecordLines(
      start, 1,
      [&](int n) {
        out += FormatU16(u"\r\n変化：%d手\r\n", n);
        width = 0;
        column = 1;
      },
      onNode, [&](const RecordNode* nd, int k) {
        AppendMailResult(out, nd, k);
        if (const auto* names = IsEndNode(*nd) ? marks.Of(nd) : nullptr)
          for (const std::u16string* name : *names) out += u'&' + *name + kCrLf;
      });
}

}  // namespace

void BuildMailRecord(std::u16string& out) {
  AppendHeaderLines(out);
  const RecordHeader& h = g_Record.header;
  if (IsHandicapGame(g_StartBoard)) {
    out += FormatU16(u"手合割：%s\r\n", HandicapName(g_StartBoard.handicap));
  }
  // A handicap game uses 下手 and 上手 for the players, matching the 手合割 line above.
  const char16_t* firstKey = IsHandicapGame(g_StartBoard) ? u"下手" : u"先手";
  const char16_t* secondKey = IsHandicapGame(g_StartBoard) ? u"上手" : u"後手";
  if (!h.firstPlayer.empty()) out += FormatU16(u"%s：%s\r\n", firstKey, h.firstPlayer.c_str());
  if (!h.secondPlayer.empty()) out += FormatU16(u"%s：%s\r\n", secondKey, h.secondPlayer.c_str());
  out += kCrLf;
  const RecordNode* root = g_Record.Root();
  if (!root) return;
  const BookmarkIndex marks;
  if (root->comment) AppendMailComment(out, root->comment);
  // Only the first bookmark name of the root is written.
  if (const auto* names = marks.Of(root)) out += u'&' + *names->front() + kCrLf;
  if (root->firstChild) AppendMailMoves(out, root->firstChild, marks);
}

namespace {

void RefuseMailCode(char16_t code) {
  Ui().PlayWarningSound();
  ShowMessage(FormatU16(u"%%%c は、使用できません。", int(code)), kMbOk | kMbIconError,
              u"メール書式エラー");
}

// The codes shared by the mail template and the position text; false for a
// code that is not one of them.
bool ExpandCommonCode(std::u16string& out, char16_t code, bool wholeDates) {
  const RecordHeader& h = g_Record.header;
  const int n = g_Record.moveNumber;
  // The side that made the last move is the one not to move now.
  const bool lastByFirst = g_Board.sideToMove != kSente;
  switch (code) {
    case u'a': case u'A': case u'l': case u'L':
      // Upper-case A and L change the second argument of FormatTemplateMove, and L alone also sets
      // the third.
      out += FormatTemplateMove(n, code == u'A' || code == u'L', code == u'L');
      return true;
    case u'p': case u'P':
      // At move 0 "p" gives 開始局面; at move 1 it gives nothing.
      if (n == 0) out += u"開始局面";
      else if (n >= 2) out += FormatTemplateMove(n - 1, code == u'P', true);
      return true;
    case u'b': case u'B': out += h.firstPlayer; return true;
    case u'w': case u'W': out += h.secondPlayer; return true;
    case u'h': case u'H': out += PlayerName(lastByFirst); return true;
    case u'o': case u'O': out += PlayerName(!lastByFirst); return true;
    case u'c': case u'C': out += kCrLf; return true;
    case u'n': case u'N': AppendDecimal(out, n); return true;
    // Upper-case G and E always give the whole stored date.
    case u'G': out += h.startTime; return true;
    case u'E': out += h.endTime; return true;
    // Lower-case g and e give the whole date in the diagram template and only the date part in the
    // mail template.
    case u'g': out += wholeDates ? std::u16string_view(h.startTime) : DateOnly(h.startTime); return true;
    case u'e': out += wholeDates ? std::u16string_view(h.endTime) : DateOnly(h.endTime); return true;
    case u'i': case u'I': out += h.event; return true;
    case u'm': case u'M': out += h.timeLimit; return true;
    case u'r': case u'R': out += h.publishedIn; return true;
    case u's': case u'S': out += h.opening; return true;
    case u'u': case u'U': out += h.title; return true;
    case u'y': case u'Y': out += g_szToday; return true;
    case u't': case u'T': out += g_szNowTime; return true;
    case u'%': out += u'%'; return true;
    default:
      // Digits 1 to 5 give the user items; digit 0 and the other digits fall through to false.
      if (code >= u'1' && code <= u'5') {
        out += h.userItems[code - u'1'];
        return true;
      }
      return false;
  }
}

void RefreshDateAndTime() {
  g_szToday = FormatToday(false);
  g_szNowTime = FormatNowTime();
}

void ExpandDiagramTemplate(std::u16string& out, const MailNames& names) {
  // Diagram codes are tried first, so d, f, F, * and { mean here what this switch says, not what
  // the mail template says.
  const std::u16string_view tmpl = g_szBoardTextFormat;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] != u'%') {
      out += tmpl[i];
      continue;
    }
    if (++i >= tmpl.size()) break;
    const char16_t code = tmpl[i];
    switch (code) {
      case u'd': case u'D': FormatBoardDiagram(out, g_Board); continue;
      case u'f': out += names.title; continue;
      case u'F':
        out += g_szRecordFolder;
        if (!g_szRecordFolder.empty() && g_szRecordFolder.back() != u'/') out += u'/';
        out += names.title;
        continue;
      case u'*':
        // The break only when there is a comment to follow it.
        if (g_Record.current && g_Record.current->comment) {
          out += kCrLf;
          AppendWithCrLf(out, g_Record.current->comment);
        }
        continue;
      case u'{': out += u'{'; continue;
      // An unknown code is dropped with no warning.
      default: ExpandCommonCode(out, code, true); continue;
    }
  }
}

}  // namespace

void ExpandSendMailTemplate(std::u16string& out, std::u16string_view tmpl, bool withRecord,
                            const MailNames& names) {
  // Refreshed once per template, so several %t codes in one template print the same time.
  RefreshDateAndTime();
  const RecordHeader& h = g_Record.header;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] != u'%') {
      out += tmpl[i];
      continue;
    }
    if (++i >= tmpl.size()) break;
    const char16_t code = tmpl[i];
    // Shared codes are tried first, so only codes ExpandCommonCode does not take reach the switch
    // below.
    if (ExpandCommonCode(out, code, false)) continue;
    switch (code) {
      case u'd': case u'D': ExpandDiagramTemplate(out, names); continue;
      case u'k': case u'K':
        if (withRecord) BuildMailRecord(out);
        continue;
      case u'f': out += names.fileName; continue;
      case u'F': out += names.filePath; continue;
      // "%0" is copied as it stands.
      case u'0': out += u"%0"; continue;
      case u'*':
        if (g_Record.current && g_Record.current->comment) AppendWithCrLf(out, g_Record.current->comment);
        continue;
      case u'/': {
        // A "/" at the very end of the template gives nothing.
        if (i + 1 >= tmpl.size()) continue;
        const char16_t k = tmpl[++i];
        const std::u16string* items[] = {&h.notes,  &h.problemNumber, &h.problemName, &h.author,
                                         &h.magazine, &h.publishedDate, &h.source,    &h.moveCount,
                                         &h.completeness, &h.category};
        // The array is ordered so that key k - '0' picks the same item as ProblemItemOfCode: 0 備考,
        // 1 作品番号 ... 9 分類. Any other key is consumed and gives nothing.
        if (k >= u'0' && k <= u'9') out += *items[k - u'0'];
        else if (k == u'a' || k == u'A') out += h.award;
        continue;
      }
      // The warning comes once for each occurrence of the code.
      default: RefuseMailCode(code); continue;
    }
  }
}

std::string PercentEncodeMailto(std::u16string_view text, bool keepAddressChars) {
  static const char kHex[] = "0123456789ABCDEF";
  // Encodes UTF-8 bytes: a blank becomes "%20", and a three-byte kana becomes three %XX groups.
  const std::string bytes = Utf16ToUtf8(text);
  std::string out;
  out.reserve(bytes.size() * 3);
  for (unsigned char c : bytes) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    // keepAddressChars also leaves '@' and ',' as they are, so an address list stays readable in
    // the link.
    if (unreserved || (keepAddressChars && (c == '@' || c == ','))) {
      out += char(c);
    } else {
      out += '%';
      // High nibble first, then low, in upper-case hex.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string BuildMailtoLink(const MailNames& names) {
  std::u16string to, subject, body;
  ExpandSendMailTemplate(to, g_szNetMailTo, true, names);
  ExpandSendMailTemplate(subject, g_szNetMailSubject, true, names);
  ExpandSendMailTemplate(body, g_szNetMailBody, true, names);
  // Only the to part keeps '@' and ','; the subject and body encode them.
  return "mailto:" + PercentEncodeMailto(to, true) + "?subject=" + PercentEncodeMailto(subject) +
         "&body=" + PercentEncodeMailto(body);
}

bool SplitPlainMailAddresses(std::u16string_view text, std::vector<std::u16string>& addresses,
                             std::u16string& bad) {
  addresses.clear();
  bad.clear();
  auto plain = [](std::u16string_view a) {
    // Each address is an argument of its own: one starting with "-" would
    // be read as an option.
    if (a.empty() || a[0] == u'-') return false;
    const size_t at = a.find(u'@');
    // Exactly one '@', with at least one unit on each side of it.
    if (at == 0 || at == std::u16string_view::npos || at + 1 >= a.size() ||
        a.find(u'@', at + 1) != std::u16string_view::npos)
      return false;
    for (size_t i = 0; i < a.size(); ++i) {
      const char16_t c = a[i];
      const bool alnum = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
      // '_' and '+' are allowed only before the '@'.
      if (alnum || c == u'@' || c == u'.' || c == u'-' || (i < at && (c == u'_' || c == u'+'))) continue;
      return false;
    }
    return true;
  };
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(u',', start);
    // Splits on every comma, so an empty part from ",," or a trailing comma fails the check.
    std::u16string_view part = text.substr(start, comma == std::u16string_view::npos ? comma : comma - start);
    // Blanks around an address, as in "a@x.jp, b@y.jp", are no part of it.
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; };
    while (!part.empty() && blank(part.front())) part.remove_prefix(1);
    while (!part.empty() && blank(part.back())) part.remove_suffix(1);
    if (!plain(part)) {
      // bad holds the first part that failed, after trimming, and the list is emptied, so the
      // result is all or nothing; an empty text fails with bad empty.
      bad = part;
      addresses.clear();
      return false;
    }
    addresses.emplace_back(part);
    // The part after the last comma ends the loop with true.
    if (comma == std::u16string_view::npos) return true;
    start = comma + 1;
  }
}
