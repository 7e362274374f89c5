#pragma once
// Answers libcups's requests for a password on this thread while the scope
// lives: each request goes to the caller's credential provider, a bounded
// number of times in all, and giving up ends the request. A refusal that
// comes without such a request (the scheduler knew the user from the local
// socket's peer credentials and found them lacking) is answered by asking
// first and sending again, see `ask`. libcups keeps both its
// password callback and its user name per thread, so concurrent operations
// on other threads are unaffected; when the scope ends, the thread refuses
// every request again (never prompting on a terminal) and uses its own
// account name again. The password is wiped once libcups has copied it.

#include <cups/cups.h>

#include <string>

#include "devices/records.hpp"

namespace devices::cups {

class CredentialScope {
 public:
  CredentialScope(CredentialProvider provider, int attempts);
  ~CredentialScope();
  CredentialScope(const CredentialScope&) = delete;
  CredentialScope& operator=(const CredentialScope&) = delete;

  // Asks the provider for an account and password to send with the next
  // request (it becomes this thread's user name); false when the provider
  // gave up, there is none, or every attempt is used up.
  bool ask();

  // How many times the provider was asked; whether it gave up.
  int asked() const { return asked_; }
  bool gave_up() const { return gave_up_; }

 private:
  static const char* answer(const char* prompt, http_t* http, const char* method,
                            const char* resource, void* self);
  void wipe();

  CredentialProvider provider_;
  int attempts_;
  int asked_ = 0;
  bool gave_up_ = false;
  bool pending_ = false;  // an answer asked for but not yet handed to libcups
  std::string own_user_;
  std::string password_;
};

// Without a scope, the thread refuses every request for a password; libcups
// would otherwise ask on the process's terminal and block the worker.
void refuse_password_requests();

}  // namespace devices::cups
