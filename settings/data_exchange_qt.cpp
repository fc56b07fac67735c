/*
 * Moves values between dialog controls and int or string fields, in both directions. A
 * DataExchange built for loading writes values into the controls; one built for saving reads them
 * and validates them. On the first failure it shows a message, focuses the control and skips every
 * later call. CDataDialog and CPropertyPage run a subclass's DoDataExchange through UpdateData.
 * CDataDialog runs OnInitDialog once at its first show and stays open on OK while a value fails.
 * SpinEdit is a free-text spin box with a range and two step sizes chosen by how long an arrow is
 * held.
 */
#include "settings/data_exchange_qt.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTextCursor>
#include <QVariant>

#include <climits>
#include <algorithm>
#include <limits>

#include "record/ui_port.h"
#include "settings/env.h"

using namespace Qt::StringLiterals;

const char16_t kDxIntMessage[] = u"整数を入力してください。";
const char16_t kDxUnsignedMessage[] = u"正の整数を入力してください。";

std::u16string DxRangeMessage(int low, int high) {
  return QString::fromUtf16(u"%1 から %2 までの整数を入力してください。")
      .arg(low)
      .arg(high)
      .toStdU16String();
}

std::u16string DxMaxCharsMessage(int count) {
  return QString::fromUtf16(u"%1 文字以内で入力してください。").arg(count).toStdU16String();
}

// Accepts optional blanks or tabs, an optional sign, at least one digit and optional blanks, and
// nothing else; value is changed only on success. Accumulation stops just past 2^31, so v cannot
// overflow. "-2147483648" yields INT_MIN, while "+2147483648", "12a" and "-" fail.
bool DxParseInt(const QString& text, int& value) {
  qsizetype i = 0, n = text.size();
  auto blank = [&](qsizetype k) { return k < n && (text[k] == u' ' || text[k] == u'\t'); };
  while (blank(i)) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long v = 0;
  qsizetype digits = 0;
  while (i < n && text[i] >= u'0' && text[i] <= u'9') {
    v = v * 10 + (text[i].unicode() - u'0');
    if (v > 1LL + INT_MAX) return false;
    ++i, ++digits;
  }
  while (blank(i)) ++i;
  if (digits == 0 || i != n) return false;
  if (negative) v = -v;
  if (v > INT_MAX || v < INT_MIN) return false;
  value = int(v);
  return true;
}

// ---- SpinEdit --------------------------------------------------------------------

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  // The base class's own acceleration is off because stepBy chooses the step size itself.
  setAccelerated(false);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::TextChanged);
}

// The range bounds only stepping, the arrows' enabled state and the width; typed text is not
// clamped.
void SpinEdit::SetSpinRange(int low, int high) {
  low_ = low;
  high_ = high;
}

void SpinEdit::SetAcceleration(int first, int later, int afterMs) {
  first_ = first;
  later_ = later;
  afterMs_ = afterMs;
}

QString SpinEdit::Text() const { return lineEdit()->text(); }

void SpinEdit::SetText(const QString& text) { lineEdit()->setText(text); }

// Empty or unparsable text counts as the low end of the range.
int SpinEdit::Current() const {
  int v = low_;
  if (!DxParseInt(Text(), v)) v = low_;
  return v;
}

void SpinEdit::stepBy(int steps) {
  // A run of steps less than half a second apart counts as one held press.
  if (!last_.isValid() || last_.elapsed() > 500) burst_.start();
  last_.start();
  int unit = (afterMs_ > 0 && burst_.elapsed() >= afterMs_) ? later_ : first_;
  // The sum is done in long long, so a large step cannot overflow before it is clamped to the
  // range.
  long long v = (long long)Current() + (long long)steps * unit;
  if (v < low_) v = low_;
  if (v > high_) v = high_;
  SetText(QString::number(v));
  lineEdit()->selectAll();
}

// Every text is accepted while typing; the check happens in DataExchange when OK is pressed.
QValidator::State SpinEdit::validate(QString&, int&) const { return QValidator::Acceptable; }

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
  int v = Current();
  StepEnabled e = StepNone;
  if (v < high_) e |= StepUpEnabled;
  if (v > low_) e |= StepDownEnabled;
  return e;
}

QSize SpinEdit::sizeHint() const {
  QSize s = QAbstractSpinBox::sizeHint();
  // Wide enough for the digits of high_ plus a fixed margin.
  s.setWidth(std::max(s.width(), fontMetrics().horizontalAdvance(QString::number(high_)) + 34));
  return s;
}

// ---- DataExchange ----------------------------------------------------------------

