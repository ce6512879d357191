#include "ui/result_page_controls.h"

#include "engine/criteria.h"

namespace tw {

namespace {

// When a control can be used in one window state.
enum class TUsable : uint8_t {
  Never,
  Always,
  WithRows,     // the result list has entries
  WithoutRows,  // the result list is empty
  WithCrc,      // the result list has entries that carry CRC32 values
};

// By window state: idle, scanning, file operation.
using TStateRule = std::array<TUsable, 3>;

constexpr TUsable N = TUsable::Never;
constexpr TUsable A = TUsable::Always;
constexpr TUsable R = TUsable::WithRows;

// The checks work on the sets a scan has found so far; the actions, the sorting and loading
// another list wait until the list stands still. A file operation locks the whole page.
constexpr std::array<TStateRule, kResultControlCount> kControlRules = {{
    {A, A, N},                  // ListView1
    {R, N, N},                  // lblGroupBy
    {R, N, N},                  // RBFilename
    {R, N, N},                  // RBPath
    {R, N, N},                  // RBSize
    {R, N, N},                  // RBDate
    {TUsable::WithCrc, N, N},   // RBCRC32
    {R, N, N},                  // RBDupeSets
    {R, A, N},                  // TabControlCheck
    {R, A, N},                  // ToolBarCheck
    {R, A, N},                  // ButtonCheckAll
    {R, A, N},                  // ButtonCheckSelected
    {R, A, N},                  // ButtonCheckFirst
    {R, A, N},                  // ButtonCheckLast
    {R, A, N},                  // ButtonCheckByCriteria
    {R, N, N},                  // ToolBarAction
    {R, N, N},                  // ButtonMove
    {R, N, N},                  // ButtonRecycle
    {R, N, N},                  // ButtonDelete
    {R, N, N},                  // ButtonReplace
    {A, N, N},                  // popImport
}};
constexpr TStateRule kAcceptsDropsRule = {A, N, N};
constexpr TStateRule kEmptyHintRule = {TUsable::WithoutRows, N, N};
constexpr TStateRule kPopupMenuRule = {R, A, N};

bool Usable(const TStateRule& rule, TFormState state, bool hasRows, bool crc) {
  switch (rule[static_cast<size_t>(state)]) {
    case TUsable::Always:
      return true;
    case TUsable::WithRows:
      return hasRows;
    case TUsable::WithoutRows:
      return !hasRows;
    case TUsable::WithCrc:
      return hasRows && crc;
    case TUsable::Never:
      break;
  }
  return false;
}

constexpr uint8_t kFirstRadio = static_cast<uint8_t>(TResultControl::RBFilename);
constexpr uint8_t kRadioCount = static_cast<uint8_t>(TResultControl::RBDupeSets) - kFirstRadio + 1;

}  // namespace

void TResultPageControls::SetEnabled(TResultControl control, bool enabled) {
  enabled_[Index(control)] = enabled;
  notifier_.Changed(fcState);
}

bool TResultPageControls::Checked(TResultControl control) const {
  return groupRadio_ < kRadioCount && control == GroupRadioOf(groupRadio_);
}

void TResultPageControls::CheckGroupRadio(uint8_t key) {
  const uint8_t radio = key < kRadioCount ? key : kRadioCount;
  groupRadio_ = radio;
  notifier_.Changed(fcResultPage);
}

void TResultPageControls::SetScanCriteria(uint8_t criteria) {
  scanCriteria_ = criteria;
  notifier_.Changed(fcResultPage);
}

void TResultPageControls::ApplyState(TFormState state, bool hasRows) {
  TFormChangeBatch batch(notifier_, fcState);
  const bool crc = (scanCriteria_ & scContentCrc) != 0;
  for (size_t i = 0; i < kResultControlCount; ++i) enabled_[i] = Usable(kControlRules[i], state, hasRows, crc);
  acceptsDrops_ = Usable(kAcceptsDropsRule, state, hasRows, crc);
  showEmptyHint_ = Usable(kEmptyHintRule, state, hasRows, crc);
  popupMenuEnabled_ = Usable(kPopupMenuRule, state, hasRows, crc);
}

}  // namespace tw
