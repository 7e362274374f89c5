// Runs one printer or document operation through the real CUPS client, as
// whichever account starts it (the stock-policy tests start it as the
// fixture's accounts), and reports what happened on stdout:
//
//   cups_as_account pause|resume|prefer QUEUE
//   cups_as_account print QUEUE FILE
//   cups_as_account cancel JOB_ID
//   cups_as_account add URI NAME     (a driverless printer's queue)
//
// The credential provider answers from stdin, one line per question:
// "USER PASSWORD", or "-" to give up; no more lines means giving up too.
// With --no-provider there is none at all. Output:
//   result=ok|not-allowed|failed
//   asked=N (questions asked), scope=everyone|user (prefer only)
//   first-user=NAME (the account the first question suggested)

#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "devices/cups/cups_client.hpp"

namespace {

const char* outcome(const devices::OperationError& error) {
  return error.not_allowed ? "not-allowed" : "failed";
}

}  // namespace

int main(int argc, char** argv) {
  std::string operation;
  std::string target;
  std::string file;
  bool provider = true;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--no-provider") {
      provider = false;
    } else if (positional == 0) {
      operation = argument;
      ++positional;
    } else if (positional == 1) {
      target = argument;
      ++positional;
    } else {
      file = argument;
    }
  }

  int asked = 0;
  std::string first_user;
  devices::cups::CupsClient client;
  if (provider) {
    client.set_credential_provider([&](const devices::CredentialRequest& request) {
      ++asked;
      if (asked == 1) first_user = request.user;
      std::optional<devices::Credentials> answer;
      std::string line;
      if (!std::getline(std::cin, line) || line == "-") return answer;
      std::istringstream words(line);
      devices::Credentials given;
      words >> given.user >> given.password;
      answer = given;
      return answer;
    });
  }

  std::string result = "ok";
  std::string detail;
  const auto note = [&](const devices::OperationStatus& done) {
    if (done) return;
    result = outcome(done.error());
    detail = done.error().text;
  };
  if (operation == "pause" || operation == "resume") {
    note(client.set_enabled(target, operation == "resume"));
  } else if (operation == "prefer") {
    const auto done = client.set_default(target);
    if (!done) {
      result = outcome(done.error());
      detail = done.error().text;
    } else {
      std::cout << "scope="
                << (done.value() == devices::PreferredScope::Everyone ? "everyone" : "user")
                << "\n";
    }
  } else if (operation == "print") {
    const auto printed = client.print_document(target, file, devices::PrintOptions{});
    if (!printed) {
      result = outcome(printed.error());
      detail = printed.error().text;
    }
  } else if (operation == "cancel") {
    note(client.cancel_job(target));
  } else if (operation == "add") {
    note(client.add_driverless(target, file));
  } else {
    std::cerr << "unknown operation " << operation << "\n";
    return 2;
  }
  std::cout << "result=" << result << "\nasked=" << asked << "\nfirst-user=" << first_user
            << "\ndetail=" << detail << "\n";
  return 0;
}
