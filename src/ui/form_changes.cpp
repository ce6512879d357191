/*
 * Gathers change flags for areas of the window and delivers them to attached observers on the main
 * thread. On the main thread Changed raises at once; from another thread it posts a call that
 * holds only a weak reference. A TFormChangeBatch counts depth and flags areas ahead, so changes
 * made inside nested batches merge into one delivery when the outermost batch ends. Handles detach
 * their observer on Reset and do nothing once the core is gone.
 */
#include "ui/form_changes.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/main_loop.h"

namespace tw {

namespace {

// FormChangesText names areas in this order; an area missing from the table never appears in the
// text.
constexpr std::array<std::pair<TFormArea, std::string_view>, 11> kAreaNames{{
    {fcState, "state"},
    {fcTitle, "title"},
    {fcPage, "page"},
    {fcStatus, "status"},
    {fcProgress, "progress"},
    {fcCompare, "compare"},
    {fcFolders, "folders"},
    {fcMasks, "masks"},
    {fcFilters, "filters"},
    {fcCommon, "common"},
    {fcResultPage, "resultpage"},
}};

}  // namespace

// fcPage|fcFolders gives "page|folders"; no flags gives "none".
std::string FormChangesText(TFormChanges changes) {
  std::string text;
  for (const auto& [area, name] : kAreaNames) {
    if (!changes.Has(area)) continue;
    if (!text.empty()) text += '|';
    text += name;
  }
  return text.empty() ? "none" : text;
}

// Everything here is touched on the main thread only; other threads reach it through a
// posted call that holds a weak reference.
struct TFormNotifier::TCore {
  explicit TCore(TMainLoop& loop) : Loop(loop) {}

  // Inside a batch the flags only accumulate; delivery waits for Depth to reach zero.
  void Raise(TFormChanges what) {
    Pending |= what;
    if (Depth == 0) Deliver();
  }

  // An observer that writes to the model while it is told raises again: that notice is
  // delivered by the same loop once the current round is through.
  void Deliver() {
    // A nested call returns here, and the outer loop picks up whatever was raised.
    if (Delivering) return;
    Delivering = true;
    struct TReset {
      bool& Flag;
      ~TReset() { Flag = false; }
    } reset{Delivering};
    while (!Pending.Empty()) {
      // Pending is cleared before anyone is told, so changes raised during the round form the next
      // one.
      const TFormChanges what = std::exchange(Pending, TFormChanges());
      // A copy, so an attach or detach during the round cannot invalidate the iteration.
      const std::vector<TFormObserver*> round = Observers;
      for (TFormObserver* observer : round) {
        // One detached by an earlier observer of this round hears nothing more.
        if (std::find(Observers.begin(), Observers.end(), observer) == Observers.end()) continue;
        observer->FormChanged(what);
      }
    }
  }

  void Detach(TFormObserver* observer) { std::erase(Observers, observer); }

  TMainLoop& Loop;
  std::vector<TFormObserver*> Observers;
  TFormChanges Pending;
  int Depth = 0;
  bool Delivering = false;
};

TFormNotifier::TFormNotifier(TMainLoop& loop) : core_(std::make_shared<TCore>(loop)) {}

TFormNotifier::~TFormNotifier() = default;

TFormObserverHandle TFormNotifier::Attach(TFormObserver& observer) {
  core_->Observers.push_back(&observer);
  return TFormObserverHandle(core_, &observer);
}

void TFormNotifier::Changed(TFormChanges what) {
  if (what.Empty()) return;
  if (core_->Loop.IsMainThread()) {
    core_->Raise(what);
    return;
  }
  // If the notifier is destroyed before the post runs, the change is dropped.
  core_->Loop.Post([weak = std::weak_ptr<TCore>(core_), what] {
    if (const std::shared_ptr<TCore> core = weak.lock()) core->Raise(what);
  });
}

// Delivers at once even while a batch is open; off the main thread it does nothing.
void TFormNotifier::Flush() {
  if (!core_->Loop.IsMainThread()) return;
  core_->Deliver();
}

bool TFormNotifier::InBatch() const { return core_->Depth > 0; }

TMainLoop& TFormNotifier::Loop() const { return core_->Loop; }

// ---------------------------------------------------------------- handle

TFormObserverHandle::TFormObserverHandle(std::weak_ptr<TFormNotifier::TCore> core, TFormObserver* observer)
    : core_(std::move(core)), observer_(observer) {}

TFormObserverHandle::TFormObserverHandle(TFormObserverHandle&& other) noexcept
    : core_(std::move(other.core_)), observer_(std::exchange(other.observer_, nullptr)) {}

// Any observer this handle already held is detached first.
TFormObserverHandle& TFormObserverHandle::operator=(TFormObserverHandle&& other) noexcept {
  if (this != &other) {
    Reset();
    core_ = std::move(other.core_);
    observer_ = std::exchange(other.observer_, nullptr);
  }
  return *this;
}

void TFormObserverHandle::Reset() {
  if (const std::shared_ptr<TFormNotifier::TCore> core = core_.lock(); core && observer_ != nullptr) {
    core->Detach(observer_);
  }
  core_.reset();
  observer_ = nullptr;
}

// ---------------------------------------------------------------- batch

TFormChangeBatch::TFormChangeBatch(TFormNotifier& notifier, TFormChanges what) : notifier_(notifier), what_(what) {
  // Off the main thread the batch stays unopened, and its destructor hands the flags to Changed,
  // which posts them.
  if (!notifier_.Loop().IsMainThread()) return;
  opened_ = true;
  ++notifier_.core_->Depth;
  notifier_.core_->Pending |= what_;
}

TFormChangeBatch::~TFormChangeBatch() {
  if (!opened_) {
    notifier_.Changed(what_);
    return;
  }
  TFormNotifier::TCore& core = *notifier_.core_;
  // Only the outermost batch delivers.
  if (--core.Depth == 0) core.Deliver();
}

}  // namespace tw
