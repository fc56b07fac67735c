/*
 * Expands a save-name template into a file name. Characters other than "%" go through
 * FileNameBuilder::Text unchanged. Each %-code picks a header value (players, event, opening,
 * start date, published date or a problem item), cleans it with the helpers here and adds it with
 * Field. The date and time codes copy globals instead, so BuildAutoFileName refreshes those
 * globals before expanding. An unknown code adds nothing, and the whole result is empty when the
 * builder reports that the name leaves the save folder or names no file.
 */
#include "app/auto_file_name.h"

#include "app/file_name_builder.h"

#include "record/datetime.h"
#include "record/header.h"
#include "record/record.h"
#include "settings/env.h"

namespace {

// The index of a numeral plus one is its value: 三 sits at index 2 and counts as 3.
constexpr std::u16string_view kKanjiDigits = u"一二三四五六七八九";
// Every title here is two units long, and StripTitlesFromName skips exactly two units on a match,
// so any added title must also be two units.
constexpr std::u16string_view kTitles[] = {u"女流", u"王位", u"名人", u"竜王",
                                           u"王座", u"王将", u"棋聖", u"棋王"};

// Both the ASCII space and the ideographic space U+3000 count as blanks.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\u3000'; }

// The start date's year, month and day joined; "?" in the month keeps the
// year only, "?" in the day year and month. shortYear keeps its last two digits.
std::u16string DateDigits(std::u16string_view date, bool shortYear) {
  std::u16string year, month, day;
  // This branch reads a four-digit yyyy/mm/dd value (at least 10 units, slashes at 4 and 7);
  // shortYear keeps yy.
  if (date.size() >= 10 && date[4] == u'/' && date[7] == u'/') {
    year = date.substr(0, 4);
    month = date.substr(5, 2);
    day = date.substr(8, 2);
    if (shortYear) year = year.substr(2);
  } else if (date.size() >= 8 && date[2] == u'/' && date[5] == u'/') {
    year = std::u16string(shortYear ? u"" : u"20") + std::u16string(date.substr(0, 2));
    month = date.substr(3, 2);
    day = date.substr(6, 2);
  } else {
    return {};
  }
  if (month[0] == u'?') return year;
  if (day[0] == u'?') return year + month;
  return year + month + day;
}

// Turns yyyy/mm into yyyymm; a value shorter than 7 units, or with no slash at 4, gives an empty
// string.
std::u16string YearMonth(std::u16string_view date) {
  if (date.size() < 7 || date[4] != u'/') return {};
  return std::u16string(date.substr(0, 4)) + std::u16string(date.substr(5, 2));
}

}  // namespace

// Only the first two units are looked at. 初段 gives 1, a kanji numeral followed by 段 or 冠 gives
// 1..9, and a full-width digit followed by 級 gives its value (３級 gives 3, because the full-width
// digits are consecutive from ０).
int GradeWordValue(std::u16string_view t) {
  if (t.size() < 2) return 0;
  if (t[0] == u'初' && t[1] == u'段') return 1;
  size_t kanji = kKanjiDigits.find(t[0]);
  if (kanji != std::u16string_view::npos && (t[1] == u'段' || t[1] == u'冠')) return int(kanji) + 1;
  if (t[0] >= u'１' && t[0] <= u'９' && t[1] == u'級') return t[0] - u'０';
  return 0;
}

// At each position a grade word or a title is skipped whole; any other unit is copied unless it is
// a separator. For example, "竜王ABC" gives "ABC".
std::u16string StripTitlesFromName(std::u16string_view name) {
  std::u16string out;
  for (size_t i = 0; i < name.size();) {
    std::u16string_view rest = name.substr(i);
    bool title = GradeWordValue(rest) != 0;
    for (std::u16string_view t : kTitles) title = title || rest.starts_with(t);
    if (title) {
      i += 2;
    } else {
      if (name[i] != u'・' && name[i] != u'、') out += name[i];
      ++i;
    }
  }
  return out;
}

