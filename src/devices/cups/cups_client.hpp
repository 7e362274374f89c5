#pragma once
// The printing half of the service: queues, jobs and their operations, as
// direct IPP requests to the CUPS scheduler over a connection with bounded
// waits. Safe to use from several threads at once: every call opens its own
// connection and libcups keeps its error state per thread.

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>

#include "devices/cups/connection.hpp"
#include "devices/records.hpp"
#include "platform/result.hpp"

namespace devices::cups {

struct ClientSettings {
  ServerSettings server;
  // How long a printer asked directly (before adding it) may take to answer.
  std::chrono::milliseconds printer_timeout{5000};
  // How long the scheduler may take to set up a driverless queue.
  std::chrono::milliseconds setup_timeout{30000};
  // How many times one operation may ask for a user name and password.
  int password_attempts = 3;
};

class CupsClient {
 public:
  explicit CupsClient(ClientSettings settings = {});

  ListResult<PrinterQueue> queues() const;
  // Every job the scheduler knows, finished ones it keeps included.
  ListResult<PrintJob> jobs() const;

  // The server's default when the user may change it; otherwise (as anyone
  // but root) the user's own default in ~/.cups/lpoptions.
  PreferredResult set_default(const std::string& queue) const;
  // Pausing keeps the queue accepting documents, which then wait; resuming
  // also lets a queue accept documents again.
  OperationStatus set_enabled(const std::string& queue, bool enabled) const;
  OperationStatus cancel_job(const std::string& job_id) const;
  // Runs a finished, canceled or stopped job again, or releases a held one.
  OperationStatus retry_job(const std::string& job_id) const;
  // The id of the job made for it.
  PrintedJob print_document(const std::string& queue, const std::string& path,
                            const PrintOptions& options) const;
  // What the queue offers for a document (its printer's choices as the
  // scheduler knows them).
  platform::Result<PrinterCapabilities> capabilities(const std::string& queue) const;
  // Creates a queue for a driverless printer after asking the printer itself;
  // the queue is named after `name` (see queue_name_for).
  OperationStatus add_driverless(const std::string& uri, const std::string& name) const;

  // Asked when the scheduler wants a user name and password for a change.
  void set_credential_provider(CredentialProvider provider);

 private:
  // The operations, in order, on one connection (so a user name and password
  // given for the first also serve the others); stops at the first failure.
  OperationStatus printer_operations(std::initializer_list<ipp_op_t> operations,
                                     const std::string& queue) const;
  OperationStatus job_operation(ipp_op_t operation, const std::string& job_id) const;
  OperationStatus set_user_default(const std::string& queue) const;
  CredentialProvider credential_provider() const;

  ClientSettings settings_;
  mutable std::mutex provider_mutex_;
  CredentialProvider provider_;
};

}  // namespace devices::cups
