/*
 * A tabbed settings sheet keeps its own active page index, current_, instead of relying on the tab
 * strip. Every switch goes through SetActivePage, which asks the page being left to agree before
 * the next page is activated. Pages are added first. Begin() then chooses the start page once; it
 * is run by DoModal, by showing, by OK or by a page switch, whichever comes first. OK commits only
 * pages that were initialised, and closing stores the last page in g_nSettingsPage. Opening help
 * and running the dialog go through function slots that can be replaced.
 */
#include "settings/pro_sheet_qt.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/main_frame.h"
#include "app/narvo_app.h"
#include "settings/env.h"

namespace {

// The default help opener.
bool OpenHelpInBrowser(int topic) { return OpenHelpPage(topic); }

HelpOpenFunction& HelpSlot() {
  static HelpOpenFunction slot = OpenHelpInBrowser;
  return slot;
}

SheetRunner& RunnerSlot() {
  static SheetRunner slot;
  return slot;
}

}  // namespace

// Maps a page index to its help topic; pages 2 and 3 share a topic, and any index outside the
// table gets 10010.
int SheetHelpTopic(int pageIndex) {
  static const int topics[] = {10011, 10012, 10013, 10013, 10014, 10015, 10024, 10016,
                               10023, 10017, 10018, 10019, 10020, 10021, 10022};
  if (pageIndex < 0 || pageIndex >= int(std::size(topics))) return 10010;
  return topics[pageIndex];
}

// An empty opener brings back the default. The previous opener is returned so the caller can put
// it back.
HelpOpenFunction SetHelpOpener(HelpOpenFunction opener) {
  HelpOpenFunction previous = HelpSlot();
  HelpSlot() = opener ? std::move(opener) : HelpOpenFunction(OpenHelpInBrowser);
  return previous;
}

bool OpenHelpTopic(int topic) { return HelpSlot()(topic); }

// An empty runner is stored as it is; DoModal then falls back to exec().
SheetRunner SetSheetRunner(SheetRunner runner) {
  SheetRunner previous = RunnerSlot();
  RunnerSlot() = std::move(runner);
  return previous;
}

CProSheet::CProSheet(const QString& caption, QWidget* parent, int startPage)
    : QDialog(parent), startPage_(startPage) {
  setWindowTitle(caption);
  tabs_ = new QTabWidget(this);
  tabs_->setUsesScrollButtons(false);
  tabs_->tabBar()->setExpanding(false);
  buttons_ = new QDialogButtonBox(this);
  buttons_->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons_->addButton(QString::fromUtf16(u"キャンセル"), QDialogButtonBox::RejectRole);
  buttons_->addButton(QString::fromUtf16(u"ヘルプ"), QDialogButtonBox::HelpRole);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons_);
  connect(buttons_, &QDialogButtonBox::accepted, this, &CProSheet::ClickOk);
  connect(buttons_, &QDialogButtonBox::rejected, this, &CProSheet::ClickCancel);
  connect(buttons_, &QDialogButtonBox::helpRequested, this, &CProSheet::ClickHelp);
  connect(tabs_, &QTabWidget::currentChanged, this, &CProSheet::OnTabChanged);
}

void CProSheet::AddPage(CPropertyPage* page, const QString& caption) {
  // Blocked because adding the first tab changes the current index, which would start the sheet
  // through OnTabChanged before all pages are in.
  QSignalBlocker block(tabs_);
  tabs_->addTab(page, caption);
}

int CProSheet::PageCount() const { return tabs_->count(); }

CPropertyPage* CProSheet::Page(int index) const {
  return qobject_cast<CPropertyPage*>(tabs_->widget(index));
}

int CProSheet::ActiveIndex() const { return current_; }

void CProSheet::Begin() {
  // Runs once and needs at least one page; a start page outside the range falls back to page 0.
  if (begun_ || PageCount() == 0) return;
  begun_ = true;
  int start = startPage_ >= 0 && startPage_ < PageCount() ? startPage_ : 0;
  {
    // Blocked so OnTabChanged cannot run SetActivePage before current_ is set.
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(start);
  }
  current_ = start;
  Page(start)->Activate();
}

int CProSheet::DoModal() {
  Begin();
  // An installed runner replaces exec() and gives its result.
  if (RunnerSlot()) return RunnerSlot()(*this);
  return exec();
}

bool CProSheet::SetActivePage(int index) {
  Begin();
  // A request for the current page returns true. An index out of range returns false, unless it
  // happens to equal current_.
  if (index < 0 || index >= PageCount() || index == current_) return index == current_;
  {
    // The strip is put back on the current page first, so a page that refuses to be left keeps the
    // strip showing it.
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(current_);
  }
  if (!Page(current_)->OnKillActive()) return false;
  {
    QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(index);
  }
  current_ = index;
  Page(index)->Activate();
  return true;
}

void CProSheet::OnTabChanged(int index) { SetActivePage(index); }

void CProSheet::ClickOk() {
  Begin();
  // The page on show must agree to be left before anything is committed; if it refuses, the sheet
  // stays open.
  if (current_ >= 0 && !Page(current_)->OnKillActive()) return;
  for (int i = 0; i < PageCount(); ++i)
    if (Page(i)->Initialised()) Page(i)->OnOK();
  done(QDialog::Accepted);
}

void CProSheet::ClickCancel() { done(QDialog::Rejected); }

void CProSheet::ClickHelp() { OpenHelpTopic(SheetHelpTopic(current_)); }

void CProSheet::SetNoHelp() {
  // Turning off help also stops done() from recording the last page.
  settings_ = false;
  for (QAbstractButton* b : buttons_->buttons())
    if (buttons_->buttonRole(b) == QDialogButtonBox::HelpRole) b->hide();
}

void CProSheet::done(int result) {
  if (current_ >= 0 && settings_) g_nSettingsPage = current_;
  QDialog::done(result);
}

void CProSheet::showEvent(QShowEvent* event) {
  Begin();
  // Centred over the main window, never above or left of the screen's origin.
  QWidget* frame = g_pMainFrame ? static_cast<QWidget*>(g_pMainFrame) : parentWidget();
  if (frame) {
    QRect f = frame->window()->frameGeometry();
    QSize s = frameGeometry().size();
    // The dialog is centred on the main window, or on its parent when there is none. Each
    // coordinate is clamped at 0, so a window near the top-left corner is not pushed above or left
    // of the screen.
    int x = std::max(0, f.center().x() - s.width() / 2);
    int y = std::max(0, f.center().y() - s.height() / 2);
    move(x, y);
  }
  // The opening page's first box, not the tab strip, takes the typing.
  if (current_ >= 0) SelectOpeningText(*Page(current_));
  QDialog::showEvent(event);
}
