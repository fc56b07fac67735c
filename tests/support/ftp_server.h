// A real FTP server for tests and benchmarks: pyftpdlib on 127.0.0.1, on a
// free port, serving a folder to user "taro" with password "secret".
#pragma once
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A port nobody listens on (for a connection that must fail).
inline int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// A writable server whose data connections, once opened, are never read:
// an upload to it stalls as on a server that hangs.
inline constexpr char kStallingFtpServer[] = R"(
import socket, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, DTPHandler
from pyftpdlib.servers import FTPServer
class Stalling(DTPHandler):
    def handle_read_event(self):
        self.del_channel()
a = DummyAuthorizer()
a.add_user('taro', 'secret', sys.argv[2], perm='elradfmwMT')
FTPHandler.authorizer = a
FTPHandler.dtp_handler = Stalling
FTPServer(socket.socket(fileno=int(sys.argv[1])), FTPHandler).serve_forever()
)";

// A writable server that takes the file and its new name but never answers
// the goodbye (QUIT), holding the connection open.
inline constexpr char kSilentGoodbyeFtpServer[] = R"(
import socket, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
class Silent(FTPHandler):
    def ftp_QUIT(self, line):
        pass
a = DummyAuthorizer()
a.add_user('taro', 'secret', sys.argv[2], perm='elradfmwMT')
Silent.authorizer = a
FTPServer(socket.socket(fileno=int(sys.argv[1])), Silent).serve_forever()
)";

// A server that takes each connection, says nothing for a second and drops it.
inline constexpr char kDroppingFtpServer[] = R"(
import socket, sys, time
s = socket.socket(fileno=int(sys.argv[1]))
while True:
    c, _ = s.accept()
    time.sleep(1)
    c.close()
)";

// pyftpdlib with the permissions argv[3]; each command named in argv[4]
// (e.g. STOR; "-" none) waits until a byte can be read from the pipe
// argv[5]: one byte lets one through.
inline constexpr char kPlainFtpServer[] = R"(
import os, socket, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
class Holding(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        if cmd == sys.argv[4]:
            gate = os.open(sys.argv[5], os.O_RDONLY)
            os.read(gate, 1)
            os.close(gate)
        FTPHandler.pre_process_command(self, line, cmd, arg)
a = DummyAuthorizer()
a.add_user('taro', 'secret', sys.argv[2], perm=sys.argv[3])
Holding.authorizer = a
FTPServer(socket.socket(fileno=int(sys.argv[1])), Holding).serve_forever()
)";

// pyftpdlib serving `root` to user "taro" with password "secret".
class FtpServer {
 public:
  enum Mode { kReadOnly, kWritable, kStalling, kSilentGoodbye, kDropping };
  FtpServer(const std::string& root, bool writable) : FtpServer(root, writable ? kWritable : kReadOnly) {}
  // With `held` (read-only or writable only), the server answers no command
  // of that name until the test lets it through with Release.
  FtpServer(const std::string& root, Mode mode, const std::string& held = {}) {
    // The server is handed a socket that already listens: no other program
    // can take its port between the choice and the server's start, and a
    // connection made before the server is up waits in the backlog.
    const int listening = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listening, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listening, 16);
    socklen_t len = sizeof a;
    getsockname(listening, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    if (!held.empty()) OpenGate();
    pid_ = fork();
    if (pid_ == 0) {
      const std::string dir = root, fd = std::to_string(listening);
      const char* script = mode == kStalling         ? kStallingFtpServer
                           : mode == kSilentGoodbye ? kSilentGoodbyeFtpServer
                           : mode == kDropping      ? kDroppingFtpServer
                                                    : kPlainFtpServer;
      std::vector<const char*> args = {"/usr/bin/python3", "-c", script, fd.c_str(), dir.c_str()};
      if (script == kPlainFtpServer)
        args.insert(args.end(), {mode == kWritable ? "elradfmwMT" : "elr", held.empty() ? "-" : held.c_str(),
                                 gate_.c_str()});
      args.push_back(nullptr);
      freopen("/dev/null", "w", stderr);
      execv(args[0], const_cast<char* const*>(args.data()));
      _exit(127);
    }
    close(listening);
  }
  ~FtpServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    if (gateFd_ >= 0) {
      close(gateFd_);
      unlink(gate_.c_str());
      rmdir(gate_.substr(0, gate_.rfind('/')).c_str());
    }
  }
  int Port() const { return port_; }
  // Lets `count` held commands through, now or when they come.
  void Release(int count = 1) {
    const std::string bytes(size_t(count), 'g');
    if (write(gateFd_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::perror("ftp gate");
  }

 private:
  // The test keeps the pipe open for reading and writing: the server's open
  // never blocks, and its read waits for the test's bytes.
  void OpenGate() {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/ftp-gate-XXXXXX";
    if (!mkdtemp(dir.data())) return;
    gate_ = dir + "/gate";
    if (mkfifo(gate_.c_str(), 0600) == 0) gateFd_ = open(gate_.c_str(), O_RDWR | O_CLOEXEC);
  }

  int port_ = 0;
  pid_t pid_ = -1;
  std::string gate_;
  int gateFd_ = -1;
};

