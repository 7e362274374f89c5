/*
 * Checks parse_launch_options, which returns the parsed options together with an error string that
 * is empty on success. Each recognised flag fills one field. A missing value, an unknown action or
 * an unknown argument produces a one-line error naming it, and no arguments at all parse without
 * error.
 */
#include "desktop/launch_options.hpp"

#include <gtest/gtest.h>

namespace {

TEST(LaunchOptions, ParsesEachFormAndRejectsTheRest) {
  auto ok = desktop::parse_launch_options({"--scenario", "print", "--screenshot", "/tmp/a.png"});
  EXPECT_TRUE(ok.error.empty());
  EXPECT_EQ(ok.options.scenario, "print");
  EXPECT_EQ(ok.options.screenshot, "/tmp/a.png");

  auto action = desktop::parse_launch_options({"--action", "scan-document"});
  EXPECT_EQ(action.options.action, "scan-document");

  EXPECT_EQ(desktop::parse_launch_options({"--scenario"}).error, "--scenario needs a value");
  EXPECT_EQ(desktop::parse_launch_options({"--action", "format-disk"}).error,
            "unknown action format-disk");
  EXPECT_EQ(desktop::parse_launch_options({"--fullscreen"}).error, "unknown argument --fullscreen");
  EXPECT_TRUE(desktop::parse_launch_options({}).error.empty());
}

// The text before the first '=' is split at its last colon into device and option name. So
// "pnm:0:filename=/tmp/a:b=c.pnm" gives device "pnm:0", name "filename", and a value that keeps
// its later colons and '='.
TEST(LaunchOptions, ScannerOptionsNameTheDeviceByItsLastColonBeforeTheValue) {
  auto ok = desktop::parse_launch_options({"--sandbox", "--scanner-option",
                                           "pnm:0:filename=/tmp/a:b=c.pnm", "--scanner-option",
                                           "test:1:source=Automatic Document Feeder"});
  ASSERT_TRUE(ok.error.empty()) << ok.error;
  EXPECT_TRUE(ok.options.sandbox);
  ASSERT_EQ(ok.options.scanner_options.size(), 2u);
  EXPECT_EQ(ok.options.scanner_options[0].device, "pnm:0");
  EXPECT_EQ(ok.options.scanner_options[0].option.name, "filename");
  EXPECT_EQ(ok.options.scanner_options[0].option.value, "/tmp/a:b=c.pnm");
  EXPECT_EQ(ok.options.scanner_options[1].device, "test:1");
  EXPECT_EQ(ok.options.scanner_options[1].option.value, "Automatic Document Feeder");
  // --sandbox is off unless it is given.
  EXPECT_FALSE(desktop::parse_launch_options({}).options.sandbox);

  // A missing '=', a missing device, an empty device and an empty option name are all refused with
  // the same message, which quotes the text that was given.
  for (const char* wrong : {"pnm:0", "filename=/x", ":filename=/x", "pnm:0:=/x"}) {
    SCOPED_TRACE(wrong);
    EXPECT_EQ(desktop::parse_launch_options({"--scanner-option", wrong}).error,
              std::string("--scanner-option needs DEVICE:OPTION=VALUE, not ") + wrong);
  }
}

}  // namespace
