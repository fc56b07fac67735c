// Where a printed line of text may break: the rules the record and position
// prints and the score sheet's boxes share.
#pragma once
#include <QString>

// A blank, half- or full-width: dropped where a line breaks.
bool IsBlank(QChar c);

// Whether s[at] begins a character as the reader sees it: not the second
// half of a surrogate pair, nor a combining mark or a variation selector, nor
// a part of emoji joined into one.
bool StartsCharacter(const QString& s, qsizetype at);

// Whether a line may break before s[at] (0 < at < s.size()): only between
// characters; a line neither begins with a closing mark nor ends with an
// opening one, and a run of half-width letters and figures (a date, a time,
// "28/41") stays whole.
bool MayBreakLine(const QString& s, qsizetype at);
