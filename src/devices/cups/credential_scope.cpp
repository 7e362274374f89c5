#include "devices/cups/credential_scope.hpp"

#include <cups/cups.h>

#include <string>

namespace devices::cups {
namespace {

const char* refuse(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// Overwritten in place, so the characters do not linger in freed memory.
void wipe_text(std::string& text) {
  volatile char* bytes = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = '\0';
  text.clear();
}

}  // namespace

void refuse_password_requests() { cupsSetPasswordCB2(refuse, nullptr); }

CredentialScope::CredentialScope(CredentialProvider provider, int attempts)
    : provider_(std::move(provider)), attempts_(attempts), own_user_(cupsUser()) {
  cupsSetPasswordCB2(answer, this);
}

CredentialScope::~CredentialScope() {
  wipe();
  refuse_password_requests();
  cupsSetUser(own_user_.c_str());
}

void CredentialScope::wipe() { wipe_text(password_); }

bool CredentialScope::ask() {
  wipe();
  pending_ = false;
  if (!provider_ || gave_up_ || asked_ >= attempts_) return false;
  ++asked_;
  auto given = provider_(CredentialRequest{cupsUser(), asked_, attempts_});
  if (!given || given->user.empty()) {
    gave_up_ = true;
    return false;
  }
  // libcups sends the thread's user name with the password it gets back.
  cupsSetUser(given->user.c_str());
  password_ = given->password;
  wipe_text(given->password);
  pending_ = true;
  return true;
}

const char* CredentialScope::answer(const char* /*prompt*/, http_t* /*http*/,
                                    const char* /*method*/, const char* /*resource*/,
                                    void* self_pointer) {
  auto& self = *static_cast<CredentialScope*>(self_pointer);
  // Asked again without a fresh answer: the last one was refused.
  if (!self.pending_ && !self.ask()) return nullptr;
  self.pending_ = false;
  return self.password_.c_str();
}

}  // namespace devices::cups
