#include "devices/cups/cups_client.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <thread>

#include "devices/cups/credential_scope.hpp"
#include "devices/cups/job_reader.hpp"
#include "devices/cups/print_options.hpp"
#include "devices/cups/printer_probe.hpp"
#include "devices/cups/printer_reader.hpp"
#include "devices/cups/queue_name.hpp"

namespace devices::cups {
namespace {

OperationStatus failure(std::string text) { return platform::err(OperationError(std::move(text))); }

OperationStatus check_queue_name(const std::string& queue) {
  if (!is_valid_queue_name(queue)) return failure("Not a printer name: \"" + queue + "\"");
  return platform::Unit{};
}

platform::Result<std::optional<std::string>> default_queue(Connection& connection) {
  // The user's own default (LPDEST, PRINTER, ~/.cups/lpoptions) comes first,
  // as in every CUPS client; without one, the server's.
  if (cups_dest_t* own = cupsGetNamedDest(connection.http(), nullptr, nullptr)) {
    std::string name = own->name;
    cupsFreeDests(1, own);
    return std::optional<std::string>(std::move(name));
  }
  IppPtr request = new_request(IPP_OP_CUPS_GET_DEFAULT);
  add_requested_attributes(request.get(), {"printer-name"});
  IppPtr response(cupsDoRequest(connection.http(), request.release(), "/"));
  if (!response) return platform::err(last_error_text());
  const ipp_status_t status = ippGetStatusCode(response.get());
  // Having no preferred printer is not an error.
  if (status == IPP_STATUS_ERROR_NOT_FOUND) return std::optional<std::string>();
  if (status > IPP_STATUS_OK_CONFLICTING) return platform::err(last_error_text());
  return text_of(ippFindAttribute(response.get(), "printer-name", IPP_TAG_NAME));
}

std::optional<std::string> queue_make_and_model(Connection& connection, const std::string& queue) {
  IppPtr request = new_request(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               printer_uri(queue).c_str());
  add_requested_attributes(request.get(), {"printer-make-and-model"});
  auto response = connection.send(std::move(request), "/");
  if (!response) return std::nullopt;
  return text_of(ippFindAttribute(response.value().get(), "printer-make-and-model", IPP_TAG_ZERO));
}

// Sends a change the scheduler may reserve for administrators. Refused
// outright (it knew the user from the local socket and found them lacking),
// it is sent again as whoever the credential provider names, while it names
// anyone; a request for a password along the way goes to the same scope.
OperationStatus send_change(Connection& connection, CredentialScope& credentials,
                            const std::function<IppPtr()>& make_request, const char* resource) {
  for (;;) {
    if (connection.send(make_request(), resource)) return platform::Unit{};
    if (cupsLastError() != IPP_STATUS_ERROR_FORBIDDEN || !credentials.ask()) {
      return platform::err(last_operation_error());
    }
    // Forget the peer credentials that were refused, so the scheduler asks
    // for the new account's password.
    httpSetAuthString(connection.http(), nullptr, nullptr);
  }
}

// Until the scheduler has built the driverless model, a queue is a raw one
// ("Local Raw Printer"), which never prints.
bool has_driverless_model(Connection& connection, const std::string& queue) {
  const std::string model = queue_make_and_model(connection, queue).value_or("");
  return !model.empty() && model.find("Raw") == std::string::npos;
}

void delete_queue(Connection& connection, const std::string& queue) {
  IppPtr removal = new_request(IPP_OP_CUPS_DELETE_PRINTER);
  ippAddString(removal.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               printer_uri(queue).c_str());
  connection.send(std::move(removal), "/admin/");
}

bool is_dns_sd_address(const std::string& uri) {
  return uri.find("._ipp") != std::string::npos || uri.find(".local") != std::string::npos;
}

std::string base_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CupsClient::CupsClient(ClientSettings settings) : settings_(std::move(settings)) {}

ListResult<PrinterQueue> CupsClient::queues() const {
  auto connection = Connection::open(settings_.server);
  if (!connection) return platform::err(connection.error());
  auto preferred = default_queue(connection.value());
  if (!preferred) return platform::err(preferred.error());

  IppPtr request = new_request(IPP_OP_CUPS_GET_PRINTERS);
  add_requested_attributes(request.get(), queue_attribute_names());
  auto response = connection->send(std::move(request), "/");
  // A server without any queue answers "not found".
  if (!response) {
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return std::vector<PrinterQueue>();
    return platform::err(response.error());
  }
  return read_queues(response.value().get(), preferred.value());
}

ListResult<PrintJob> CupsClient::jobs() const {
  auto connection = Connection::open(settings_.server);
  if (!connection) return platform::err(connection.error());
  IppPtr request = new_request(IPP_OP_GET_JOBS);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               "ipp://localhost/");
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  ippAddBoolean(request.get(), IPP_TAG_OPERATION, "my-jobs", 0);
  add_requested_attributes(request.get(), job_attribute_names());
  auto response = connection->send(std::move(request), "/");
  if (!response) {
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return std::vector<PrintJob>();
    return platform::err(response.error());
  }
  return read_jobs(response.value().get(), std::time(nullptr));
}

void CupsClient::set_credential_provider(CredentialProvider provider) {
  const std::lock_guard lock(provider_mutex_);
  provider_ = std::move(provider);
}

CredentialProvider CupsClient::credential_provider() const {
  const std::lock_guard lock(provider_mutex_);
  return provider_;
}

OperationStatus CupsClient::printer_operations(std::initializer_list<ipp_op_t> operations,
                                               const std::string& queue) const {
  if (auto valid = check_queue_name(queue); !valid) return valid;
  auto connection = Connection::open(settings_.server);
  if (!connection) return failure(connection.error());
  CredentialScope credentials(credential_provider(), settings_.password_attempts);
  const std::string uri = printer_uri(queue);
  for (const ipp_op_t operation : operations) {
    auto sent = send_change(
        connection.value(), credentials,
        [&] {
          IppPtr request = new_request(operation);
          ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                       uri.c_str());
          return request;
        },
        "/admin/");
    if (!sent) return sent;
  }
  return platform::Unit{};
}

