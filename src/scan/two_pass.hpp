#pragma once
// "Two-sided" on a feeder that reads one side at a time: the scanner says so
// before reading anything, the fronts are scanned as a feeder batch, the
// user turns the stack over and scans the backs, and the two passes are put
// into page order (two_sided.hpp). A feeder that reads both sides delivers
// front, back, front... itself, and its pages stay in that order.

#include <optional>

#include "state/message.hpp"
#include "state/state.hpp"
#include "ui/widget.hpp"

namespace scan {

// Called by batch_finished with the batch just ended: true when the
// two-sided flow took the result over (started the fronts, waits for the
// stack to be turned, or put the backs between the fronts).
bool two_pass_batch_finished(app::State& state, const app::msg::ScanBatchFinished& message);

// ScanBacks: the second pass. FinishWithoutBacks: the fronts alone.
void scan_backs(app::State& state);
void finish_without_backs(app::State& state);

// The prompt between the passes, in place of "Scan page".
ui::WidgetPtr turn_over_prompt(std::size_t fronts, const app::MessageSender& sender);

}  // namespace scan
