/*
 * Starts, queries and stops the test print service through one shell script, and keeps the
 * service's working folder and the variables it reported. `start` must run first: it makes the
 * folder, runs the script and imports DIR/env into both the map and the process environment. The
 * other members read files the script keeps in that folder, and `stop` reverses `start`.
 */
#include "print_service_fixture.hpp"

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#ifndef ORVANE_SOURCE_DIR
#error "ORVANE_SOURCE_DIR must name the source tree"
#endif

namespace orvane_test {
namespace {

const std::string kScript = std::string(ORVANE_SOURCE_DIR) + "/scripts/fixtures/print-service";

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

PrintServiceFixture& fixture() {
  // One instance per process, made on first use and shared by the environment and every test.
  static PrintServiceFixture instance;
  return instance;
}

std::string run_command(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  std::array<char, 4096> buffer{};
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    output.append(buffer.data(), got);
  pclose(pipe);
  return output;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // One last check after the limit, so a condition met during the final sleep still counts.
  return condition();
}

bool PrintServiceFixture::start(std::string& why) {
  // Below /tmp: filters and backends run as "lp" and must reach the files.
  char pattern[] = "/tmp/orvane-print-service.XXXXXX";
  if (!mkdtemp(pattern)) {
    why = "cannot create a directory below /tmp";
    return false;
  }
  dir_ = pattern;
  // mkdtemp creates the folder for its owner alone; 0755 lets other users in.
  chmod(dir_.c_str(), 0755);
  // The daemons outlive the script that starts them; as their subreaper this
  // process gets them back when they end and can reap them, instead of
  // leaving zombies to an init that may not reap.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const std::string command = "ORVANE_FIXTURE_OWNER_PID=" + std::to_string(getpid()) + " " +
                              kScript + " start " + dir_ + " 2>" + dir_ + "/start.log";
  if (std::system(command.c_str()) != 0) {
    why = "the fixture did not start: " + read_file(dir_ + "/start.log");
    return false;
  }
  std::istringstream lines(read_file(dir_ + "/env"));
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    // Splits at the first '=', so values may themselves contain '='; a repeated key keeps its last
    // value.
    values_[line.substr(0, equals)] = line.substr(equals + 1);
    setenv(line.substr(0, equals).c_str(), line.substr(equals + 1).c_str(), 1);
  }
  // A user's lpoptions or LPDEST would change which queue is the default.
  unsetenv("LPDEST");
  unsetenv("PRINTER");
  return true;
}

void PrintServiceFixture::stop() {
  if (dir_.empty()) return;
  script("stop");
  // Reaps every child that has already ended, including daemons handed back to this process as
  // their subreaper.
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
  dir_.clear();
}

std::string PrintServiceFixture::value(const std::string& key) const {
  const auto found = values_.find(key);
  return found == values_.end() ? std::string() : found->second;
}

pid_t PrintServiceFixture::pid_of(const std::string& daemon) const {
  const std::string text = read_file(dir_ + "/pids/" + daemon);
  // 0 when the pid file is missing or empty.
  return text.empty() ? 0 : static_cast<pid_t>(std::atoi(text.c_str()));
}

bool PrintServiceFixture::alive(const std::string& daemon) const {
  const pid_t pid = pid_of(daemon);
  if (pid <= 0) return false;
  // A killed daemon may linger as a zombie, which kill(pid, 0) still finds.
  const std::string status = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The stat line reads "pid (name) state ..."; the last ')' is used because the name itself may
  // contain one, and the state letter comes two characters after it.
  const auto paren = status.rfind(')');
  return paren != std::string::npos && paren + 2 < status.size() && status[paren + 2] != 'Z';
}

bool PrintServiceFixture::script(const std::string& command, const std::string& argument) const {
  // With no argument the line ends in a space, which the shell ignores.
  const std::string line = kScript + " " + command + " " + dir_ + " " + argument;
  return std::system(line.c_str()) == 0;
}

void PrintServiceFixture::reset_queues() const {
  // Each step is limited to ten seconds and its output and errors are discarded, so one hung
  // command cannot stall the test.
  run_command(
      "timeout 10 cancel -a >/dev/null 2>&1; "
      "timeout 10 cupsenable Studio_printer Office_laser Hallway_printer >/dev/null 2>&1; "
      "timeout 10 cupsaccept Studio_printer Office_laser Hallway_printer >/dev/null 2>&1; "
      "timeout 10 lpadmin -d Studio_printer >/dev/null 2>&1");
}

std::string PrintServiceFixture::received_by_studio_printer() const {
  // The log of the fixture daemon "ipp1", the one behind Studio_printer.
  return read_file(dir_ + "/received/ipp1.log");
}

}  // namespace orvane_test