namespace {

// Returns the line edit of a SpinEdit, of a combo box (null when the combo is not editable) or the
// QLineEdit itself; null for any other control.
QLineEdit* LineEditOf(QWidget* control) {
  if (auto* spin = qobject_cast<SpinEdit*>(control)) return spin->Edit();
  if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->lineEdit();
  return qobject_cast<QLineEdit*>(control);
}

QString ControlText(QWidget* control) {
  // A multi-line edit gives its breaks as LF.
  if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) return plain->toPlainText();
  if (QLineEdit* edit = LineEditOf(control)) return edit->text();
  if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText();
  return QString();
}

void SetControlText(QWidget* control, const QString& text) {
  if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
    QString shown = text;
    // Only CR LF pairs are turned into LF; other control kinds, such as a non-editable combo, are
    // left alone.
    shown.replace(u"\r\n"_s, u"\n"_s);
    plain->setPlainText(shown);
  } else if (QLineEdit* edit = LineEditOf(control)) {
    if (edit->text() != text) edit->setText(text);  // an unchanged text keeps the caret
  }
}

}  // namespace

void SelectOpeningText(QWidget& area) {
  QWidget* first = area.focusWidget();
  if (!first) {
    // When nothing has focus, the first descendant in tab order that is enabled and visible is
    // examined.
    for (QWidget* w = area.nextInFocusChain(); w && w != &area; w = w->nextInFocusChain()) {
      if (!area.isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
          !w->isVisibleTo(&area))
        continue;
      // Any other first control is left to the window system, which may
      // prefer the default button.
      if (!LineEditOf(w)) return;
      w->setFocus(Qt::OtherFocusReason);
      first = w;
      break;
    }
  }
  // Whatever text field ends up with focus has all its text selected, so typing replaces the
  // loaded value.
  if (QLineEdit* edit = first ? LineEditOf(first) : nullptr) edit->selectAll();
}

void DataExchange::Fail(QWidget* control, const std::u16string& message) {
  // Setting failed_ makes every later exchange call on this object return at once, so only the
  // first faulty control is reported.
  failed_ = true;
  failedControl_ = control;
  ShowMessage(message, kMbOk | kMbIconWarning);
  if (control) {
    control->setFocus(Qt::OtherFocusReason);
    if (QLineEdit* edit = LineEditOf(control)) edit->selectAll();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) plain->selectAll();
  }
}

bool DataExchange::Number(QWidget* control, int& value, bool isUnsigned, bool ranged, int low,
                          int high) {
  if (failed_) return false;
  if (!save_) {
    SetControlText(control, QString::number(value));
    return true;
  }
  QString text = ControlText(control);
  int v = 0;
  // "-0" parses to 0, so the leading minus is checked as well, and an unsigned field refuses it.
  if (!DxParseInt(text, v) || (isUnsigned && (v < 0 || text.trimmed().startsWith(u'-')))) {
    Fail(control, isUnsigned ? kDxUnsignedMessage : kDxIntMessage);
    return false;
  }
  // The number is stored before the range check, so a value outside the range still reaches the
  // field when Fail is called.
  value = v;
  if (ranged && (v < low || v > high)) {
    Fail(control, DxRangeMessage(low, high));
    return false;
  }
  return true;
}

void DataExchange::Int(QWidget* control, int& value) { Number(control, value, false, false, 0, 0); }
void DataExchange::Unsigned(QWidget* control, int& value) { Number(control, value, true, false, 0, 0); }
void DataExchange::IntRange(QWidget* control, int& value, int low, int high) {
  Number(control, value, false, true, low, high);
}
void DataExchange::UnsignedRange(QWidget* control, int& value, int low, int high) {
  Number(control, value, true, true, low, high);
}

namespace {

// What a text control holds as the stored value counts it: a line break of a
// multi-line edit is stored as CR LF, two characters.
qsizetype StoredLength(const QString& text, bool multiline) {
  // "ab\ncd" gives 5 + 1 = 6.
  return text.size() + (multiline ? text.count(u'\n') : 0);
}

// The control takes no more than limit characters as typed or pasted (a
// value already longer when loaded is kept whole, for the check on OK to
// report rather than cut silently).
void LimitTyping(QWidget* control, qsizetype limit) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) {
    // The limit is never set below the current length, so a longer loaded value is not cut.
    line->setMaxLength(int(std::max(limit, line->text().size())));
    return;
  }
  auto* edit = qobject_cast<QPlainTextEdit*>(control);
  if (!edit) return;
  const qsizetype allowed = std::max(limit, StoredLength(edit->toPlainText(), true));
  edit->setProperty("narvoMaxChars", QVariant::fromValue(allowed));
  // The handler is connected only once per edit; later calls just update the narvoMaxChars
  // property it reads.
  if (edit->property("narvoLimited").toBool()) return;
  edit->setProperty("narvoLimited", true);
  QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
    const qsizetype max = edit->property("narvoMaxChars").value<qsizetype>();
    const QString text = edit->toPlainText();
    if (StoredLength(text, true) <= max) return;
    // Cut from the end of what was typed: keep the first max stored characters.
    qsizetype keep = 0, stored = 0;
    while (keep < text.size() && stored + (text[keep] == u'\n' ? 2 : 1) <= max) stored += text[keep++] == u'\n' ? 2 : 1;
    QTextCursor c(edit->document());
    c.setPosition(int(keep));
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
  });
}

}  // namespace