PreferredResult CupsClient::set_default(const std::string& queue) const {
  auto everyone = printer_operations({IPP_OP_CUPS_SET_DEFAULT}, queue);
  if (everyone) return PreferredScope::Everyone;
  // Root may change the server's default, so its refusal is not about
  // rights; and root's lpoptions is the whole machine's.
  if (!everyone.error().not_allowed || ::getuid() == 0) return platform::err(everyone.error());
  auto own = set_user_default(queue);
  if (!own) return platform::err(own.error());
  return PreferredScope::ThisUser;
}

OperationStatus CupsClient::set_user_default(const std::string& queue) const {
  auto connection = Connection::open(settings_.server);
  if (!connection) return failure(connection.error());
  // The whole list, as lpoptions does: the file is written again from it, so
  // the user's other settings stay.
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(connection->http(), &dests);
  cups_dest_t* chosen = cupsGetDest(queue.c_str(), nullptr, count, dests);
  if (!chosen) {
    cupsFreeDests(count, dests);
    return failure("No printer named \"" + queue + "\"");
  }
  for (int i = 0; i < count; ++i) dests[i].is_default = 0;
  chosen->is_default = 1;
  const int written = cupsSetDests2(connection->http(), count, dests);
  cupsFreeDests(count, dests);
  if (written != 0) return failure("Could not save the preferred printer: " + last_error_text());
  return platform::Unit{};
}

OperationStatus CupsClient::set_enabled(const std::string& queue, bool enabled) const {
  if (!enabled) return printer_operations({IPP_OP_PAUSE_PRINTER}, queue);
  return printer_operations({IPP_OP_RESUME_PRINTER, IPP_OP_CUPS_ACCEPT_JOBS}, queue);
}

OperationStatus CupsClient::job_operation(ipp_op_t operation, const std::string& id) const {
  const auto number = job_number(id);
  if (!number) return failure("Not a document id: \"" + id + "\"");
  auto connection = Connection::open(settings_.server);
  if (!connection) return failure(connection.error());
  CredentialScope credentials(credential_provider(), settings_.password_attempts);
  const std::string uri = job_uri(*number);
  return send_change(
      connection.value(), credentials,
      [&] {
        IppPtr request = new_request(operation);
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
                     uri.c_str());
        return request;
      },
      "/jobs/");
}

OperationStatus CupsClient::cancel_job(const std::string& id) const {
  return job_operation(IPP_OP_CANCEL_JOB, id);
}

OperationStatus CupsClient::retry_job(const std::string& id) const {
  auto restarted = job_operation(IPP_OP_RESTART_JOB, id);
  if (restarted || cupsLastError() != IPP_STATUS_ERROR_NOT_POSSIBLE) return restarted;
  // A held job cannot be restarted; releasing it is what "again" means there.
  if (job_operation(IPP_OP_RELEASE_JOB, id)) return platform::Unit{};
  return restarted;
}

PrintedJob CupsClient::print_document(const std::string& queue, const std::string& path,
                                      const PrintOptions& chosen) const {
  if (auto valid = check_queue_name(queue); !valid) return platform::err(valid.error());
  if (chosen.copies < 1 || chosen.copies > 99) {
    return platform::err(
        OperationError("Copies must be between 1 and 99, not " + std::to_string(chosen.copies)));
  }
  for (const auto& range : chosen.pages) {
    if (range.first < 1 || range.last < range.first) {
      return platform::err(OperationError("Not a page range: " + page_ranges_text({range})));
    }
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      !std::ifstream(path, std::ios::binary)) {
    return platform::err(OperationError("Cannot read the document \"" + path + "\""));
  }
  auto connection = Connection::open(settings_.server);
  if (!connection) return platform::err(OperationError(connection.error()));
  const CredentialScope credentials(credential_provider(), settings_.password_attempts);

  cups_option_t* options = nullptr;
  int count = 0;
  for (const auto& [name, value] : cups_options_for(chosen)) {
    count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
  }
  const int job = cupsPrintFile2(connection->http(), queue.c_str(), path.c_str(),
                                 base_name(path).c_str(), count, options);
  cupsFreeOptions(count, options);
  if (job <= 0) return platform::err(last_operation_error());
  return job_id(queue, job);
}

