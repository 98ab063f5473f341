// The table of temporary names in flight and the handler that removes them. A handler may
// use no lock and no allocation, so the table is fixed: one slot per save, the name kept as
// its folder's descriptor and a short file name, each slot guarded by a version that is odd
// while its owner writes it, so that the handler takes only a name that was whole when it
// read it.
#include "commands/in_flight_names.h"

#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#endif

namespace quillmark {

#ifndef _WIN32
namespace {

constexpr std::size_t kSlots = 4096 + 64;  // every job of the largest -j, and the caller
constexpr std::size_t kNameSize = 128;     // TemporaryNameOf: the prefix, the maker, two numbers

}  // namespace

struct InFlightSlot {
  std::atomic<bool> taken{false};
  std::atomic<unsigned> version{0};
  std::atomic<int> folder{-1};
  std::atomic<char> name[kNameSize];
};

namespace {

InFlightSlot g_slots[kSlots];

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free &&
                  std::atomic<char>::is_always_lock_free,
              "a signal handler may only read lock-free atomics");

// Unlinks every name in the table whose slot held still while it was read.
void RemoveInFlight() noexcept {
  for (InFlightSlot& slot : g_slots) {
    const unsigned before = slot.version.load(std::memory_order_acquire);
    if ((before & 1u) != 0 || before == 0) continue;
    char name[kNameSize];
    for (std::size_t i = 0; i < kNameSize; ++i)
      name[i] = slot.name[i].load(std::memory_order_relaxed);
    const int folder = slot.folder.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot.version.load(std::memory_order_relaxed) != before || folder < 0) continue;
    name[kNameSize - 1] = '\0';
    static_cast<void>(::unlinkat(folder, name, 0));
  }
}

// Once a terminating signal has come no new name is made; the names being made when it came
// are waited for, so that each one is either in the table when it is read or never made.
std::atomic<bool> g_terminating{false};
std::atomic<int> g_naming{0};
static_assert(std::atomic<bool>::is_always_lock_free, "read by a signal handler");

extern "C" void OnTerminatingSignal(int signal) {
  g_terminating.store(true);
  // Naming takes a system call or two; the bound keeps a stuck file system from holding the
  // end of the process.
  for (long spin = 0; spin < 100000000L && g_naming.load() != 0; ++spin) {
  }
  RemoveInFlight();
  ::_exit(128 + signal);
}

sigset_t TerminatingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  return signals;
}

}  // namespace

Naming::Naming() {
  const sigset_t signals = TerminatingSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, &old_);
  g_naming.fetch_add(1);
  if (g_terminating.load()) {
    g_naming.fetch_sub(1);
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    for (;;) ::pause();
  }
}

Naming::~Naming() {
  g_naming.fetch_sub(1);
  ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

InFlightName::InFlightName(int folder, const std::string& name) {
  for (InFlightSlot& slot : g_slots) {
    bool expected = false;
    if (slot.taken.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
      slot_ = &slot;
      break;
    }
  }
  if (slot_ == nullptr || name.size() >= kNameSize) return;
  slot_->version.fetch_add(1, std::memory_order_acq_rel);  // odd: being written
  slot_->folder.store(folder, std::memory_order_relaxed);
  for (std::size_t i = 0; i < kNameSize; ++i) {
    slot_->name[i].store(i < name.size() ? name[i] : '\0', std::memory_order_relaxed);
  }
  slot_->version.fetch_add(1, std::memory_order_release);  // even: whole
}

InFlightName::~InFlightName() {
  if (slot_ == nullptr) return;
  slot_->version.fetch_add(1, std::memory_order_acq_rel);
  slot_->folder.store(-1, std::memory_order_relaxed);
  slot_->version.fetch_add(1, std::memory_order_release);
  slot_->taken.store(false, std::memory_order_release);
}
#endif

void RemoveTemporariesOnSignals() {
#ifndef _WIN32
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = &OnTerminatingSignal;
    sigemptyset(&action.sa_mask);
    static_cast<void>(::sigaction(signal, &action, nullptr));
  }
#endif
}

}  // namespace quillmark
