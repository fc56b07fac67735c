#include "app/tool_menu.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "app/file_commands.h"
#include "app/narvo_app.h"
#include "app/narvo_doc.h"
#include "record/record.h"
#include "record/text.h"
#include "record/ui_port.h"
#include "settings/data_exchange_qt.h"
#include "settings/dialog_runner_qt.h"
#include "settings/folders.h"
#include "view/desktop_launch.h"
#include "view/sounds.h"

namespace {

QString T(const char16_t* s) { return QString::fromUtf16(s); }
QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }
std::u16string U(const QString& s) { return s.toStdU16String(); }

std::u16string ProgramFolderWithSlash() {
  std::u16string folder = g_szProgramFolder;
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  return folder;
}

}  // namespace

std::u16string ExpandToolCodes(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t next = i + 1 < text.size() ? text[i + 1] : 0;
    if (text[i] != u'%' || next == 0) {
      out += text[i];
      continue;
    }
    switch (next) {
      case u'K':
      case u'k': out += g_szRecordFilePath; break;
      case u'N':
      case u'n': out += U(QString::number(g_Record.moveNumber)); break;
      case u'D':
      case u'd': out += ProgramFolderWithSlash(); break;
      case u'%': out += u'%'; break;
      default: out += u'%'; continue;  // the next character is read as it stands
    }
    ++i;
  }
  // Never cut: a cut %K names another file. An argument too long for the
  // system fails to start and is reported.
  return out;
}

QStringList BuildToolArguments(std::u16string_view argumentTemplate) {
  QStringList args = QProcess::splitCommand(Q(std::u16string(argumentTemplate)));
  for (QString& a : args) a = Q(ExpandToolCodes(U(a)));
  return args;
}

// ---- CToolMenuDlg --------------------------------------------------------------------

CToolMenuDlg::CToolMenuDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(T(u"ツールメニュー設定"));
  auto* layout = new QVBoxLayout(this);
  entry_ = new QComboBox(this);
  for (const char16_t* item : {u"メニュー１", u"メニュー２", u"メニュー３", u"メニュー４", u"メニュー５"})
    entry_->addItem(T(item));
  layout->addWidget(entry_);
  auto* grid = new QGridLayout;
  menu_ = new QLineEdit(this);
  command_ = new QLineEdit(this);
  args_ = new QLineEdit(this);
  auto* browse = new QPushButton(T(u"参照(&R)..."), this);
  browse->setAutoDefault(false);
  grid->addWidget(new QLabel(T(u"メニュー表示："), this), 0, 0);
  grid->addWidget(menu_, 0, 1);
  grid->addWidget(new QLabel(T(u"起動プログラム："), this), 1, 0);
  grid->addWidget(command_, 1, 1);
  grid->addWidget(browse, 1, 2);
  grid->addWidget(new QLabel(T(u"引数："), this), 2, 0);
  grid->addWidget(args_, 2, 1);
  layout->addLayout(grid);
  for (const std::u16string& help : {std::u16string(u"%K   棋譜ファイルフルパス"), std::u16string(u"%N  手数"),
                                     FormatU16(u"%%D  %s のパス(/付き)", g_szAppTitle)})
    layout->addWidget(new QLabel(Q(help), this));
  layout->addLayout(OkCancelRow(this));

  connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
  connect(entry_, &QComboBox::currentIndexChanged, this, [this](int index) {
    m_nEntry = index < 0 ? 0 : index;
    LoadEntry();
  });
  // Each keystroke goes into the working copy, so switching entries loses nothing.
  auto keep = [this](QLineEdit* edit, std::u16string* texts) {
    connect(edit, &QLineEdit::textChanged, this, [this, texts](const QString& text) {
      if (!loading_) texts[m_nEntry] = U(text);
    });
  };
  keep(menu_, m_szMenu);
  keep(command_, m_szCommand);
  keep(args_, m_szArgs);
}

void CToolMenuDlg::showEvent(QShowEvent* event) {
  FitFieldsToTexts();
  QDialog::showEvent(event);
  entry_->setCurrentIndex(m_nEntry);
  LoadEntry();
}

