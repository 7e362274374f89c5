#pragma once
// What the benchmarks that watch the print service share: a private cupsd
// that logs every request, the run length from the command line, and the
// processor time and latency figures they report.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace orvane_bench {

// Starts the integration tests' fixture in a private network, with cupsd
// restarted to log every request (not only those that change something).
// False with a sentence in `why` when that is not possible; `program` names
// the caller in it.
bool start_logged_print_service(const char* program, std::string& why);

// Requests the private cupsd has logged so far.
std::size_t logged_requests();

// Processor time (user and system) in milliseconds: of the calling thread,
// of this whole process (ended threads included), and of another process.
double thread_cpu_ms();
double process_cpu_ms();
double other_process_cpu_ms(pid_t pid);

// The value below which a share `p` (0..1) of `values` lies; 0 when empty.
double percentile(std::vector<double> values, double p);

// How much to measure: a count of documents (a bare number on the command
// line) and the idle time. The quick run of every benchmark
// (--benchmark_min_time) asks for one pass of each path instead.
struct RunLength {
  int documents = 50;
  std::chrono::seconds idle_for{60};
  bool quick = false;
};
RunLength read_run_length(int argc, char** argv);

}  // namespace orvane_bench
