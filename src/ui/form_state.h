#pragma once
// The window's states, apart from the window: the page objects decide from it which of
// their controls can be used.
#include <cstdint>

namespace tw {

// The three states of the window.
enum class TFormState : uint8_t { Idle, Scanning, FileOperation };

}  // namespace tw