void DataExchange::Text(QWidget* control, std::u16string& value, int maxChars) {
  if (failed_) return;
  if (!save_) {
    SetControlText(control, QString::fromStdU16String(value));
    if (maxChars >= 0) LimitTyping(control, maxChars);
    return;
  }
  QString text = ControlText(control);
  qsizetype length = text.size();
  // The length is measured in stored form, with each break counted as two.
  if (qobject_cast<QPlainTextEdit*>(control)) {
    length += text.count(u'\n');  // each break is stored as CR LF
    text.replace(u"\n"_s, u"\r\n"_s);
  }
  // The text is stored even when it is too long, and Fail then reports it.
  value = text.toStdU16String();
  if (maxChars >= 0 && length > maxChars) Fail(control, DxMaxCharsMessage(maxChars));
}

void DataExchange::Path(QWidget* control, std::u16string& value, bool folder) {
  if (failed_) return;
  if (!save_) {
    SetControlText(control, QString::fromStdU16String(value));
    // No typing limit: a path is never cut, as typed or pasted.
    if (QLineEdit* edit = LineEditOf(control)) edit->setMaxLength(std::numeric_limits<int>::max());
    return;
  }
  std::u16string text = ControlText(control).toStdU16String();
  // The field is left unchanged when the path does not fit.
  if (folder ? !EnvFolderFits(text) : !EnvPathFits(text)) {
    Fail(control, EnvPathTooLongMessage(text));
    return;
  }
  value = std::move(text);
}

void DataExchange::Check(QAbstractButton* box, int& value) {
  if (failed_) return;
  if (save_)
    value = box->isChecked() ? 1 : 0;
  else
    box->setChecked(value != 0);
}

void DataExchange::Radio(QButtonGroup* group, int& value) {
  if (failed_) return;
  if (save_) {
    // Saves -1 when no button is checked.
    value = group->checkedId();
    return;
  }
  QAbstractButton* button = group->button(value);
  if (button) {
    button->setChecked(true);
  } else if (QAbstractButton* checked = group->checkedButton()) {
    // None of the group is to be selected.
    bool exclusive = group->exclusive();
    group->setExclusive(false);
    checked->setChecked(false);
    group->setExclusive(exclusive);
  }
}

void DataExchange::ComboIndex(QComboBox* combo, int& value) {
  if (failed_) return;
  if (save_)
    value = combo->currentIndex();
  else
    combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
}

// ---- CPropertyPage ---------------------------------------------------------------

bool CPropertyPage::UpdateData(bool save) {
  DataExchange dx(save);
  DoDataExchange(dx);
  return !dx.Failed();
}

// OnInitDialog runs once, before the first OnSetActive.
void CPropertyPage::Activate() {
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
  }
  OnSetActive();
  activatedOnce_ = true;
}

void CPropertyPage::OnSetActive() {
  // Controls are reloaded only from the second activation on; the first one does not reload them
  // here.
  if (activatedOnce_) UpdateData(false);
}

// ---- CDataDialog -----------------------------------------------------------------

CDataDialog::CDataDialog(QWidget* parent) : QDialog(parent) {}

bool CDataDialog::UpdateData(bool save) {
  DataExchange dx(save);
  DoDataExchange(dx);
  return !dx.Failed();
}

void CDataDialog::InitDialog() {
  if (initialised_) return;
  initialised_ = true;
  OnInitDialog();
}

void CDataDialog::showEvent(QShowEvent* event) {
  // Initialisation comes before the opening text is selected, so the selection covers the values
  // shown at that point.
  InitDialog();
  SelectOpeningText(*this);
  QDialog::showEvent(event);
}

void CDataDialog::accept() {
  // On a failure the dialog stays open, with the faulty control focused by Fail.
  if (!UpdateData(true)) return;
  QDialog::accept();
}
