// The one door for what the user gives while a command waits on another
// program, the network or the printer. The windows go on painting and
// timers run, but the command is not entered again beneath itself: a menu
// command, a close or a dropped file that reaches the program meanwhile is
// held at its event, in the order given. What was held runs, in that order,
// once the command that waited has returned to the event loop: never inside
// that command's own message boxes, nor between two waits of one command.
// A held close that is accepted ends it all: the window is gone, and nothing
// held after it runs. A close the user cancelled is not asked again for the
// other closes held with it.
#pragma once
#include <functional>

class QWidget;

class BusyWait {
public:
  BusyWait();
  ~BusyWait();
  BusyWait(const BusyWait&) = delete;
  BusyWait& operator=(const BusyWait&) = delete;

  // True during a wait, and after it until the command that waited has
  // returned to the event loop; true too while a dropped file waits for its
  // turn.
  static bool Active();

  // Painting, timers and sockets for up to maxMs; no input.
  static void Pump(int maxMs);
  // As Pump, for a wait whose own box takes the user's input (its 中止).
  static void PumpWithInput(int maxMs = 0);
  // Lets ms pass as a wait: painting and timers, no input.
  static void Pause(int ms);

  // A menu command: runs now, or is held while Active().
  static void RunOrHold(std::function<void()> command);
  // A close of window: true when it is held (the caller ignores the event).
  static bool HoldClose(QWidget* window);
  // The user kept the window open when a close asked: the closes held with
  // that one are not asked again.
  static void CloseRefused();
  // The window closed, however it was asked: nothing held runs after it.
  static void WindowClosed();
  // A dropped file: opened after the drop has returned to the window
  // system, in its turn among what is held.
  static void HoldDrop(std::function<void()> open);
};
