/*
 * Checks platform::write_file_atomically against the real file system, with a fresh temporary
 * folder for each test. A write must leave exactly the given bytes in the file. A new file gets
 * mode 0600, a replaced file keeps its mode and owner, and a symbolic link stays a link while its
 * target is written. No other name may be left in the folder. Failure cases run the write in a
 * forked child so that process limits and dropped capabilities stay out of the test runner, and
 * each case checks that the old content and the folder's listing are unchanged.
 */
#include "platform/atomic_file.hpp"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "pdf_reading.hpp"

namespace {

namespace fs = std::filesystem;

// Copies the characters of text into bytes, the form the writer takes and read_bytes returns.
std::vector<std::uint8_t> bytes_of(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Returns bare file names as a set, so comparisons ignore listing order, and a temporary file left
// behind shows up as an extra name.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Keeps the permission, setuid, setgid and sticky bits and drops the file type. A path that cannot
// be stat'ed gives 0, which matches no expected mode.
unsigned mode_of(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Root writes into read-only folders; taking away the capabilities that allow
// it makes the folder's mode count, as for any user.
bool drop_file_permission_overrides() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  // Reads the current sets first so that only the chosen bits change; version 3 keeps capabilities
  // in two 32-bit words.
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
    // capability / 32 picks the word and capability % 32 the bit, so a capability numbered 33
    // would clear bit 1 of data[1]. Only the effective set changes.
    data[capability / 32].effective &= ~(1u << (capability % 32));
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

// Limits on the process are set in a child so that the test runner keeps
// its own. The child's exit code: 0 when the write failed with an error text,
// 1 when it succeeded, 2 when the limit could not be set.
int write_in_child(const fs::path& path, const std::vector<std::uint8_t>& bytes,
                   const std::function<bool()>& restrict) {
  const pid_t child = ::fork();
  // This branch runs only in the child, and _exit leaves the parent's atexit handlers and stream
  // buffers alone.
  if (child == 0) {
    if (!restrict()) ::_exit(2);
    const auto status = platform::write_file_atomically(path, bytes);
    ::_exit(status.ok() ? 1 : (status.error().empty() ? 3 : 0));
  }
  int status = 0;
  // -1 stands for a failed fork, a failed wait or a child that ended by signal, kept apart from
  // the child's own codes. The child exits 3 when the write fails with an empty error text.
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = pdf_test::make_temporary_folder();
    ASSERT_FALSE(folder_.empty());
  }
  // Gives the owner write access back before removing, since a failure case may leave the folder
  // at 0555.
  void TearDown() override {
    ::chmod(folder_.c_str(), 0700);
    fs::remove_all(folder_);
  }
  // Made fresh for each test in SetUp, which stops the test if the path came back empty.
  fs::path folder_;
};

TEST_F(AtomicFile, NewFileGetsOwnerOnlyModeAndReplacedFileKeepsItsMode) {
  const auto fresh = folder_ / "scan.pdf";
  ASSERT_TRUE(platform::write_file_atomically(fresh, bytes_of("first")));
  EXPECT_EQ(pdf_test::read_bytes(fresh), bytes_of("first"));
  // A file that did not exist before comes out owner read-write only.
  EXPECT_EQ(mode_of(fresh), 0600u);

  const auto shared = folder_ / "shared.pdf";
  // The old content is longer than the new, so a write that did not truncate would leave trailing
  // bytes.
  pdf_test::write_bytes(shared, bytes_of("a much longer old content"));
  ASSERT_EQ(::chmod(shared.c_str(), 0644), 0);
  // Root can give the file away, and the replacement then keeps its owner.
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    // Gives the file a uid and gid other than root's; the check below expects the replacement to
    // carry it over.
    ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
  }
  ASSERT_TRUE(platform::write_file_atomically(shared, bytes_of("new")));
  EXPECT_EQ(pdf_test::read_bytes(shared), bytes_of("new"));
  EXPECT_EQ(mode_of(shared), 0644u);
  struct stat info {};
  ASSERT_EQ(::stat(shared.c_str(), &info), 0);
  // Without root, the file stays the caller's.
  EXPECT_EQ(info.st_uid, as_root ? 65534u : ::geteuid());

  // An empty byte vector still replaces the file, leaving it zero bytes long.
  ASSERT_TRUE(platform::write_file_atomically(fresh, {}));
  EXPECT_TRUE(pdf_test::read_bytes(fresh).empty());
  // Only the two written names remain, so no temporary file outlived the three writes.
  EXPECT_EQ(names_in(folder_), (std::set<std::string>{"scan.pdf", "shared.pdf"}));
}

// lstat looks at the link itself, not its target, so this holds for a dangling or looping link
// too.
bool is_link(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

TEST_F(AtomicFile, WritesThroughSymbolicLinksToTheirTargets) {
  fs::create_directory(folder_ / "documents");
  const auto target = folder_ / "documents" / "report.pdf";
  pdf_test::write_bytes(target, bytes_of("old report"));
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

  struct Case {
    const char* name;
    fs::path link;
    std::string points_to;  // as stored in the link
    fs::path written;       // the file that must hold the bytes
  };
  // The cases run in order: "link to a link" points at latest.pdf, which the first case creates.
  const Case cases[] = {
      {"relative link to an existing file", folder_ / "latest.pdf", "documents/report.pdf", target},
      {"absolute link", folder_ / "absolute.pdf", target.string(), target},
      {"link to a link", folder_ / "chained.pdf", "latest.pdf", target},
      {"dangling link", folder_ / "dangling.pdf", "documents/new.pdf",
       folder_ / "documents" / "new.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::symlink(c.points_to.c_str(), c.link.c_str()), 0);
    const auto content = bytes_of(std::string("through ") + c.name);
    ASSERT_TRUE(platform::write_file_atomically(c.link, content));
    EXPECT_TRUE(is_link(c.link)) << "the link was replaced by a plain file";
    EXPECT_EQ(pdf_test::read_bytes(c.written), content);
  }
  // The replaced target keeps its mode; the new one behind the dangling link
  // is private like any new file.
  EXPECT_EQ(mode_of(target), 0640u);
  // documents/new.pdf did not exist before the dangling-link write, so it counts as a new file.
  EXPECT_EQ(mode_of(folder_ / "documents" / "new.pdf"), 0600u);
  // Only the two targets are in documents, so no temporary file was left there.
  EXPECT_EQ(names_in(folder_ / "documents"), (std::set<std::string>{"new.pdf", "report.pdf"}));

  // A loop of links names no file: an error, and nothing is written.
  ASSERT_EQ(::symlink("loop-b", (folder_ / "loop-a").c_str()), 0);
  ASSERT_EQ(::symlink("loop-a", (folder_ / "loop-b").c_str()), 0);
  // Resolving the name never ends, so the writer must fail rather than replace loop-a with a plain
  // file.
  const auto looped = platform::write_file_atomically(folder_ / "loop-a", bytes_of("x"));
  EXPECT_FALSE(looped.ok());
  EXPECT_TRUE(is_link(folder_ / "loop-a"));
}

TEST_F(AtomicFile, FailureLeavesTheExistingFileAndNoTemporaryFile) {
  const auto target = folder_ / "scan.pdf";
  const std::vector<std::uint8_t> old_content = bytes_of("old content");
  // 256 KiB, far over the 4096-byte file size limit of the disk-full case.
  const std::vector<std::uint8_t> large(256 * 1024, 0x5A);
  const auto no_limit = [] { return true; };

  struct Case {
    const char* name;
    fs::path path;
    std::function<void()> prepare;
    std::function<bool()> restrict;
  };
  const Case cases[] = {
      {"read-only folder", target, [&] { ::chmod(folder_.c_str(), 0555); },
       drop_file_permission_overrides},
      {"folder that vanished", folder_ / "gone" / "scan.pdf",
       [&] {
         // Creating and then removing the folder leaves a path whose parent does not exist.
         fs::create_directory(folder_ / "gone");
         fs::remove(folder_ / "gone");
       },
       no_limit},
      {"disk full (file size limit)", target, [] {},
       [] {
         // Without ignoring SIGXFSZ, the child would be killed on passing the limit and
         // write_in_child would return -1 instead of reporting a failed write.
         std::signal(SIGXFSZ, SIG_IGN);
         const rlimit limit{4096, 4096};
         return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
       }},
      {"destination is a folder", folder_ / "folder",
       [&] { fs::create_directory(folder_ / "folder"); }, no_limit},
      {"destination names no file", folder_ / "..", [] {}, no_limit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the target so that every case compares against the same old content.
    pdf_test::write_bytes(target, old_content);
    c.prepare();
    // The snapshot is taken after prepare, so folders that prepare makes count as expected names.
    const auto before = names_in(folder_);
    // 0 means the child's write failed with an error text; 1 would mean it wrongly succeeded.
    EXPECT_EQ(write_in_child(c.path, large, c.restrict), 0);
    ::chmod(folder_.c_str(), 0700);
    // The folder is writable again here, so one case cannot spoil the next case's setup or
    // TearDown.
    EXPECT_EQ(pdf_test::read_bytes(target), old_content);
    EXPECT_EQ(names_in(folder_), before);
  }
}

}  // namespace
