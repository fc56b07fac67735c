// The user's tools: arguments built without a shell from paths that hold
// blanks, quotes and shell syntax, the codes, the failure message, and the
// dialog's working copy, Cancel, programs held whole and menu texts cut at 255
// (never inside a character).
#include "app/tool_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include "app/file_commands.h"
#include "app/narvo_doc.h"
#include "record/record.h"
#include "settings/dialog_runner_qt.h"
#include "settings/env.h"
#include "settings/folders.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/recording_ui.h"

namespace {

class ToolMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEnvDefaults();
    InitRecordPool(g_Record, 100);
    g_Record.moveNumber = 37;
    savedFolder = g_szProgramFolder;
    g_szProgramFolder = u"/opt/narvo/";
    root = home.Path();
  }
  void TearDown() override {
    SetDialogScript(nullptr);
    g_szProgramFolder = savedFolder;
    g_szRecordFilePath.clear();
    FreeRecordPool(g_Record);
    ResetEnvDefaults();
  }
  PrivateHome home;
  QString root;
  std::u16string savedFolder;
  RecordingUi ui;
};

// Waits for the stand-in's output (it runs detached).
QStringList ReadWhenWritten(const QString& path) {
  QElapsedTimer t;
  t.start();
  while (!QFile::exists(path) && t.elapsed() < 10000) QThread::msleep(20);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(f.readAll());
  text.chop(1);
  return text.split('\n');
}

TEST_F(ToolMenuTest, StartsTheProgramWithEachArgumentWhole) {
  QDir().mkpath(root + "/my tools");
  const QString tool = root + "/my tools/echo args";
  {
    QFile f(tool);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nout=\"$(dirname \"$0\")/out\"\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\nmv \"$out.part\" \"$out\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  const QString file = root + "/rec dir/a \"q\" $(touch " + root + "/pwned); b.zrf";
  g_szRecordFilePath = file.toStdU16String();
  g_szToolCommand[2] = tool.toStdU16String();
  g_szToolArgs[2] = u"\"%K\" +%N %D \"%k\" %% 50%x %";
  ASSERT_EQ(RunToolMenu(2), 0);
  EXPECT_EQ(ReadWhenWritten(root + "/my tools/out"),
            (QStringList{file, "+37", "/opt/narvo/", file, "%", "50%x", "%"}));
  EXPECT_FALSE(QFile::exists(root + "/pwned"));
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ToolMenuTest, CodesAndTheFailureMessage) {
  g_szRecordFilePath = u"/r/a.zrf";
  EXPECT_EQ(ExpandToolCodes(u"%%N|%n|%K|%d|%q|%"), u"%N|37|/r/a.zrf|/opt/narvo/|%q|%");
  g_szToolCommand[0] = u"/nonexistent/editor";
  g_szToolArgs[0] = u"\"%K\"";
  EXPECT_EQ(RunToolMenu(0), -1);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            u"起動に失敗しました。(/nonexistent/editor \"/r/a.zrf\")\n/nonexistent/editor がインストールされていません。");
  EXPECT_EQ(ui.boxes[0].flags & 0xF0, kMbIconError);
}

// The first entry as it comes (the desktop's terminal) on a system without
// one, and as an old settings file has it (a Windows program): each fails
// with a box that says why, and nothing else happens.
TEST_F(ToolMenuTest, AMissingTerminalOrAWindowsProgramIsToldAsNotInstalled) {
  g_szRecordFilePath = u"/r/a.zrf";
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(root));
  EXPECT_EQ(RunToolMenu(0), -1);
  qputenv("PATH", path);
  ReadEnvBytes("ツールコマンド1  : \"C:\\Windows\\Notepad.exe\"\r\nツール引数1      : \"\\\"%K\\\"\"\r\n");
  EXPECT_EQ(RunToolMenu(0), -1);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text,
            u"起動に失敗しました。(x-terminal-emulator -e editor \"/r/a.zrf\")\n"
            u"x-terminal-emulator がインストールされていません。");
  EXPECT_EQ(ui.boxes[1].text,
            u"起動に失敗しました。(C:\\Windows\\Notepad.exe \"/r/a.zrf\")\n"
            u"C:\\Windows\\Notepad.exe がインストールされていません。");
}

TEST_F(ToolMenuTest, DialogKeepsEditsAcrossEntriesAndProgramsWhole) {
  const std::u16string longProgram(300, u'x');
  SetDialogScript([&](QDialog& d) {
    auto& dlg = static_cast<CToolMenuDlg&>(d);
    EXPECT_EQ(dlg.MenuEdit()->text().toStdU16String(), g_szToolMenu[0]);
    dlg.EntryCombo()->setCurrentIndex(2);
    dlg.MenuEdit()->setText("mine");
    dlg.CommandEdit()->setText(QString::fromStdU16String(longProgram));
    dlg.EntryCombo()->setCurrentIndex(3);
    EXPECT_EQ(dlg.MenuEdit()->text().toStdU16String(), g_szToolMenu[3]);
    dlg.MenuEdit()->setText(QString(254, u'm') + QString::fromStdU16String(u"𠮷") + QString(40, u'm'));
    dlg.EntryCombo()->setCurrentIndex(2);
    EXPECT_EQ(dlg.MenuEdit()->text(), "mine");
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
      if (b->text() == "OK") b->click();
    return dlg.result();
  });
  EditToolMenu();
  EXPECT_EQ(g_szToolMenu[2], u"mine");
  EXPECT_EQ(g_szToolCommand[2], longProgram);
  EXPECT_EQ(g_szToolMenu[3], std::u16string(254, u'm'));  // never half a character

  SetDialogScript([](QDialog& d) {
    auto& dlg = static_cast<CToolMenuDlg&>(d);
    dlg.MenuEdit()->setText("other");
    d.reject();
    return d.result();
  });
  EditToolMenu();
  EXPECT_NE(g_szToolMenu[0], u"other");
  EXPECT_EQ(g_szToolMenu[2], u"mine");
}

// Fields sized to their texts never take the dialog past the screen, at any
// font size: long programs and arguments at a large font.
TEST_F(ToolMenuTest, FieldsSizedToTheirTextsStayOnTheScreen) {
  const QFont before = QApplication::font();
  QFont large = before;
  large.setPointSize(20);
  QApplication::setFont(large);
  g_szToolCommand[1] = u"/" + std::u16string(2000, u'x');
  g_szToolArgs[3] = std::u16string(2000, u'y');
  QRect room, shown;
  SetDialogScript([&](QDialog& d) {
    d.show();
    room = d.screen()->availableGeometry();
    shown = d.frameGeometry();
    d.reject();
    return d.result();
  });
  EditToolMenu();
  QApplication::setFont(before);
  ASSERT_FALSE(room.isEmpty());
  EXPECT_LE(shown.width(), room.width());
}

}  // namespace
