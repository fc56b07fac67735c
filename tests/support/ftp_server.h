// A real FTP server for tests and benchmarks: pyftpdlib on 127.0.0.1, on a
// free port, serving a folder to user "taro" with password "secret".
#pragma once
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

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

inline bool Accepts(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// A writable server whose data connections, once opened, are never read:
// an upload to it stalls as on a server that hangs.
inline constexpr char kStallingFtpServer[] = R"(
import sys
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
FTPServer(('127.0.0.1', int(sys.argv[1])), FTPHandler).serve_forever()
)";

// A writable server that takes the file and its new name but never answers
// the goodbye (QUIT), holding the connection open.
inline constexpr char kSilentGoodbyeFtpServer[] = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
class Silent(FTPHandler):
    def ftp_QUIT(self, line):
        pass
a = DummyAuthorizer()
a.add_user('taro', 'secret', sys.argv[2], perm='elradfmwMT')
Silent.authorizer = a
FTPServer(('127.0.0.1', int(sys.argv[1])), Silent).serve_forever()
)";

// A server that takes each connection, says nothing for a second and drops it.
inline constexpr char kDroppingFtpServer[] = R"(
import socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', int(sys.argv[1])))
s.listen(8)
while True:
    c, _ = s.accept()
    time.sleep(1)
    c.close()
)";

// Put before a pyftpdlib server that holds: each time the command named in
// FTP_HOLD comes, it writes the name and a line end to the socket
// FTP_HOLD_FD and reads one byte from it: "x" carries the command out and
// answers, "d" drops the connection instead.
inline constexpr char kHoldingPrelude[] = R"(
import os
from pyftpdlib.handlers import FTPHandler
_hold, _fd = os.environ['FTP_HOLD'], int(os.environ['FTP_HOLD_FD'])
_process = FTPHandler.process_command
def _holding(self, cmd, *args, **kwargs):
    if cmd == _hold:
        os.write(_fd, (cmd + '\n').encode())
        if os.read(_fd, 1) == b'd':
            self.close()
            return
    _process(self, cmd, *args, **kwargs)
FTPHandler.process_command = _holding
)";

// pyftpdlib serving `root` to user "taro" with password "secret". With
// `hold` (a command such as "RNTO"), the server holds its answer to that
// command each time it comes: it tells so on HeldFd(), one line, and goes
// on after Release() or drops the connection after Drop().
class FtpServer {
 public:
  enum Mode { kReadOnly, kWritable, kStalling, kSilentGoodbye, kDropping };
  FtpServer(const std::string& root, bool writable) : FtpServer(root, writable ? kWritable : kReadOnly) {}
  FtpServer(const std::string& root, Mode mode, const std::string& hold = "") : port_(FreePort()) {
    const std::string port = std::to_string(port_);
    std::vector<const char*> args = {"/usr/bin/python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p",
                                     port.c_str(), "-d", root.c_str(), "-u", "taro", "-P", "secret"};
    const char* script = mode == kStalling         ? kStallingFtpServer
                         : mode == kSilentGoodbye ? kSilentGoodbyeFtpServer
                         : mode == kDropping      ? kDroppingFtpServer
                                                  : nullptr;
    if (script) args = {"/usr/bin/python3", "-c", script, port.c_str(), root.c_str()};
    if (mode == kWritable) args.push_back("-w");
    std::string held;
    std::vector<std::string> env;
    int ends[2] = {-1, -1};
    if (!hold.empty() && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
      held = std::string(kHoldingPrelude) +
             (script ? script : "import runpy\nrunpy.run_module('pyftpdlib', run_name='__main__')\n");
      args[1] = "-c";
      args[2] = held.c_str();
      env = {"FTP_HOLD=" + hold, "FTP_HOLD_FD=" + std::to_string(ends[1])};
    }
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      // The server's own end stays open across the exec.
      if (!env.empty()) fcntl(ends[1], F_SETFD, 0);
      freopen("/dev/null", "w", stderr);
      execve(args[0], const_cast<char* const*>(args.data()), envp.data());
      _exit(127);
    }
    if (!env.empty()) {
      close(ends[1]);
      holdFd_ = ends[0];
    }
    for (int i = 0; i < 100 && !Accepts(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~FtpServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    if (holdFd_ >= 0) close(holdFd_);
  }
  int Port() const { return port_; }
  // Readable once the server holds an answer; a line names the command.
  int HeldFd() const { return holdFd_; }
  // Lets the server go on with the command it holds (safe from any thread;
  // a server gone by then is no signal to the test).
  void Release() const { Send("x"); }
  // Has the server drop the connection instead of answering what it holds.
  void Drop() const { Send("d"); }

 private:
  void Send(const char* what) const {
    if (holdFd_ >= 0 && send(holdFd_, what, 1, MSG_NOSIGNAL) != 1) std::perror("release");
  }
  int port_;
  pid_t pid_ = -1;
  int holdFd_ = -1;
};

