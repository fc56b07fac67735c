// Files, links and mails handed to the desktop (xdg-open, xdg-email), and
// the user's own programs, started without a shell. Whether a program
// started is known at once; how it ended is waited for on a thread of its
// own, so the window never waits, and an error it ends with is told on the
// window's thread once no command is waiting beneath it.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Starts program (a path, or a name looked up in PATH) with arguments, each
// one whole, without a shell and with only the standard input, output and
// error of this program's descriptors. 0 or the system's error number; the
// caller reaps pid.
int SpawnProgram(const std::string& program, const std::vector<std::string>& arguments, pid_t& pid);

// Starts program (a path, or a name looked up in PATH) with arguments, each
// one whole. 0 when it started, else the system's error number (ENOENT: no
// such program; E2BIG: the arguments are too long). When it then ends with
// a nonzero status or by a signal within watchMs of its start (any time
// when watchMs is negative), failed(status) runs on the window's thread,
// status being the exit status or, for a signal, 128 plus its number.
int StartWatchedProgram(const std::string& program, const std::vector<std::string>& arguments,
                        int watchMs, std::function<void(int status)> failed);

// Programs started above whose end has not yet been dealt with.
int WatchedProgramsRunning();

// For tests: the clock that the watch windows are measured by runs ahead by
// `ms` more, as if that much time had passed.
void AdvanceWatchClock(int ms);

// Why an opener (xdg-open, xdg-email) failed, from its start's error number
// (startError) or else its exit status: one line for the box.
std::u16string OpenerFailureReason(const std::string& opener, int startError, int status);

// "<program> が終了コード N で終了しました。", or for a signal that it ended abnormally.
std::u16string ProgramEndText(const std::string& program, int status);

// Hands arguments to the opener. When it cannot start or ends with an error,
// the warning sounds and a box shows `lead` (what could not be done, naming
// the item) and, on the next line, why; `tooLong` is the reason given when
// the arguments are too long to hand over. False when it could not start.
bool HandToDesktop(const std::string& opener, const std::vector<std::string>& arguments,
                   const std::u16string& lead, const std::u16string& tooLong = std::u16string());

// A local file or a link, through xdg-open; the box names `item`
// ("<item> を開けませんでした。").
bool OpenWithDesktop(const std::string& fileOrLink, const std::u16string& item);
