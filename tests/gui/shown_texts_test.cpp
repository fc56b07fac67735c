// What a user is shown with fresh settings, as shown: every field of the
// settings pages and of the tool menu dialog holds its whole text, the
// toolbar buttons show an icon and a plain tip, and no text names a Windows
// program, a Windows path or the program by another name. With
// NARVO_RENDER_DIR set, each page and dialog is saved there as a PNG.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/game_play.h"
#include "app/main_frame.h"
#include "app/narvo_app.h"
#include "app/tool_menu.h"
#include "settings/comment_dialogs_qt.h"
#include "settings/dialog_runner_qt.h"
#include "settings/info_dialogs_qt.h"
#include "settings/new_game_sheet_qt.h"
#include "settings/pro_sheet_qt.h"
#include "settings/settings_pages_qt.h"
#include "settings/settings_sheet_qt.h"
#include "settings/siori_dialogs_qt.h"
#include "settings/small_dialogs_qt.h"
#include "settings/tree_dialog_qt.h"
#include "view/narvo_view.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/recording_ui.h"

using namespace Qt::StringLiterals;

namespace {

// The program started on a fresh home, as a user first meets it.
class ShownTextsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(app_.InitInstance({}));
    SetCtrlHeldQuery([] { return true; });  // the hidden option shown too
  }
  void TearDown() override {
    SetCtrlHeldQuery(nullptr);
    SetSheetRunner(nullptr);
    SetDialogScript(nullptr);
    if (g_pMainFrame) {
      EXPECT_TRUE(g_pMainFrame->close());
    }
  }

  // Calls look with each dialog a user can open, shown and laid out with
  // fresh settings: every page of a sheet, and the tool menu dialog on each
  // of its entries.
  static void ForEachDialog(const std::function<void(const std::string& where, QWidget* shown)>& look) {
    std::string name;
    int looks = 0;
    auto see = [&](const std::string& part, QWidget* shown) {
      QApplication::processEvents();
      ++looks;
      look(name + " " + part, shown);
    };
    SetSheetRunner([&](CProSheet& sheet) {
      sheet.show();
      for (int i = 0; i < sheet.PageCount(); ++i) {
        sheet.SetActivePage(i);
        see(sheet.Tabs()->tabText(i).toStdString(), sheet.Page(i));
      }
      sheet.ClickCancel();
      return sheet.result();
    });
    SetDialogScript([&](QDialog& d) {
      if (auto* tools = dynamic_cast<CToolMenuDlg*>(&d)) {
        for (int i = 0; i < kToolEntryCount; ++i) {
          tools->EntryCombo()->setCurrentIndex(i);
          see(std::to_string(i + 1), &d);
        }
      } else {
        see(d.windowTitle().toStdString(), &d);
      }
      d.reject();
      return d.result();
    });
    int number = 0;
    NewGameValues game;
    const std::pair<const char*, std::function<void()>> openers[] = {
        {"設定", [] { DoSettingsSheet(g_pView); }},
        {"ツールメニュー設定", [] { EditToolMenu(); }},
        {"対局", [&] { RunNewGameSheet(g_pView, game); }},
        {"棋譜情報", [] { EditGameInfo(g_pView); }},
        {"詰将棋情報", [] { EditProblemInfo(g_pView); }},
        {"対局者名", [] { EditPlayerNames(g_pView); }},
        {"コメント", [] { EditMoveComment(g_pView, 0); }},
        {"消費時間", [] { EditConsumedTime(g_pView, 0); }},
        {"指定手数へ", [&] { AskMoveNumberByDialog(0, number); }},
        {"しおり", [] { RegisterSiori(g_pView); }},
        {"棋譜ツリー", [] { AskVariationTreeLayout(); }},
    };
    for (const auto& [opener, open] : openers) {
      name = opener;
      const int before = looks;
      open();
      EXPECT_GT(looks, before) << name << " did not open";
    }
    SetSheetRunner(nullptr);
    SetDialogScript(nullptr);
  }

  RecordingUi ui_;
  PrivateHome home_;
  CNarvoApp app_;
};

// The width a line edit draws its text in: its contents less the text
// margins and the edit's own two pixels each side.
int LineEditRoom(const QLineEdit* e) {
  QStyleOptionFrame opt;
  opt.initFrom(e);
  opt.rect = e->rect();
  opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
  opt.midLineWidth = 0;
  opt.state |= QStyle::State_Sunken;
  opt.features = QStyleOptionFrame::None;
  const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
  return r.width() - 2 * 2;
}

// Every visible field, label and button of shown that cannot show its whole text.
std::vector<std::string> CutTexts(QWidget* shown) {
  std::vector<std::string> cut;
  for (QWidget* w : shown->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(shown)) continue;
    QString text;
    bool whole = true;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      text = e->text();
      whole = e->fontMetrics().horizontalAdvance(text) + 1 <= LineEditRoom(e);  // the cursor's pixel
    } else if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable()) {
      QStyleOptionComboBox opt;
      opt.initFrom(c);
      opt.frame = c->hasFrame();
      opt.currentText = text = c->currentText();
      const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
      whole = c->fontMetrics().horizontalAdvance(text) <= field.width();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      text = p->toPlainText();
      whole = p->verticalScrollBar()->maximum() == 0 && p->horizontalScrollBar()->maximum() == 0;
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      text = l->text();
      whole = l->width() >= l->sizeHint().width();
    } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !qobject_cast<QToolButton*>(w)) {
      text = b->text();
      whole = b->width() >= b->sizeHint().width();
    }
    if (!whole) cut.push_back(std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\"");
  }
  return cut;
}

