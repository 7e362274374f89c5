// The integration tests start their own print and scan service once per
// process and stop it at the end; they need root (cupsd, avahi and a private
// network namespace), and each test skips with the reason otherwise.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#ifdef ORVANE_INTEGRATION_DRAWS_TEXT
#include <QGuiApplication>
#endif

#include "network_isolation.hpp"
#include "print_service_fixture.hpp"

namespace {

std::string isolation_problem;

class PrintServiceEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    // Without root every test skips itself (ServiceTest); a skip here would
    // let them count as passed.
    if (geteuid() != 0) return;
    if (!isolation_problem.empty()) {
      std::fprintf(stderr, "running without a private network: %s\n", isolation_problem.c_str());
    }
    std::string why;
    ASSERT_TRUE(orvane_test::fixture().start(why)) << why;
  }
  void TearDown() override { orvane_test::fixture().stop(); }
};

bool listing_only(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come first: a process can only enter a new namespace while it has a
  // single thread.
  if (!listing_only(argc, argv) && geteuid() == 0) {
    orvane_test::isolate_network(isolation_problem);
  }
#ifdef ORVANE_INTEGRATION_DRAWS_TEXT
  // Drawing the pages a scanner reads needs a QGuiApplication; the offscreen
  // platform needs no display. Made after the process entered its namespace.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const auto gui = std::make_unique<QGuiApplication>(argc, argv);
#endif
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new PrintServiceEnvironment);
  return RUN_ALL_TESTS();
}