std::u16string RemoveBlanks(std::u16string_view name) {
  std::u16string out;
  for (char16_t c : name)
    if (!IsBlank(c)) out += c;
  return out;
}

std::u16string CopyFirstWord(std::u16string_view name) {
  size_t i = 0;
  while (i < name.size() && IsBlank(name[i])) ++i;
  size_t end = i;
  while (end < name.size() && !IsBlank(name[end]) && name[end] != u'(' && name[end] != u'（') ++end;
  return std::u16string(name.substr(i, end - i));
}

// A unit up to "}" counts one column and any other counts two. The cut falls after the unit that
// reaches the limit, so a wide unit can go one over: with columns 3, two wide units are both kept.
// Text that never reaches the limit is left as it is.
void TruncateToColumns(std::u16string& text, int columns) {
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    count += text[i] <= u'}' ? 1 : 2;
    if (count >= columns) {
      text.resize(i + 1);
      return;
    }
  }
}

std::u16string ExpandAutoFileName(std::u16string_view pattern, const RecordHeader& h) {
  FileNameBuilder name;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != u'%') {
      name.Text(pattern.substr(i, 1));
      continue;
    }
    // A "%" at the very end of the pattern ends the expansion without adding anything.
    if (++i >= pattern.size()) break;
    std::u16string part;
    switch (char16_t code = pattern[i]) {
      case u'b':
      case u'w': {
        // Titles and grade words are dropped first, so the first word is the bare name. An
        // optional digit after the code then limits its width: "%b4" keeps at most four columns.
        part = CopyFirstWord(StripTitlesFromName(code == u'b' ? h.firstPlayer : h.secondPlayer));
        if (i + 1 < pattern.size() && pattern[i + 1] >= u'1' && pattern[i + 1] <= u'9')
          TruncateToColumns(part, pattern[++i] - u'0');
        break;
      }
      case u'B': part = RemoveBlanks(h.firstPlayer); break;
      case u'W': part = RemoveBlanks(h.secondPlayer); break;
      case u'i': part = CopyFirstWord(h.event); break;
      case u'I': part = RemoveBlanks(h.event); break;
      case u's':
      case u'S': part = RemoveBlanks(h.opening); break;
      case u'G': part = DateDigits(h.startTime, false); break;
      case u'g': part = DateDigits(h.startTime, true); break;
      // The date and time codes add their global text through Text, like literal pattern text, and
      // skip the Field call below.
      case u'Y': name.Text(g_szTodayCompact); continue;
      case u'y': name.Text(g_szDateStem); continue;
      case u't':
      case u'T': name.Text(g_szNowTimeCompact); continue;
      // "%/" takes one more character. "5" gives the published year and month; any other character
      // is handed to ProblemItemOfCode, with "A" read as "a". When there is no item, or the
      // pattern ends here, an empty field is still added.
      case u'/': {
        if (++i >= pattern.size()) break;
        if (pattern[i] == u'5') {
          part = YearMonth(h.publishedDate);
        } else if (const std::u16string* item =
                       ProblemItemOfCode(h, pattern[i] == u'A' ? u'a' : pattern[i])) {
          part = *item;
        }
        break;
      }
      default: continue;
    }
    name.Field(part);
  }
  // A name the record's values would lead out of the save folder, or that
  // names no file, is not proposed (the save then proposes today's date).
  // Never cut: a cut name is another file.
  if (!name.StaysInFolder() || !NamesAFile(name.Name())) return {};
  return name.Name();
}

// The four Format calls must run first, because the %Y, %y and %t codes copy the globals they
// fill.
std::u16string BuildAutoFileName() {
  FormatToday(true);
  FormatNowTime();
  FormatTodayCompact();
  FormatNowTimeCompact();
  return ExpandAutoFileName(g_szDefaultSaveName, g_Record.header);
}
