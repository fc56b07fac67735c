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

// pyftpdlib with the permissions argv[3]; each time a command named argv[4]
// comes (e.g. STOR; "-" none), the server writes its name and a line end to
// the socket argv[5] and reads one byte from it: "d" drops the connection,
// anything else carries the command out and answers.
inline constexpr char kPlainFtpServer[] = R"(
import os, socket, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
class Holding(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        if cmd == sys.argv[4]:
            gate = int(sys.argv[5])
            os.write(gate, (cmd + '\n').encode())
            if os.read(gate, 1) == b'd':
                self.close()
                return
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
  // of that name until the test lets it through with Release; HeldFd tells
  // when it holds one.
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
    int ends[2] = {-1, -1};
    if (!held.empty() && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) gateFd_ = ends[0];
    pid_ = fork();
    if (pid_ == 0) {
      // The server's own end stays open across the exec.
      if (ends[1] >= 0) fcntl(ends[1], F_SETFD, 0);
      const std::string dir = root, fd = std::to_string(listening), gate = std::to_string(ends[1]);
      const char* script = mode == kStalling         ? kStallingFtpServer
                           : mode == kSilentGoodbye ? kSilentGoodbyeFtpServer
                           : mode == kDropping      ? kDroppingFtpServer
                                                    : kPlainFtpServer;
      std::vector<const char*> args = {"/usr/bin/python3", "-c", script, fd.c_str(), dir.c_str()};
      if (script == kPlainFtpServer)
        args.insert(args.end(), {mode == kWritable ? "elradfmwMT" : "elr", held.empty() ? "-" : held.c_str(),
                                 gate.c_str()});
      args.push_back(nullptr);
      freopen("/dev/null", "w", stderr);
      execv(args[0], const_cast<char* const*>(args.data()));
      _exit(127);
    }
    close(listening);
    if (ends[1] >= 0) close(ends[1]);
  }
  ~FtpServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    if (gateFd_ >= 0) close(gateFd_);
  }
  int Port() const { return port_; }
  // Readable each time the server holds a command; a line names it.
  int HeldFd() const { return gateFd_; }
  // Lets `count` held commands through, now or when they come (safe from
  // any thread; a server gone by then is no signal to the test).
  void Release(int count = 1) const { Send(std::string(size_t(count), 'g')); }
  // Has the server drop the connection instead of answering what it holds.
  void Drop() const { Send("d"); }

 private:
  void Send(const std::string& bytes) const {
    if (send(gateFd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != ssize_t(bytes.size())) std::perror("ftp gate");
  }
  int port_ = 0;
  pid_t pid_ = -1;
  int gateFd_ = -1;
};

