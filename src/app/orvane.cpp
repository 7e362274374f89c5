/*
 * Runs the root widget: it owns the application State, creates the message channel that workers
 * and views post into, and applies at most one pending result per update call. update polls, in
 * order, the document picker, the print preview, the save picker, the refresh and finally one
 * queued message, stopping at the first that yields something, then syncs the view. Desktop
 * operations are parsed by parse_operation and dispatched at once, except that a launch operation
 * arriving before the first snapshot is held until poll_refresh has shown the dashboard.
 */
#include "app/orvane.hpp"

#include <utility>

#include "app/alerts.hpp"
#include "app/dispatch.hpp"
#include "app/operation.hpp"
#include "app/resources.hpp"
#include "printing/document_picking.hpp"
#include "printing/printing.hpp"
#include "scan/image_codec.hpp"
#include "scan/scan.hpp"
#include "views/views.hpp"

namespace app {
namespace {

constexpr const char* kPickerStopped = "The file picker stopped responding";

// A picker poll: nothing yet, or the outcome (a closed channel counts as a
// failure of the picker).
std::optional<platform::PickOutcome> poll_picker(platform::Receiver<platform::PickOutcome>& r) {
  auto received = r.try_recv();
  switch (received.status) {
    case platform::RecvStatus::Value:
      return std::move(*received.value);
    // A picker whose sending end is gone will never answer, so the wait ends as a failure instead
    // of polling forever.
    case platform::RecvStatus::Disconnected:
      return platform::PickFailed{kPickerStopped};
    case platform::RecvStatus::Empty:
      break;
  }
  return std::nullopt;
}

}  // namespace

Orvane::Orvane(Services services) {
  state_.services = std::move(services);
  // The watcher callback posts through a copy of this sender, and update drains the one receiver.
  auto [sender, receiver] = platform::channel<Message>();
  state_.message_sender = std::move(sender);
  state_.message_receiver = std::move(receiver);
}

std::unique_ptr<Orvane> Orvane::create(Services services) {
  // Before any worker starts (see load_image_decoders).
  scan::load_image_decoders();
  std::unique_ptr<Orvane> root(new Orvane(std::move(services)));
  // The loading view is shown until poll_refresh replaces it with the dashboard.
  set_content(root->state_, views::loading_view());
  start_refresh(root->state_);
  return root;
}

Orvane::~Orvane() {
  if (state_.watcher) state_.watcher->stop();
}

void Orvane::start_watching(devices::ChangeWatcherSettings settings, bool visible) {
  // A second call while a watcher runs does nothing, so the first call's settings stay in force.
  if (state_.watcher) return;
  state_.watcher = devices::ChangeWatcher::start(
      state_.services.service,
      [sender = state_.message_sender](devices::ChangeNotice notice) {
        sender.send(msg::ServiceChanged{std::move(notice)});
      },
      settings, visible);
}

void Orvane::set_visible(bool visible) {
  if (state_.watcher) state_.watcher->set_visible(visible);
}

void Orvane::set_alert_sink(std::function<void(std::vector<DesktopAlert>)> sink) {
  state_.alert_sink = std::move(sink);
}

std::vector<DesktopAlert> Orvane::take_desktop_alerts() {
  // Hands over the pending alerts and leaves the list empty, so each alert is taken once.
  return std::exchange(state_.desktop_alerts, {});
}

// The target becomes a posted message, so the view changes on a later update rather than during
// this call. Example: "printer:Studio_printer" opens the printer "Studio_printer".
void Orvane::open_target(const std::string& target) {
  const std::string printer_prefix = "printer:";
  if (target == "queue") {
    state_.message_sender.send(msg::OpenQueue{});
  } else if (target == "history") {
    state_.message_sender.send(msg::OpenHistory{});
  } else if (target.starts_with(printer_prefix)) {
    state_.message_sender.send(msg::OpenPrinter{target.substr(printer_prefix.size())});
  } else {
    state_.message_sender.send(msg::ReturnToDashboard{});
  }
}

void Orvane::sync(ui::Context& context) {
  if (state_.content) state_.content->sync(context);
}

bool Orvane::poll_document_picker() {
  if (!state_.document_picker) return false;
  auto outcome = poll_picker(*state_.document_picker);
  if (!outcome) return false;
  state_.document_picker.reset();
  // An outcome that is neither a path nor a failure only clears the picker.
  if (auto* picked = std::get_if<platform::PickedPath>(&*outcome)) {
    printing::on_document_picked(state_, picked->path);
  } else if (std::holds_alternative<platform::PickFailed>(*outcome)) {
    printing::on_document_picker_failed(state_);
  }
  return true;
}

bool Orvane::poll_preview() {
  if (!state_.preview_receiver) return false;
  auto received = state_.preview_receiver->try_recv();
  // Any status other than Empty ends the wait: a disconnected channel, a missing result or an
  // image without pixels all become PreviewUnavailable.
  if (received.status == platform::RecvStatus::Empty) return false;
  state_.preview_receiver.reset();
  if (received.value && *received.value && (*received.value)->pixels) {
    const auto& image = **received.value;
    state_.preview = PreviewReady{image.width, image.height, image.pixels, image.page_count};
  } else {
    state_.preview = PreviewUnavailable{};
  }
  // A preview that arrives after the user left the print view is kept for
  // it and does not take over the view on screen.
  if (state_.shown_view == ScreenView::Print) printing::show_print_view(state_);
  return true;
}

bool Orvane::poll_save_picker() {
  if (!state_.save_picker) return false;
  auto outcome = poll_picker(*state_.save_picker);
  if (!outcome) return false;
  state_.save_picker.reset();
  // The save kind goes back to Page for the next save, while this answer is handled with the kind
  // that was pending.
  const SaveKind kind = std::exchange(state_.save_kind, SaveKind::Page);
  if (auto* picked = std::get_if<platform::PickedPath>(&*outcome)) {
    scan::on_save_picked(state_, kind, picked->path);
  } else if (std::holds_alternative<platform::PickFailed>(*outcome)) {
    state_.notice =
        Notice{"Could not open the file picker", "Try saving the scanned page again.", false};
    scan::show_scan_view(state_);
  }
  return true;
}

bool Orvane::poll_refresh() {
  if (!state_.refresh_receiver) return false;
  auto received = state_.refresh_receiver->try_recv();
  // Only a received value counts; until then the receiver stays set and needs_idle_sync keeps
  // reporting work.
  if (received.status != platform::RecvStatus::Value) return false;
  state_.refresh_receiver.reset();
  state_.snapshot = std::move(*received.value);
  collect_alerts(state_);
  views::show_dashboard(state_);
  // The held launch message is dispatched after show_dashboard, so the view it opens replaces the
  // dashboard instead of being replaced by it.
  if (after_first_snapshot_) {
    auto message = std::exchange(after_first_snapshot_, std::nullopt);
    dispatch(state_, std::move(*message));
  }
  return true;
}

bool Orvane::update(ui::Context& context) {
  const bool applied =
      poll_document_picker() || poll_preview() || poll_save_picker() || poll_refresh() || [&] {
        auto message = state_.message_receiver.try_take();
        if (!message) return false;
        dispatch(state_, std::move(*message));
        return true;
      }();
  // With nothing applied, the call goes to the current view's own update; with no view, nothing
  // changed.
  if (!applied) return state_.content ? state_.content->update(context) : false;
  // After applying a result, the view is synced to the new state.
  sync(context);
  return true;
}

bool Orvane::has_unsaved_pages() const { return scan::has_unsaved_pages(state_); }

bool Orvane::answer_close(scan::CloseAnswer answer) { return scan::answer_close(state_, answer); }

bool Orvane::needs_idle_sync() const {
  // Pending refresh or picker work must be polled even while the user does nothing.
  return state_.refresh_receiver || state_.document_picker || state_.save_picker;
}

std::vector<std::string> Orvane::own_operation_names() const {
  return {std::string(kOperationName)};
}

std::vector<ui::Resource> Orvane::resources() const { return build_resources(state_.snapshot); }

ui::OperationOutcome Orvane::resource_operation(std::uint8_t execution_kind, std::string_view name,
                                                std::string_view payload) {
  auto parsed = parse_operation(execution_kind, name, payload);
  if (std::holds_alternative<NotMine>(parsed)) return ui::OperationOutcome::not_handled();
  if (auto* error = std::get_if<OperationError>(&parsed)) {
    return ui::OperationOutcome::failed(std::move(error->message));
  }
  dispatch(state_, std::move(std::get<Message>(parsed)));
  return ui::OperationOutcome::handled();
}

ui::OperationOutcome Orvane::launch_operation(std::uint8_t execution_kind, std::string_view name,
                                              std::string_view payload) {
  // Once a snapshot exists, or no refresh is pending to deliver one, there is nothing to wait for
  // and the operation runs at once.
  if (state_.snapshot || !state_.refresh_receiver) {
    return resource_operation(execution_kind, name, payload);
  }
  auto parsed = parse_operation(execution_kind, name, payload);
  if (std::holds_alternative<NotMine>(parsed)) return ui::OperationOutcome::not_handled();
  if (auto* error = std::get_if<OperationError>(&parsed)) {
    return ui::OperationOutcome::failed(std::move(error->message));
  }
  // Only one message is held: a second launch operation before the first snapshot replaces the
  // first one's message.
  after_first_snapshot_ = std::move(std::get<Message>(parsed));
  return ui::OperationOutcome::handled();
}

bool Orvane::take_structure_dirty() {
  // Both flags are read into separate constants so both get cleared; a single || expression would
  // skip the content's call whenever the root's flag was set.
  const bool replaced = std::exchange(state_.content_replaced, false);
  const bool inner = state_.content && state_.content->take_structure_dirty();
  return replaced || inner;
}

}  // namespace app
