#pragma once
// Desktop notifications from successive snapshots: each new condition once
// (see devices::AlertLedger), worded for the user, with the view its
// notification opens.

#include "state/state.hpp"

namespace app {

// Feeds a successful snapshot to the ledger and queues what is new in
// `state.desktop_alerts` for the host to send.
void collect_alerts(State& state);

}  // namespace app
