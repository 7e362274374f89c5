/*
 * Runs real programs through platform::run_prepared_with_limits and checks what comes back:
 * captured standard output and error, the exit status or killing signal, and failures of kind
 * StartFailed, CapExceeded or TimedOut. Most commands run through sh -c. Others are named
 * directly, with a search path built from fake program folders. The later tests look at the
 * runner's effect on the test process: descriptors and children left behind, the environment
 * passed on, and calls from several threads at once.
 */
#include "platform/command_runner.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fake_programs.hpp"

namespace {

using platform::CommandFailure;
using platform::CommandLimits;
using platform::OutputStream;
using platform::PreparedCommand;
using namespace std::chrono_literals;

// As the cap tests use the fields: 1 MiB of standard output, 4096 bytes of standard error and a 10
// s timeout.
const CommandLimits kLimits{1 << 20, 4096, 10s};

// Runs script under sh -c with both remaining fields left empty.
PreparedCommand shell(const std::string& script) { return {"sh", {"-c", script}, {}, {}}; }

// The iterator's own handle is counted too, but equally in every call, so two counts can be
// compared.
std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// A process that is gone or only waits to be reaped by its new parent.
bool is_dead(pid_t pid) {
  // A missing stat file means the process is gone and already reaped.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  // The state letter follows the last ')' and a space; searching from the end skips any ')' inside
  // the program name. For "1234 (sleep) S ..." it finds 'S', so the process counts as alive.
  const auto close = line.rfind(')');
  // 'Z' is a zombie and 'X' a dead process; a line too short to hold the letter also counts as
  // dead.
  return close == std::string::npos || line.size() < close + 3 || line[close + 2] == 'Z' ||
         line[close + 2] == 'X';
}

TEST(CommandRunner, CapturesBothStreamsAndTheExitStatus) {
  const auto result =
      platform::run_prepared_with_limits(shell("printf 'out\\n'; printf err >&2; exit 3"), kLimits);
  ASSERT_TRUE(result.ok()) << result.error().message;
  // The shell exited normally with code 3, with no signal.
  EXPECT_EQ(result->status, (platform::ExitStatus{true, 3, 0}));
  EXPECT_EQ(result->stdout_bytes, "out\n");
  EXPECT_EQ(result->stderr_bytes, "err");
}

TEST(CommandRunner, PassesArgumentsVerbatimWithoutAShell) {
  // printf reuses its format for every argument, so the output joins them with '|'. A shell would
  // have expanded $HOME and * and stripped the quotes.
  const PreparedCommand command{"printf", {"%s|", "a b", "$HOME", "*", "'q'"}, {}, {}};
  const auto result = platform::run_prepared_with_limits(command, kLimits);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->stdout_bytes, "a b|$HOME|*|'q'|");
}

TEST(CommandRunner, ChildReadsNoStandardInput) {
  // cat ends at once only if its input is at end of file; a cat that blocked would run into the 10
  // s timeout and never print done.
  const auto result = platform::run_prepared_with_limits(shell("cat; echo done"), kLimits);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->stdout_bytes, "done\n");
}

TEST(CommandRunner, ChildInheritsNoOtherDescriptor) {
  const int stray = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  ASSERT_GE(stray, 0);
  const auto result =
      platform::run_prepared_with_limits({"ls", {"-1", "/proc/self/fd"}, {}, {}}, kLimits);
  ::close(stray);
  ASSERT_TRUE(result.ok());
  // Descriptors 0 to 2 plus ls's own; an inherited stray would add one more number.
  EXPECT_EQ(result->stdout_bytes, "0\n1\n2\n3\n") << "3 is ls's own directory handle";
}

TEST(CommandRunner, UnknownProgramIsNotFound) {
  ocr_test::FakePrograms programs;
  programs.add("present", "exit 0");
  // Takes away execute permission; such a file must fail with ENOENT just like a name found
  // nowhere.
  std::filesystem::permissions(programs.file("present"), std::filesystem::perms::owner_read);
  for (const char* name : {"orvane-no-such-program", "present"}) {
    PreparedCommand command{name, {}, {}, programs.search_path()};
    const auto result = platform::run_prepared_with_limits(command, kLimits);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, CommandFailure::Kind::StartFailed);
    EXPECT_EQ(result.error().error_number, ENOENT) << name;
  }
}

TEST(CommandRunner, SearchPathFindsTheFirstMatch) {
  ocr_test::FakePrograms first;
  ocr_test::FakePrograms second;
  first.add("tool", "echo first");
  second.add("tool", "echo second");
  // The missing first entry is skipped and second's folder comes before first's, so second's tool
  // must win.
  const std::string path = "/nonexistent:" + second.search_path() + ":" + first.search_path();
  const auto result = platform::run_prepared_with_limits({"tool", {}, {}, path}, kLimits);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->stdout_bytes, "second\n");
}

