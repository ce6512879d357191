#pragma once
// Change notices of the window model. Whoever writes the model's controls says which areas
// it touched; observers (the Qt window's pages, the console's status line) hear of it and
// refresh only those widgets instead of reading every field after every event.
//
// Notices reach observers on the main thread only: one raised on another thread travels
// through the main loop. A batch collects the notices of many writes into one.
#include <cstdint>
#include <memory>
#include <string>

namespace tw {

class TMainLoop;

// The areas of the window. Values and lists belong to the area of the page they sit on;
// the Enabled flag and the colour of every control belong to fcState, because the form
// state change rewrites them all at once and the dependent enablings follow the same rules.
enum TFormArea : uint32_t {
  fcState = 0x0001,       // idle, scanning or file operation; Enabled and Color of every control,
                          // ListView1's drop and empty-hint flags, the pop-up menu
  fcTitle = 0x0002,       // Title
  fcPage = 0x0004,        // ActivePage, FocusedControl
  fcStatus = 0x0008,      // LabelStatus, the animation
  fcProgress = 0x0010,    // ProgressBar1Max, ProgressBar1Position, LabelPercent
  fcCompare = 0x0020,     // comparison page: CBFilename.., the four criterion records, their labels
  fcFolders = 0x0040,     // CLBoxFo, ClBoxFo2 (entries, states, selection), CBScanArchives, FolderStateHint
  fcMasks = 0x0080,       // CLBoxLiMa, CLBoxExMa and their edit fields EditLiMa, EditExMa
  fcFilters = 0x0100,     // attribute and size filters of the scan options page
  fcCommon = 0x0200,      // common options page, language, SettingsExist, WindowSettings
  fcResultPage = 0x0400,  // the group-by radio buttons, ScanCriteria
};

class TFormChanges {
 public:
  constexpr TFormChanges() = default;
  constexpr TFormChanges(TFormArea area) : bits_(area) {}  // implicit: one area is a set

  static constexpr TFormChanges FromBits(uint32_t bits) {
    TFormChanges changes;
    changes.bits_ = bits;
    return changes;
  }

  constexpr bool Has(TFormArea area) const { return (bits_ & area) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr uint32_t Bits() const { return bits_; }
  constexpr TFormChanges operator|(TFormChanges other) const { return FromBits(bits_ | other.bits_); }
  constexpr TFormChanges& operator|=(TFormChanges other) {
    bits_ |= other.bits_;
    return *this;
  }
  constexpr bool operator==(const TFormChanges&) const = default;

 private:
  uint32_t bits_ = 0;
};

constexpr TFormChanges operator|(TFormArea a, TFormArea b) { return TFormChanges(a) | TFormChanges(b); }

inline constexpr TFormChanges fcAllAreas = TFormChanges::FromBits(0x07FF);

// "state|page|folders": for logs and test messages.
std::string FormChangesText(TFormChanges changes);

class TFormObserver {
 public:
  virtual ~TFormObserver() = default;
  // On the main thread, after the writes: every field of the areas in what may have changed.
  // It may write to the model (that notice follows this one) but must not throw.
  virtual void FormChanged(TFormChanges what) = 0;
};

class TFormObserverHandle;

class TFormNotifier {
 public:
  // loop tells the main thread and carries notices raised elsewhere; it must outlive this.
  explicit TFormNotifier(TMainLoop& loop);
  ~TFormNotifier();
  TFormNotifier(const TFormNotifier&) = delete;
  TFormNotifier& operator=(const TFormNotifier&) = delete;

  // On the main thread. An observer attached while a notice is delivered hears the next one.
  [[nodiscard]] TFormObserverHandle Attach(TFormObserver& observer);

  // Tells the observers now, or when the outermost open batch ends. From another thread the
  // notice is posted to the main loop and delivered there (never if this is gone by then).
  void Changed(TFormChanges what);
  // Delivers what the open batches collected so far; they go on collecting. Called before
  // the person is asked anything or the event loop runs, so the window shows the model as
  // it is while a box is up. Does nothing off the main thread.
  void Flush();
  bool InBatch() const;
  TMainLoop& Loop() const;

 private:
  friend class TFormChangeBatch;
  friend class TFormObserverHandle;
  struct TCore;
  std::shared_ptr<TCore> core_;
};

// Keeps an observer attached; detaches it when destroyed or reset. Outliving the notifier is
// harmless.
class TFormObserverHandle {
 public:
  TFormObserverHandle() = default;
  ~TFormObserverHandle() { Reset(); }
  TFormObserverHandle(TFormObserverHandle&& other) noexcept;
  TFormObserverHandle& operator=(TFormObserverHandle&& other) noexcept;
  TFormObserverHandle(const TFormObserverHandle&) = delete;
  TFormObserverHandle& operator=(const TFormObserverHandle&) = delete;

  void Reset();
  bool Attached() const { return observer_ != nullptr && !core_.expired(); }

 private:
  friend class TFormNotifier;
  TFormObserverHandle(std::weak_ptr<TFormNotifier::TCore> core, TFormObserver* observer);

  std::weak_ptr<TFormNotifier::TCore> core_;
  TFormObserver* observer_ = nullptr;
};

// Collects the notices raised while it lives and delivers them as one when the outermost
// batch ends. Nestable. what: the areas the writer is about to touch. Made on another thread
// it opens nothing and posts what when it ends.
class TFormChangeBatch {
 public:
  explicit TFormChangeBatch(TFormNotifier& notifier, TFormChanges what = {});
  ~TFormChangeBatch();
  TFormChangeBatch(const TFormChangeBatch&) = delete;
  TFormChangeBatch& operator=(const TFormChangeBatch&) = delete;

  void Add(TFormChanges what) { notifier_.Changed(what); }

 private:
  TFormNotifier& notifier_;
  TFormChanges what_;
  bool opened_ = false;
};

}  // namespace tw
