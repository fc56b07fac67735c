/*
 * The board and piece dialog moves its values through CDataDialog's data exchange: the three lists
 * map to selection indices, the check to m_bExternal, and the line to m_strPieceFile. Ticking the
 * check switches which controls can be used: the external file with its browse button, or the
 * built-in piece list. 参照 opens a bitmap file dialog that starts in the folder of the stored piece
 * file.
 */
#include "settings/piece_dlg_qt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/file_commands.h"
#include "settings/env.h"
#include "view/narvo_view.h"

namespace {

// ".BMP", ".bmp" and any other case alike: file types are told without
// regard to case.
constexpr char16_t kBitmapPatterns[] = u"*.[Bb][Mm][Pp]";

// Items are added in the order given, so a list position is the index stored in the matching m_n
// member.
QComboBox* MakeList(QWidget* parent, std::initializer_list<const char16_t*> items) {
  auto* combo = new QComboBox(parent);
  for (const char16_t* item : items) combo->addItem(QString::fromUtf16(item));
  return combo;
}

}  // namespace

CPieceDlg::CPieceDlg(QWidget* parent) : CDataDialog(parent) {
  setWindowTitle(QStringLiteral("盤・駒の設定"));
  m_board = MakeList(this, {u"木目１", u"木目２", u"無地"});
  m_stand = MakeList(this, {u"木目１", u"木目２", u"無地"});
  m_pieces = MakeList(this, {u"小二文字", u"小一文字", u"中二文字", u"大二文字"});
  auto* form = new QFormLayout;
  // The leading ideographic space pads the one-character 盤 label to the width of the two-character
  // labels.
  form->addRow(QStringLiteral("\u3000盤："), m_board);
  form->addRow(QStringLiteral("駒台："), m_stand);
  form->addRow(QStringLiteral("駒："), m_pieces);

  auto* group = new QGroupBox(QStringLiteral("外部駒"), this);
  m_external = new QCheckBox(QStringLiteral("外部駒使用(&G)"), group);
  m_browse = new QPushButton(QStringLiteral("参照(&R)..."), group);
  m_file = new QLineEdit(group);
  m_file->setMinimumWidth(260);
  auto* row = new QHBoxLayout;
  row->addWidget(m_external);
  row->addStretch();
  row->addWidget(m_browse);
  auto* inGroup = new QVBoxLayout(group);
  inGroup->addLayout(row);
  inGroup->addWidget(m_file);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(group);
  layout->addWidget(buttons);

  // Toggling reruns the enabling; browsing fills only the line, and the value is stored on OK
  // through data exchange.
  connect(m_external, &QCheckBox::toggled, this, &CPieceDlg::OnExternalToggled);
  connect(m_browse, &QPushButton::clicked, this, &CPieceDlg::OnBrowse);
}

void CPieceDlg::DoDataExchange(DataExchange& dx) {
  // The indices follow the order of the MakeList calls in the constructor.
  dx.ComboIndex(m_board, m_nBoardKind);
  dx.ComboIndex(m_stand, m_nStandKind);
  dx.ComboIndex(m_pieces, m_nPieceSet);
  dx.Check(m_external, m_bExternal);
  dx.Path(m_file, m_strPieceFile);
}

void CPieceDlg::OnInitDialog() {
  // The base call runs first, so m_bExternal holds its loaded value before the controls are
  // enabled.
  CDataDialog::OnInitDialog();
  EnableForExternal(m_bExternal != 0);
}

void CPieceDlg::EnableForExternal(bool external) {
  // With an external sheet the file and browse controls are on and the built-in piece list is off;
  // without one it is the other way round.
  m_browse->setEnabled(external);
  m_file->setEnabled(external);
  m_pieces->setEnabled(!external);
}

void CPieceDlg::OnExternalToggled() {
  // The check's new state is pulled into m_bExternal before it is read.
  UpdateData(true);
  EnableForExternal(m_bExternal != 0);
}

QString CPieceDlg::BrowseFolder() {
  // Starts from the stored setting, not from the field's text. For "dir/koma.bmp" the result is
  // "dir"; a path without a slash gives an empty folder.
  QString path = QString::fromStdU16String(g_szPieceBmpFile);
  int slash = path.lastIndexOf(u'/');
  return slash < 0 ? QString() : path.left(slash);
}

void CPieceDlg::OnBrowse() {
  FileDialogRequest r;
  r.title = u"外部駒ファイルの設定";
  r.folder = BrowseFolder().toStdU16String();
  r.filters = {{u"BITMAP(*.BMP)", kBitmapPatterns}};
  // Only an accepted dialog (answer 1) with a non-empty name changes the line.
  if (RunFileDialog(g_pView, r).answer == 1 && !r.fileName.empty())
    m_file->setText(QString::fromStdU16String(r.fileName));
}
