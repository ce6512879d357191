#pragma once
// The console front end's main loop is the plain queue of calls, pumped by its own thread.
#include "platform/call_queue_loop.h"

namespace tw {

using TConsoleMainLoop = TCallQueueLoop;

}  // namespace tw
