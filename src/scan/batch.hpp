#pragma once
// One press of "Scan page" with the feeder: the worker reads pages until the
// feeder is empty and posts each page as it arrives, so the document grows
// while the feeder runs. Recognition does not hold the scanner: a second
// worker reads the text of each page, in page order, while the scanner feeds
// the next, and its results find their pages by buffer identity like every
// recognition. A stop asked for between pages ends the batch after the page
// in flight; every page already read is kept.

#include <cstdint>

#include "devices/service.hpp"
#include "scan/scan_request.hpp"
#include "state/state.hpp"

namespace scan {

// The status a page shows until its text has been read.
inline constexpr const char* kReadingText = "Reading the text of this page…";

// The worker "qiro-scan-document" for a feeder batch. Posts ScanProgress and
// ScanPageArrived while it runs, RecognitionFinished for each page from the
// recognition worker "qiro-recognize-scanned-page", and one
// ScanBatchFinished at the end.
void batch_worker(const ScanRequest& request, devices::PrintScanService& service,
                  const app::ScanBatchId& batch);

// StartScan with "Feeder" or "Two-sided" chosen.
void start_batch(app::State& state, ScanRequest request);

void batch_page_arrived(app::State& state, app::msg::ScanPageArrived& message);
void batch_progress(app::State& state, const app::msg::ScanProgress& message);
void stop_scanning(app::State& state);
void batch_finished(app::State& state, const app::msg::ScanBatchFinished& message);

// A new document drops the batch under way: it stops after its page in
// flight, and what it still sends finds no batch to join.
void abandon_batch(app::State& state);

}  // namespace scan
