/*
 * Registers the program's record file types with the user's XDG desktop. It writes a
 * shared-mime-info package, icons and a desktop entry under the data home, then runs the desktop's
 * update helpers and makes the entry the default for each type. Registration stops at the first
 * failed write or helper, after reporting it. DesktopExecLine builds the quoted Exec value that
 * both the registered entry and the desktop shortcut use.
 */
#include "app/file_types.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "record/text.h"
#include "record/ui_port.h"
#include "settings/folders.h"
#include "view/busy_wait.h"

namespace {

struct FileType {
  const char* ext;
  const char16_t* description;
};
// The extension of each entry gives its MIME type, icon name and glob, and its description becomes
// the MIME comment.
const FileType kFileTypes[] = {
    {"zrf", u"Dovu 棋譜"},         {"zr2", u"Dovu 棋譜2"},         {"dovu", u"Dovu 棋譜 UTF-8"},
    {"zr2u", u"Dovu 棋譜2 UTF-8"}, {"bod", u"Dovu 盤面"},          {"csa", u"Dovu CSA棋譜"},
};
const char kDesktopFileName[] = "sorvane-v7.desktop";
const char kMimeFileName[] = "sorvane-v7.xml";
const char kAppIcon[] = "sorvane-v7";

QString MimeType(const FileType& t) { return QStringLiteral("application/x-dovu-") + t.ext; }
QString IconName(const FileType& t) { return QStringLiteral("application-x-dovu-") + t.ext; }

QString DataHome() {
  // An empty or unset XDG_DATA_HOME falls back to the XDG default under the home folder.
  QByteArray env = qgetenv("XDG_DATA_HOME");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  return QDir::homePath() + "/.local/share";
}

QString XmlEscaped(const QString& s) { return s.toHtmlEscaped(); }

void ReportWriteFailure(const QString& path) {
  ShowMessage(u"ファイル(" + path.toStdU16String() + u")を書き込めません。", kMbOk | kMbIconError);
}

// Writes the file with its folder; a failure is reported by its name.
bool WriteChecked(const QString& path, const QByteArray& bytes) {
  // The result of mkpath is not checked: if the folder is missing, the write that follows fails
  // and is reported instead.
  QDir().mkpath(QFileInfo(path).path());
  if (WriteFileBytes(path.toStdU16String(), bytes.toStdString())) return true;
  ReportWriteFailure(path);
  return false;
}

// Runs one of the desktop's helpers; a failure is reported with what it
// works on. A helper may take a while on a large database: the windows go
// on painting meanwhile, and what the user gives is held until it is done.
bool RunChecked(const QString& program, const QStringList& args, const QString& target) {
  BusyWait busy;
  QProcess p;
  QEventLoop loop;
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  // After 30 seconds the loop quits with the helper still running, and the check below then counts
  // it as a failure.
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  p.start(program, args);
  // A process that never started skips the wait and fails the check below through its error.
  if (p.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
  // Success needs the process finished with no recorded error, a normal exit and exit code 0.
  if (p.state() == QProcess::NotRunning && p.error() == QProcess::UnknownError &&
      p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
    return true;
  ReportWriteFailure(target);
  return false;
}

QByteArray MimeXml() {
  QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (const FileType& t : kFileTypes) {
    xml += "  <mime-type type=\"" + MimeType(t) + "\">\n";
    xml += "    <comment>" + XmlEscaped(QString::fromUtf16(t.description)) + "</comment>\n";
    xml += "    <icon name=\"" + IconName(t) + "\"/>\n";
    xml += QStringLiteral("    <glob pattern=\"*.%1\"/>\n").arg(t.ext);
    xml += "  </mime-type>\n";
  }
  xml += "</mime-info>\n";
  return xml.toUtf8();
}

QByteArray DesktopEntry(bool withTypes) {
  const std::u16string& program = g_szModulePath;
  QString text = "[Desktop Entry]\nType=Application\nName=Sorvane V7\n";
  text += "Exec=" + QString::fromStdU16String(DesktopExecLine(program, u"%f")) + "\n";
  text += QStringLiteral("Icon=%1\nTerminal=false\nCategories=Game;BoardGame;\n").arg(kAppIcon);
  // The Print action passes "/p" before the file. It is added only together with the MIME types,
  // so the desktop shortcut gets a plain open entry.
  if (withTypes) {
    text += "MimeType=";
    for (const FileType& t : kFileTypes) text += MimeType(t) + ";";
    text += "\nActions=Print;\n\n[Desktop Action Print]\nName=印刷\n";
    text += "Exec=" + QString::fromStdU16String(DesktopExecLine(program, u"/p %f")) + "\n";
  }
  return text.toUtf8();
}

bool CopyIcon(const QString& resource, const QString& path) {
  QFile in(resource);
  if (!in.open(QIODevice::ReadOnly)) return true;  // a build without icons still registers
  return WriteChecked(path, in.readAll());
}

}  // namespace

// For example, the path /a/x$ becomes "/a/x\$" inside the quotes, then "/a/x\\$" once each
// backslash is doubled, giving "/a/x\\$" %f with trailing "%f". A path holding 50% gives 50%%.
std::u16string DesktopExecLine(const std::u16string& path, const std::u16string& trailing) {
  // Quoted with the launcher's escapes inside the quotes, then the string
  // value's own escape of the backslash; "%" is doubled for the field codes.
  std::u16string quoted = u"\"";
  for (char16_t c : path) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    if (c == u'%') quoted += u'%';
    quoted += c;
  }
  quoted += u'"';
  std::u16string value;
  for (char16_t c : quoted) {
    if (c == u'\\') value += u'\\';
    value += c;
  }
  return value + u" " + trailing;
}

// Order matters: the MIME package and icons exist before update-mime-database runs, and the
// desktop entry exists before update-desktop-database runs and before xdg-mime names it the
// default. Returns 0 when every step succeeds and -1 at the first failure, which has already been
// reported.
int RegisterFileTypes() {
  const QString data = DataHome();
  const QString mimeFolder = data + "/mime";
  const QString appFolder = data + "/applications";
  const QString iconFolder = data + "/icons/hicolor/256x256";
  if (!WriteChecked(mimeFolder + "/packages/" + kMimeFileName, MimeXml())) return -1;
  // Every type shares one document icon, copied under each type's own icon name.
  for (const FileType& t : kFileTypes)
    if (!CopyIcon(":/icons/narvo_doc.png", iconFolder + "/mimetypes/" + IconName(t) + ".png")) return -1;
  if (!CopyIcon(":/icons/narvo.png", iconFolder + "/apps/" + kAppIcon + ".png")) return -1;
  if (!RunChecked("update-mime-database", {mimeFolder}, mimeFolder)) return -1;
  const QString desktopFile = appFolder + "/" + kDesktopFileName;
  if (!WriteChecked(desktopFile, DesktopEntry(true))) return -1;
  if (!RunChecked("update-desktop-database", {appFolder}, appFolder)) return -1;
  for (const FileType& t : kFileTypes)
    if (!RunChecked("xdg-mime", {"default", kDesktopFileName, MimeType(t)}, desktopFile)) return -1;
  Ui().PlayWarningSound();
  return 0;
}

int CreateDesktopShortcut() {
  // Qt reads the user's desktop folder from user-dirs.dirs itself: no
  // helper that a system may lack, and no wait for one.
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // Returns 1, without a message, when Qt finds no desktop folder.
  if (desktop.isEmpty()) return 1;
  const QString link = desktop + "/Sorvane V7.desktop";
  if (!WriteChecked(link, DesktopEntry(false))) return -1;
  // The execute bits are added to the file's existing permissions; failing to set them is reported
  // like a write failure.
  if (!QFile::setPermissions(link, QFile::permissions(link) | QFile::ExeOwner | QFile::ExeGroup |
                                       QFile::ExeOther)) {
    ReportWriteFailure(link);
    return -1;
  }
  Ui().PlayWarningSound();
  return 0;
}
