// The toolbars under every look: each icon must stand out from its bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QToolBar>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "app/command_table.h"
#include "app/main_frame.h"
#include "app/narvo_app.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/recording_ui.h"

namespace {

// The largest difference in any colour channel between a pixel of the
// button and the button's background (its most common colour).
int IconContrast(const QImage& bar, const QRect& button) {
  std::map<QRgb, int> counts;
  for (int y = button.top(); y <= button.bottom(); ++y)
    for (int x = button.left(); x <= button.right(); ++x) ++counts[bar.pixel(x, y)];
  const QRgb bg = std::max_element(counts.begin(), counts.end(),
                                   [](const auto& a, const auto& b) { return a.second < b.second; })
                      ->first;
  int most = 0;
  for (const auto& [p, n] : counts)
    most = std::max({most, std::abs(qRed(p) - qRed(bg)), std::abs(qGreen(p) - qGreen(bg)),
                     std::abs(qBlue(p) - qBlue(bg))});
  return most;
}

// The buttons that show their text in place of an image.
bool IsTextOnly(int id) { return id == kCmdAppAbout; }

TEST(ToolbarLooks, EveryIconStandsOutFromItsBarInEveryLook) {
  PrivateHome home;
  RecordingUi ui;
  CNarvoApp app;
  ASSERT_TRUE(app.InitInstance({}));
  CMainFrame* f = g_pMainFrame;
  // Every toolbar row of the command table is on its bar; all but the
  // text-only ones have an image, and each of those is measured.
  std::map<QToolBar*, std::vector<std::pair<int, QAction*>>> buttons;
  for (size_t i = 0; i < g_nCommandTableSize; ++i) {
    const CommandEntry& e = g_CommandTable[i];
    if (e.toolbar == kBarNone || IsTextOnly(e.id)) continue;
    QToolBar* bar = e.toolbar == kBarStandard ? f->StandardToolbar() : f->ReplayToolbar();
    QAction* a = f->ActionFor(e.id);
    ASSERT_TRUE(a && bar->actions().contains(a)) << "command " << e.id;
    EXPECT_FALSE(a->icon().isNull()) << "command " << e.id << " has no image";
    buttons[bar].emplace_back(e.id, a);
  }
  ASSERT_EQ(buttons.size(), 2u);
  for (int look = kCmdLookFirst; look <= kCmdLookLast; ++look) {
    f->ActionFor(look)->trigger();
    for (auto& [bar, onBar] : buttons) {
      std::map<QAction*, int> enabled;
      for (bool on : {true, false}) {
        for (QAction* a : bar->actions()) a->setEnabled(on);
        QApplication::processEvents();
        const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (auto [id, a] : onBar) {
          SCOPED_TRACE(testing::Message() << "look " << look << " command " << id << " "
                                          << a->iconText().toStdString() << (on ? " enabled" : " disabled"));
          const int contrast = IconContrast(image, bar->widgetForAction(a)->geometry());
          if (on) {
            EXPECT_GE(contrast, 128);
            enabled[a] = contrast;
          } else {
            // Still there, but plainly fainter than when it can be used.
            EXPECT_GE(contrast, 40);
            EXPECT_LT(contrast, enabled[a] - 20);
          }
        }
      }
    }
  }
  f->UpdateCommandUi();
  EXPECT_TRUE(f->close());
}

}  // namespace