// Every text of shown's widgets: labels, buttons, fields, list items, tips.
QStringList TextsOf(QWidget* shown) {
  QStringList texts{shown->windowTitle()};
  for (QWidget* w : shown->findChildren<QWidget*>()) {
    texts << w->toolTip();
    if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) texts << e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) texts << p->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
    if (auto* t = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < t->count(); ++i) texts << t->tabText(i);
  }
  return texts;
}

// Names that have no place on this desktop: Windows programs, paths and
// folder names, and the program under any name but its own.
void ExpectNoForeignNames(const std::string& where, const QStringList& texts) {
  static const QRegularExpression foreign(uR"(\.exe\b|[A-Za-z]:\\|\\|Program Files|マイ[ 　]?(ドキュメント|ピクチャ)|Narvo|NARVO|Velmar)"_s,
                                          QRegularExpression::CaseInsensitiveOption);
  for (const QString& t : texts) EXPECT_FALSE(foreign.match(t).hasMatch()) << where << ": " << t.toStdString();
}

TEST_F(ShownTextsTest, EveryFieldHoldsItsText) {
  ForEachDialog([](const std::string& where, QWidget* shown) {
    for (const std::string& cut : CutTexts(shown)) ADD_FAILURE() << where << ": " << cut;
    if (const char* dir = std::getenv("NARVO_RENDER_DIR"))
      shown->window()->grab().save(QString::fromUtf8(dir) + "/" + QString::fromStdString(where) + ".png");
  });
}

TEST_F(ShownTextsTest, NoTextNamesAWindowsProgramOrAnotherName) {
  ForEachDialog([](const std::string& where, QWidget* shown) { ExpectNoForeignNames(where, TextsOf(shown)); });
  QStringList actions;
  for (QAction* a : g_pMainFrame->findChildren<QAction*>()) actions << a->text() << a->iconText() << a->toolTip();
  ExpectNoForeignNames("メニュー", actions);
}

// A toolbar button shows its icon or, without one, its text; text and tip
// are plain words, without the menu's mnemonic, key or dots.
TEST_F(ShownTextsTest, ToolbarButtonsShowAnIconOrAPlainLabel) {
  static const QRegularExpression menuMarks(uR"(&|\([A-Z0-9]\)|\.\.\.|\t)"_s);
  CMainFrame* f = g_pMainFrame;
  if (const char* dir = std::getenv("NARVO_RENDER_DIR")) {
    f->UpdateCommandUi();
    f->grab().save(QString::fromUtf8(dir) + "/main-window.png");
  }
  f->ActionFor(kCmdFullScreen)->trigger();  // its bar too
  f->UpdateCommandUi();
  int buttons = 0;
  for (QToolBar* bar : f->findChildren<QToolBar*>()) {
    for (QAction* a : bar->actions()) {
      auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
      if (!button) continue;
      ++buttons;
      SCOPED_TRACE(bar->windowTitle().toStdString() + ": " + a->text().toStdString());
      for (const QString& shown : {button->text(), button->toolTip()}) {
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_FALSE(menuMarks.match(shown).hasMatch()) << shown.toStdString();
      }
    }
  }
  EXPECT_GT(buttons, 0);
  f->ActionFor(kCmdFullScreen)->trigger();
}

// Template boxes sized to the lines they hold never take the settings sheet
// past the screen: templates of many lines at a large font open the sheet no
// taller than the screen, or than it is with the usual templates.
TEST_F(ShownTextsTest, BoxesSizedToTheirLinesStayOnTheScreen) {
  const QFont before = QApplication::font();
  QFont large = before;
  large.setPointSize(14);
  QApplication::setFont(large);
  auto sheetHeight = [](QRect& room) {
    int height = 0;
    SetSheetRunner([&](CProSheet& sheet) {
      sheet.show();
      sheet.SetActivePage(5);
      QApplication::processEvents();
      room = sheet.screen()->availableGeometry();
      height = sheet.frameGeometry().height();
      sheet.ClickCancel();
      return sheet.result();
    });
    DoSettingsSheet(g_pView);
    SetSheetRunner(nullptr);
    return height;
  };
  QRect room;
  const int usual = sheetHeight(room);
  std::u16string many;
  for (int i = 0; i < 12; ++i) many += u"印刷：%y %t%c";
  g_szPrintBoardHeader = g_szPrintRecordHeader = many;
  const int grown = sheetHeight(room);
  QApplication::setFont(before);
  ASSERT_FALSE(room.isEmpty());
  EXPECT_LE(grown, std::max(usual, room.height())) << "usual " << usual;
}

}  // namespace
