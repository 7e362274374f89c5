/*
 * Opens a libcups connection with bounded waits and turns libcups failures into readable errors.
 * address_of splits the configured or default server into host and port. open connects within the
 * connect timeout and sets the reply timeout with a callback that gives up. send passes a request
 * through cupsDoRequest and treats any status beyond the successful ones as an error. The error
 * helpers read the thread's last libcups error.
 */
#include "devices/cups/connection.hpp"

#include <cerrno>
#include <cstring>

#include "devices/cups/credential_scope.hpp"

namespace devices::cups {
namespace {

// Called by libcups when a wait for data runs out; zero means give up.
int give_up(http_t*, void*) { return 0; }

struct Address {
  std::string host;
  int port = 0;
};

Address address_of(const std::string& configured) {
  std::string server = configured.empty() ? std::string(cupsServer()) : configured;
  Address address{server, ippPort()};
  // A domain socket path keeps the whole string as its host, with the default IPP port.
  if (!server.empty() && server.front() != '/') {
    // "host:port", but not the colons of a bare IPv6 address.
    const auto colon = server.rfind(':');
    // The string is split only at exactly one colon with something after it. "printhost:8631"
    // gives host "printhost" and port 8631, while "::1" or "printhost:" stays whole on the default
    // port.
    if (colon != std::string::npos && server.find(':') == colon && colon + 1 < server.size()) {
      address.host = server.substr(0, colon);
      address.port = std::atoi(server.c_str() + colon + 1);
    }
  }
  return address;
}

}  // namespace

std::string last_error_text() {
  const char* text = cupsLastErrorString();
  // Falls back to the status's name when libcups has no message text.
  if (text && *text) return text;
  return ippErrorString(cupsLastError());
}

OperationError last_operation_error() {
  const ipp_status_t status = cupsLastError();
  const bool refused = status == IPP_STATUS_ERROR_FORBIDDEN ||
                       status == IPP_STATUS_ERROR_NOT_AUTHENTICATED ||
                       status == IPP_STATUS_ERROR_NOT_AUTHORIZED ||
                       status == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED;
  return OperationError(last_error_text(), refused);
}

platform::Result<Connection> Connection::open(const ServerSettings& settings) {
  const Address address = address_of(settings.server);
  const int connect_ms = static_cast<int>(settings.connect_timeout.count());
  http_t* http = httpConnect2(address.host.c_str(), address.port, nullptr, AF_UNSPEC,
                              cupsEncryption(), 1, connect_ms, nullptr);
  // Socket paths are shown as they are; network hosts are shown with their port.
  const std::string shown = address.host.front() == '/'
                                ? address.host
                                : address.host + ":" + std::to_string(address.port);
  if (!http) {
    // errno is read at once, before other calls can change it; a zero errno is reported as "no
    // answer".
    const int error = errno;
    return platform::err("Cannot connect to the print service at " + shown + ": " +
                         (error ? std::strerror(error) : "no answer"));
  }
  // A request for a password outside an operation that can answer it is
  // refused rather than asked on a terminal.
  refuse_password_requests();
  // The reply timeout is given in seconds, so 10000 ms becomes 10.0.
  httpSetTimeout(http, static_cast<double>(settings.reply_timeout.count()) / 1000.0, give_up,
                 nullptr);
  return Connection(http, shown);
}

platform::Result<IppPtr> Connection::send(IppPtr request, const char* resource) {
  // cupsDoRequest takes ownership of the request.
  IppPtr response(cupsDoRequest(http_.get(), request.release(), resource));
  if (!response) return platform::err(last_error_text());
  const ipp_status_t status = ippGetStatusCode(response.get());
  // Statuses above ok-conflicting are not successes, so the response is dropped and libcups's
  // error text is returned instead.
  if (status > IPP_STATUS_OK_CONFLICTING) {
    return platform::err(last_error_text());
  }
  return response;
}

}  // namespace devices::cups