TEST(CommandRunner, StopsAtEitherCap) {
  const auto at_cap =
      platform::run_prepared_with_limits(shell("head -c 1000 /dev/zero"), {1000, 10, 10s});
  ASSERT_TRUE(at_cap.ok());
  EXPECT_EQ(at_cap->stdout_bytes.size(), 1000u);

  // 20971520 bytes is 20 MiB, over the 16 MiB standard output cap.
  const auto over_stdout = platform::run_prepared_with_limits(shell("head -c 20971520 /dev/zero"),
                                                              {16 << 20, 4096, 10s});
  ASSERT_FALSE(over_stdout.ok());
  EXPECT_EQ(over_stdout.error().kind, CommandFailure::Kind::CapExceeded);
  EXPECT_EQ(over_stdout.error().stream, OutputStream::Stdout);

  // 4097 bytes on standard error is one over its 4096-byte cap.
  const auto over_stderr = platform::run_prepared_with_limits(shell("head -c 4097 /dev/zero >&2"),
                                                              {16 << 20, 4096, 10s});
  ASSERT_FALSE(over_stderr.ok());
  EXPECT_EQ(over_stderr.error().kind, CommandFailure::Kind::CapExceeded);
  EXPECT_EQ(over_stderr.error().stream, OutputStream::Stderr);
}

TEST(CommandRunner, TimeOutKillsTheChildAndWhatItStarted) {
  ocr_test::FakePrograms programs;
  const auto pid_file = programs.file("pid");
  const auto start = std::chrono::steady_clock::now();
  const auto result = platform::run_prepared_with_limits(
      shell("sleep 30 & echo $! > '" + pid_file.string() + "'; wait"), {1024, 1024, 300ms});
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, CommandFailure::Kind::TimedOut);
  // The bound is far below the 30 s sleep, so the runner did not wait for the sleeper.
  EXPECT_LT(elapsed, 20s) << "the runner waited for the sleeping program";
  const pid_t sleeper = std::atoi(ocr_test::read_file(pid_file).c_str());
  ASSERT_GT(sleeper, 0);
  // Polls up to 100 times, 10 ms apart (about 1 s), since the killed sleeper may take a moment to
  // go.
  for (int i = 0; i < 100 && !is_dead(sleeper); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(is_dead(sleeper));
}

TEST(CommandRunner, ChildThatClosesItsOutputButRunsOnStillTimesOut) {
  const auto result =
      platform::run_prepared_with_limits(shell("exec >&- 2>&-; sleep 30"), {1024, 1024, 300ms});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, CommandFailure::Kind::TimedOut);
}

TEST(CommandRunner, ReportsTheSignalThatKilledTheChild) {
  // $$ is the shell itself, so the child dies by the signal instead of exiting.
  const auto result = platform::run_prepared_with_limits(shell("kill -SEGV $$"), kLimits);
  ASSERT_TRUE(result.ok());
  EXPECT_FALSE(result->status.exited);
  EXPECT_EQ(result->status.signal, SIGSEGV);
  EXPECT_FALSE(result->status.success());
}

TEST(CommandRunner, EnvironmentDefaultsYieldToTheCallersEnvironment) {
  PreparedCommand command = shell("printf %s \"$OMP_THREAD_LIMIT\"");
  command.environment_defaults = {{"OMP_THREAD_LIMIT", "1"}};
  ::unsetenv("OMP_THREAD_LIMIT");
  // With the variable unset, the default 1 reaches the child; set to 2, the caller's value wins.
  // It is removed again afterwards so later tests see the same environment.
  const auto defaulted = platform::run_prepared_with_limits(command, kLimits);
  ::setenv("OMP_THREAD_LIMIT", "2", 1);
  const auto chosen = platform::run_prepared_with_limits(command, kLimits);
  ::unsetenv("OMP_THREAD_LIMIT");
  ASSERT_TRUE(defaulted.ok());
  ASSERT_TRUE(chosen.ok());
  EXPECT_EQ(defaulted->stdout_bytes, "1");
  EXPECT_EQ(chosen->stdout_bytes, "2");
}

TEST(CommandRunner, LeavesNoDescriptorAndNoChildBehind) {
  // Each call takes a different path: normal exit, stdout cap, stderr cap, timeout, death by
  // signal and a failed start. The results are ignored.
  const std::size_t before = open_descriptors();
  platform::run_prepared_with_limits(shell("echo fine"), kLimits);
  platform::run_prepared_with_limits(shell("head -c 100000 /dev/zero"), {10, 10, 10s});
  platform::run_prepared_with_limits(shell("head -c 100000 /dev/zero >&2"), {10, 10, 10s});
  platform::run_prepared_with_limits(shell("sleep 30"), {10, 10, 100ms});
  platform::run_prepared_with_limits(shell("kill -KILL $$"), kLimits);
  platform::run_prepared_with_limits({"orvane-no-such-program", {}, {}, {}}, kLimits);
  EXPECT_EQ(open_descriptors(), before);
  errno = 0;
  // -1 with ECHILD means the test process has no child at all, whether exited or running.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a child was left to reap";
  EXPECT_EQ(errno, ECHILD);
}

TEST(CommandRunner, RunsFromSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<std::string> outputs(6);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    // Each thread writes only its own slot, so no lock is needed; the sleep makes the six runs
    // overlap.
    threads.emplace_back([i, &outputs] {
      const auto result = platform::run_prepared_with_limits(
          shell("sleep 0.1; echo " + std::to_string(i)), kLimits);
      outputs[i] = result.ok() ? result->stdout_bytes : "failed";
    });
  }
  for (auto& t : threads) t.join();
  // Each thread must get its own run's output, not another's.
  for (std::size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(outputs[i], std::to_string(i) + "\n");
}

}  // namespace
