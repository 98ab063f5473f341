// The names of the temporary files that saves have under way, kept where a terminating
// signal's handler can find and remove them.
#pragma once

#include <string>

#ifndef _WIN32
#include <signal.h>
#endif

namespace quillmark {

/// Makes SIGINT, SIGTERM and SIGHUP (those not ignored) remove the temporary files of the
/// saves under way and end the process with exit code 128 + the signal's number. Nothing on
/// Windows.
void RemoveTemporariesOnSignals();

#ifndef _WIN32
struct InFlightSlot;

/// The making of a temporary file's name (its InFlightName taken before): the terminating
/// signals wait on this thread until it is done, so that the handler cannot come between its
/// steps, and the handler on another thread waits for it. After a terminating signal no name
/// is made: the thread only waits for the end.
class Naming {
 public:
  Naming();
  Naming(const Naming&) = delete;
  Naming& operator=(const Naming&) = delete;
  ~Naming();

 private:
  sigset_t old_{};
};

/// A place in the handler's table while a temporary file may stand under `name` in the
/// folder open as `folder`. Taken before the name is made, so that no moment passes with a
/// file the table does not know. A full table only costs the clean-up on a signal.
class InFlightName {
 public:
  InFlightName(int folder, const std::string& name);
  InFlightName(const InFlightName&) = delete;
  InFlightName& operator=(const InFlightName&) = delete;
  ~InFlightName();

 private:
  InFlightSlot* slot_ = nullptr;
};
#endif

}  // namespace quillmark
