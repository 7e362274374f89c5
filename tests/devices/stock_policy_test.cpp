// The service as an ordinary desktop user sees it: cupsd runs the policy the
// distribution ships, and the operations run as the fixture's two accounts,
// orvane-admin (in lpadmin) and orvane-user (not), through the real CUPS
// client in a process of that account. Runs only with the fixture's stock
// policy (ctest sets ORVANE_FIXTURE_POLICY=stock for these).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "print_service_fixture.hpp"
#include "sample_documents.hpp"

#ifndef ORVANE_CUPS_AS_ACCOUNT
#error "ORVANE_CUPS_AS_ACCOUNT must name the helper program"
#endif

namespace orvane_test {
namespace {

struct Account {
  std::string name;
  int uid;
};
const Account kAdmin{"orvane-admin", 64001};
const Account kUser{"orvane-user", 64002};

using Report = std::map<std::string, std::string>;

class StockPolicy : public testing::Test {
 protected:
  void SetUp() override {
    const char* policy = std::getenv("ORVANE_FIXTURE_POLICY");
    if (!policy || std::string(policy) != "stock") {
      GTEST_SKIP() << "needs the fixture's stock policy (ORVANE_FIXTURE_POLICY=stock)";
    }
    password_ = fixture().value("ORVANE_FIXTURE_ACCOUNT_PASSWORD");
    ASSERT_FALSE(password_.empty());
    // The accounts cannot reach the build tree, so the helper runs from the
    // fixture's directory.
    helper_ = fixture().dir() + "/cups_as_account";
    std::filesystem::copy_file(ORVANE_CUPS_AS_ACCOUNT, helper_,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(helper_, std::filesystem::perms(0755));
    fixture().reset_queues();
  }

  // Runs the helper as `account`; `answers` are its stdin lines.
  Report as(const Account& account, const std::string& arguments,
            const std::string& answers = "") const {
    const std::string uid = std::to_string(account.uid);
    const std::string command = "printf '%b' '" + answers + "' | setpriv --reuid=" + uid +
                                " --regid=" + uid + " --init-groups env HOME=" + home(account) +
                                " " + helper_ + " " + arguments + " 2>&1";
    Report report;
    std::istringstream lines(run_command(command));
    for (std::string line; std::getline(lines, line);) {
      const auto equals = line.find('=');
      if (equals != std::string::npos) report[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return report;
  }

  std::string home(const Account& account) const {
    return fixture().dir() + "/home/" + account.name;
  }
  std::string answer(const Account& account, const std::string& password) const {
    return account.name + " " + password + "\\n";
  }
  static bool paused(const std::string& queue) {
    return run_command("lpstat -p " + queue).find("disabled") != std::string::npos;
  }

  std::string password_;
  std::string helper_;
};

TEST_F(StockPolicy, AnOrdinaryUserIsRefusedAsNotAllowedAndNothingChanges) {
  // No one to ask: refused as not allowed, never as a connection problem.
  auto report = as(kUser, "--no-provider pause Office_laser");
  EXPECT_EQ(report["result"], "not-allowed") << report["detail"];
  EXPECT_FALSE(paused("Office_laser"));

  // Asked, and giving up.
  report = as(kUser, "pause Office_laser", "-\\n");
  EXPECT_EQ(report["result"], "not-allowed") << report["detail"];
  EXPECT_EQ(report["asked"], "1");
  EXPECT_EQ(report["first-user"], kUser.name) << "the question suggests the user's own account";
  EXPECT_FALSE(paused("Office_laser"));
}

TEST_F(StockPolicy, AnAdministratorsPasswordPausesForAnOrdinaryUser) {
  auto report = as(kUser, "pause Office_laser", answer(kAdmin, password_));
  EXPECT_EQ(report["result"], "ok") << report["detail"];
  EXPECT_EQ(report["asked"], "1");
  EXPECT_TRUE(paused("Office_laser"));

  // Resuming takes two requests; one answer serves both.
  auto resumed = as(kUser, "resume Office_laser", answer(kAdmin, password_));
  EXPECT_EQ(resumed["result"], "ok") << resumed["detail"];
  EXPECT_EQ(resumed["asked"], "1");
  EXPECT_FALSE(paused("Office_laser"));
}

TEST_F(StockPolicy, WrongAnswersAreAskedAgainAFewTimesThenRefused) {
  // Three wrong passwords, and a fourth answer that is never asked for.
  const std::string wrong = answer(kAdmin, "not-the-password");
  auto report = as(kUser, "pause Office_laser", wrong + wrong + wrong + answer(kAdmin, password_));
  EXPECT_EQ(report["result"], "not-allowed") << report["detail"];
  EXPECT_EQ(report["asked"], "3");
  EXPECT_FALSE(paused("Office_laser"));

  // The user's own (right) password proves who they are, not a right they
  // lack: asked again, then given up.
  report = as(kUser, "pause Office_laser", answer(kUser, password_) + "-\\n");
  EXPECT_EQ(report["result"], "not-allowed") << report["detail"];
  EXPECT_EQ(report["asked"], "2");
  EXPECT_FALSE(paused("Office_laser"));

  // A wrong answer, then the right one.
  report = as(kUser, "pause Office_laser", wrong + answer(kAdmin, password_));
  EXPECT_EQ(report["result"], "ok") << report["detail"];
  EXPECT_EQ(report["asked"], "2");
  EXPECT_TRUE(paused("Office_laser"));
}

TEST_F(StockPolicy, AMemberOfTheSystemGroupIsNeverAsked) {
  auto report = as(kAdmin, "pause Office_laser");
  EXPECT_EQ(report["result"], "ok") << report["detail"];
  EXPECT_EQ(report["asked"], "0");
  EXPECT_TRUE(paused("Office_laser"));

  report = as(kAdmin, "prefer Hallway_printer");
  EXPECT_EQ(report["result"], "ok") << report["detail"];
  EXPECT_EQ(report["scope"], "everyone");
  EXPECT_EQ(report["asked"], "0");
  EXPECT_NE(run_command("lpstat -d").find("Hallway_printer"), std::string::npos);
}

TEST_F(StockPolicy, AnOrdinaryUsersPreferredPrinterIsTheirOwn) {
  auto report = as(kUser, "prefer Office_laser", "-\\n");
  EXPECT_EQ(report["result"], "ok") << report["detail"];
  EXPECT_EQ(report["scope"], "user");

  // What every CUPS client reads as that user, and as anyone else.
  const std::string uid = std::to_string(kUser.uid);
  const std::string as_user = run_command("setpriv --reuid=" + uid + " --regid=" + uid +
                                          " --init-groups env HOME=" + home(kUser) + " lpstat -d");
  EXPECT_NE(as_user.find("Office_laser"), std::string::npos) << as_user;
  EXPECT_NE(run_command("lpstat -d").find("Studio_printer"), std::string::npos);
  std::ifstream lpoptions(home(kUser) + "/.cups/lpoptions");
  std::stringstream text;
  text << lpoptions.rdbuf();
  EXPECT_NE(text.str().find("Default Office_laser"), std::string::npos) << text.str();
}

TEST_F(StockPolicy, AddingAPrinterTakesAnAdministrator) {
  // The announced printer, by the plain address a queue can be removed by.
  const std::string uri = fixture().value("ORVANE_FIXTURE_IPP4_URI");
  ASSERT_FALSE(uri.empty());
  const auto exists = [](const std::string& queue) {
    return run_command("lpstat -p " + queue + " 2>&1").find("printer " + queue) !=
           std::string::npos;
  };
  const auto remove = [&](const std::string& queue) {
    run_command("lpadmin -x " + queue);
    return !exists(queue);
  };

  auto report = as(kUser, "--no-provider add " + uri + " Garden", "");
  EXPECT_EQ(report["result"], "not-allowed") << report["detail"];
  EXPECT_FALSE(exists("Garden"));

  report = as(kUser, "add " + uri + " Garden", answer(kAdmin, password_));
  EXPECT_EQ(report["result"], "ok") << report["detail"];
  EXPECT_EQ(report["asked"], "1");
  EXPECT_TRUE(exists("Garden"));
  EXPECT_TRUE(remove("Garden"));

  report = as(kAdmin, "add " + uri + " Garden");
  EXPECT_EQ(report["result"], "ok") << report["detail"];
  EXPECT_EQ(report["asked"], "0");
  EXPECT_TRUE(exists("Garden"));
  EXPECT_TRUE(remove("Garden"));
}

TEST_F(StockPolicy, UsersCancelTheirOwnDocumentsButNotOthers) {
  // Documents wait on a paused printer.
  ASSERT_EQ(std::system("cupsdisable Office_laser"), 0);
  // A PDF, which the printers take as it is: a text file would also depend
  // on the scheduler's text filter.
  const std::string document = write_sample_pdf(fixture().dir() + "/note.pdf", 1);
  std::filesystem::permissions(document, std::filesystem::perms(0644));

  auto printed = as(kUser, "print Office_laser " + document);
  ASSERT_EQ(printed["result"], "ok") << printed["detail"];
  const std::string root_job = run_command("lp -d Office_laser " + document);
  const auto id_of = [](const std::string& owner) {
    // "Office_laser-12  orvane-user  1024  date"
    std::istringstream lines(run_command("lpstat -o Office_laser"));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string id;
      std::string user;
      words >> id >> user;
      if (user == owner) return id;
    }
    return std::string();
  };
  const std::string own = id_of(kUser.name);
  const std::string others = id_of("root");
  ASSERT_FALSE(own.empty());
  ASSERT_FALSE(others.empty()) << root_job;

  auto report = as(kUser, "--no-provider cancel " + others);
  EXPECT_EQ(report["result"], "not-allowed") << report["detail"];
  EXPECT_EQ(id_of("root"), others) << "someone else's document stays";

  report = as(kUser, "--no-provider cancel " + own);
  EXPECT_EQ(report["result"], "ok") << report["detail"];
  EXPECT_TRUE(eventually([&] { return id_of(kUser.name).empty(); }));
}

}  // namespace
}  // namespace orvane_test
