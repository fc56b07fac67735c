// The FTP transfer's box in tests: 中止 pressed in it as a user presses it,
// and the boxes there are.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>

// Presses 中止 in the transfer's box, at once when it shows, else as soon as
// it does.
class StopPresser : public QObject {
 public:
  void Press() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QProgressDialog*>(w)) {
        if (box->isVisible()) Click(box);
        else box->installEventFilter(this);
      }
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (auto* box = qobject_cast<QProgressDialog*>(o); box && e->type() == QEvent::Show) {
      box->removeEventFilter(this);
      QMetaObject::invokeMethod(box, [box] { Click(box); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  static void Click(QProgressDialog* box) {
    EXPECT_EQ(box->windowTitle(), QString::fromUtf16(u"FTP転送"));
    auto* button = box->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf16(u"中止"));
    button->click();
  }
};

// The transfer boxes there are, shown or not.
inline int ProgressBoxes() {
  const QWidgetList windows = QApplication::topLevelWidgets();
  return int(std::count_if(windows.begin(), windows.end(),
                           [](QWidget* w) { return qobject_cast<QProgressDialog*>(w) != nullptr; }));
}