platform::Result<PrinterCapabilities> CupsClient::capabilities(const std::string& queue) const {
  if (!is_valid_queue_name(queue)) return platform::err("Not a printer name: \"" + queue + "\"");
  auto connection = Connection::open(settings_.server);
  if (!connection) return platform::err(connection.error());
  IppPtr request = new_request(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               printer_uri(queue).c_str());
  add_requested_attributes(request.get(), capability_attribute_names());
  auto response = connection->send(std::move(request), "/");
  if (!response) return platform::err(response.error());
  return read_capabilities(response.value().get());
}

OperationStatus CupsClient::add_driverless(const std::string& uri, const std::string& name) const {
  auto connection = Connection::open(settings_.server);
  if (!connection) return failure(connection.error());
  CredentialScope credentials(credential_provider(), settings_.password_attempts);
  IppPtr listing = new_request(IPP_OP_CUPS_GET_PRINTERS);
  add_requested_attributes(listing.get(), {"printer-name", "device-uri"});
  auto existing = connection->send(std::move(listing), "/");
  if (!existing && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
    return platform::err(last_operation_error());
  }
  const auto devices = existing ? read_device_uris(existing.value().get())
                                : std::vector<std::pair<std::string, std::string>>();
  std::string queue;
  const auto known = std::find_if(devices.begin(), devices.end(),
                                  [&](const auto& entry) { return entry.second == uri; });
  if (known != devices.end()) {
    // A printer that already has a working queue is added. One that an
    // earlier setup left raw (it timed out, or was cut short) is not.
    queue = known->first;
    if (has_driverless_model(connection.value(), queue)) return platform::Unit{};
    if (is_dns_sd_address(uri)) {
      // cupsd 2.4 aborts when a queue with a DNS-SD device address is
      // modified or deleted while it is set up, so it may only be waited
      // for: the scheduler may still finish it.
      const auto deadline = std::chrono::steady_clock::now() + settings_.setup_timeout;
      while (!has_driverless_model(connection.value(), queue)) {
        if (std::chrono::steady_clock::now() >= deadline) {
          return failure("An earlier setup left the printer's queue unfinished");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      return platform::Unit{};
    }
    // Otherwise the same queue is set up again below, keeping its name.
  }

  auto facts = probe_printer(uri, settings_.printer_timeout);
  if (!facts) return failure(facts.error());

  if (queue.empty()) {
    // Another printer with the same advertised name gets a numbered queue.
    const std::string base = queue_name_for(name);
    queue = base;
    for (int suffix = 2; std::any_of(devices.begin(), devices.end(),
                                     [&](const auto& entry) { return entry.first == queue; });
         ++suffix) {
      const std::string tail = "_" + std::to_string(suffix);
      queue = base.substr(0, std::min(base.size(), std::size_t{127} - tail.size())) + tail;
    }
  }

  auto added = send_change(
      connection.value(), credentials,
      [&] {
        IppPtr request = new_request(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                     printer_uri(queue).c_str());
        // The scheduler reads these from the printer group; in the operation
        // group "ppd-name" is a bad request.
        ippAddString(request.get(), IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr,
                     uri.c_str());
        ippAddString(request.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "ppd-name", nullptr,
                     "everywhere");
        ippAddString(request.get(), IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr,
                     name.c_str());
        ippAddBoolean(request.get(), IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
        ippAddInteger(request.get(), IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state",
                      IPP_PSTATE_IDLE);
        return request;
      },
      "/admin/");
  if (!added) return added;

  // The scheduler builds the driverless model in the background (a few
  // seconds for a DNS-SD address, which it resolves and reaches over TLS);
  // until then the queue is a raw one.
  const auto deadline = std::chrono::steady_clock::now() + settings_.setup_timeout;
  for (;;) {
    if (has_driverless_model(connection.value(), queue)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      // A raw queue never prints, so it goes again; except where removing it
      // could take the scheduler down: cupsd 2.4 aborts when a queue with a
      // DNS-SD address is deleted while it is still being set up.
      if (!is_dns_sd_address(uri)) delete_queue(connection.value(), queue);
      return failure("The printer could not be set up for driverless printing");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return platform::Unit{};
}

}  // namespace devices::cups