void CToolMenuDlg::FitFieldsToTexts() {
  // Each field as wide as the longest text it shows for any entry, within
  // what the screen leaves beside the labels, the button and the margins.
  QLineEdit* fields[] = {menu_, command_, args_};
  int column = 0;
  for (QLineEdit* edit : fields) {
    edit->setMinimumWidth(0);
    column = std::max(column, edit->minimumSizeHint().width());
  }
  layout()->invalidate();
  const int besides = layout()->totalMinimumSize().width() - column;
  // The window's frame, once it has one, takes its part of the screen too.
  const int frame = frameGeometry().width() - geometry().width();
  const int room = (screen() ? screen()->availableGeometry().width() : 800) - frame;
  const int most = std::max(column, room - besides);
  auto fit = [most](QLineEdit* edit, const std::u16string* texts) {
    int width = 0;
    for (int i = 0; i < kToolEntryCount; ++i) width = std::max(width, LineEditWidthFor(edit, Q(texts[i])));
    edit->setMinimumWidth(std::min(width, most));
  };
  fit(menu_, m_szMenu);
  fit(command_, m_szCommand);
  fit(args_, m_szArgs);
  layout()->activate();
  adjustSize();
}

void CToolMenuDlg::LoadEntry() {
  loading_ = true;
  menu_->setText(Q(m_szMenu[m_nEntry]));
  command_->setText(Q(m_szCommand[m_nEntry]));
  args_->setText(Q(m_szArgs[m_nEntry]));
  loading_ = false;
}

void CToolMenuDlg::Browse() {
  FileDialogRequest r;
  r.title = u"起動プログラムの設定";
  r.filters = {{u"プログラム(*)", u"*"}};
  const std::u16string& program = m_szCommand[m_nEntry];
  size_t slash = program.rfind(u'/');
  if (slash != std::u16string::npos) r.folder = program.substr(0, slash);
  FileDialogResult answer = RunFileDialog(nullptr, r);
  if (answer.answer == 1) {
    command_->setText(Q(r.fileName));  // kept by the change handler
  } else if (answer.answer < 0) {
    ShowMessage(FormatU16(u"GetOpenFileName でエラー #%ld が発生しました", answer.errorCode),
                kMbOk | kMbIconError, u"警告");
  }
}

void CToolMenuDlg::accept() {
  // Programs and arguments name files: held whole, never cut. One too long
  // for its setting is refused with its entry shown and its field chosen.
  for (int i = 0; i < kToolEntryCount; ++i) {
    if (EnvPathFits(m_szCommand[i]) && EnvPathFits(m_szArgs[i])) continue;
    entry_->setCurrentIndex(i);
    DataExchange dx(true);
    dx.Path(command_, m_szCommand[i]);
    dx.Path(args_, m_szArgs[i]);
    return;
  }
  for (std::u16string& menu : m_szMenu) CutToCapacity(menu, kEnvTextCapacity);
  QDialog::accept();
}

void EditToolMenu() {
  CToolMenuDlg dlg(DialogOwner());
  for (int i = 0; i < kToolEntryCount; ++i) {
    dlg.m_szMenu[i] = g_szToolMenu[i];
    dlg.m_szCommand[i] = g_szToolCommand[i];
    dlg.m_szArgs[i] = g_szToolArgs[i];
  }
  if (RunModalDialog(dlg) != QDialog::Accepted) return;
  for (int i = 0; i < kToolEntryCount; ++i) {
    g_szToolMenu[i] = dlg.m_szMenu[i];
    g_szToolCommand[i] = dlg.m_szCommand[i];
    g_szToolArgs[i] = dlg.m_szArgs[i];
  }
}

int RunToolMenu(int entry) {
  if (entry < 0 || entry >= kToolEntryCount) return -1;
  const std::u16string program = g_szToolCommand[entry];
  const std::u16string failed =
      FormatU16(u"起動に失敗しました。(%s %s)", program.c_str(), ExpandToolCodes(g_szToolArgs[entry]).c_str());
  // Never through a shell: what a path holds is never read as a command.
  std::vector<std::string> arguments;
  for (const QString& a : BuildToolArguments(g_szToolArgs[entry]))
    arguments.push_back(QFile::encodeName(a).toStdString());
  const std::string path = QFile::encodeName(Q(program)).toStdString();
  // A tool that ends with an error this soon did not get going (a bad
  // argument, a missing library); how it ends later is its own affair.
  constexpr int kWatchMs = 5000;
  const int error = StartWatchedProgram(path, arguments, kWatchMs, [failed, path](int status) {
    Sounds().Beep();
    ShowMessage(failed + ProgramEndText(path, status), kMbOk | kMbIconError);
  });
  if (error == 0) return 0;
  Sounds().Beep();
  // Why, as every start of another program says it: not installed, no
  // rights, too long.
  ShowMessage(failed + u"\n" + OpenerFailureReason(path, error, 0), kMbOk | kMbIconError);
  return -1;
}
