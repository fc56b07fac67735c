/*
 * Decides where a QString may break. Break rules for Japanese punctuation and half-width runs sit
 * on top of a test for where a visible character starts.
 */
#include "output/line_break.h"

bool StartsCharacter(const QString& s, qsizetype at) {
  // Either end counts as a boundary, so s is not read there.
  if (at <= 0 || at >= s.size()) return true;
  const QChar c = s[at], before = s[at - 1];
  if (c.isLowSurrogate() && before.isHighSurrogate()) return false;
  char32_t u = c.unicode();
  if (c.isHighSurrogate() && at + 1 < s.size() && s[at + 1].isLowSurrogate())
    u = QChar::surrogateToUcs4(c, s[at + 1]);
  constexpr char32_t kJoiner = 0x200D;
  return !QChar::isMark(u) && u != kJoiner && before.unicode() != kJoiner &&
         !(u >= 0x1F3FB && u <= 0x1F3FF);  // a skin tone belongs to the emoji before it
}

bool MayBreakLine(const QString& s, qsizetype at) {
  static const QString noStart = QString::fromUtf16(u"、。，．,.・：:；;）)」』】〕ー…");
  static const QString noEnd = QString::fromUtf16(u"（(「『【〔");
  auto word = [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; };
  // s[at - 1] is read without a check, so at must be at least 1. In "28/41" every character lies
  // in 0x21–0x7E, so no break falls inside it.
  return StartsCharacter(s, at) && !noStart.contains(s[at]) && !noEnd.contains(s[at - 1]) &&
         !(word(s[at - 1]) && word(s[at]));
}

bool IsBlank(QChar c) { return c == u' ' || c == QChar(0x3000); }
