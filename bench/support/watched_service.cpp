/*
 * Holds the helpers the watched-service benchmarks share. A root-only setup starts the fixture's
 * cupsd with full access logging. logged_requests counts lines in that fixture's access log. There
 * are processor-time readers for the calling thread, this process and another process, plus a
 * nearest-rank percentile and the run length read from the command line.
 */
#include "watched_service.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "network_isolation.hpp"
#include "print_service_fixture.hpp"

namespace orvane_bench {
namespace {

double ms_of(const timespec& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
double ms_of(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

}  // namespace

bool start_logged_print_service(const char* program, std::string& why) {
  if (geteuid() != 0) {
    why = std::string(program) + " runs its own cupsd and avahi and needs root.";
    return false;
  }
  std::string network;
  // A failed isolation is reported but not fatal, so the figures are still taken on the shared
  // network.
  if (!orvane_test::isolate_network(network)) {
    // Still measurable, only not private: say so and go on.
    std::fprintf(stderr, "running without a private network: %s\n", network.c_str());
  }
  auto& fixture = orvane_test::fixture();
  if (!fixture.start(why)) return false;
  {
    // The stream lives in its own block, so the added line is written and the file closed before
    // cupsd is restarted and reads it.
    std::ofstream conf(fixture.dir() + "/etc/cupsd.conf", std::ios::app);
    conf << "AccessLogLevel all\n";
  }
  if (!fixture.script("stop-cupsd") || !fixture.script("start-cupsd")) {
    why = "cannot restart cupsd";
    fixture.stop();
    return false;
  }
  return true;
}

std::size_t logged_requests() {
  // Each line is one logged request; a log that cannot be opened reads as 0.
  std::ifstream log(orvane_test::fixture().dir() + "/log/cups-access_log");
  std::size_t lines = 0;
  std::string line;
  while (std::getline(log, line)) ++lines;
  return lines;
}

double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return ms_of(now);
}

double process_cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return ms_of(usage.ru_utime) + ms_of(usage.ru_stime);
}

double other_process_cpu_ms(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The name in parentheses may hold spaces; the fields after it do not.
  const auto close = line.rfind(')');
  if (close == std::string::npos || close + 2 > line.size()) return 0;
  std::vector<std::string> fields;
  std::string field;
  for (char c : line.substr(close + 2)) {
    if (c == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // fields[0] is the state, the third stat field, so fields[11] and fields[12] are the 14th and
  // 15th; 250 ticks at 100 per second give 2500 ms.
  if (fields.size() < 13) return 0;
  // utime and stime, in clock ticks.
  const double ticks = std::stod(fields[11]) + std::stod(fields[12]);
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Nearest rank on the sorted copy: p 0.5 over 5 values gives lround(2.0) = 2, the middle one;
  // the min keeps a p above 1 on the last value.
  const auto at = static_cast<std::size_t>(std::lround(p * static_cast<double>(values.size() - 1)));
  return values[std::min(at, values.size() - 1)];
}

RunLength read_run_length(int argc, char** argv) {
  RunLength run;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--benchmark_min_time", 0) == 0) {
      run.quick = true;
    } else if (arg.rfind("--", 0) != 0) {
      // Any bare argument is read with atoi and raised to at least 1, so "abc" gives 1, and a
      // later one replaces an earlier one.
      run.documents = std::max(1, std::atoi(arg.c_str()));
    }
  }
  // Quick settings override any count given, whatever the argument order.
  if (run.quick) {
    run.documents = 2;
    run.idle_for = std::chrono::seconds(2);
  }
  return run;
}

}  // namespace orvane_bench
