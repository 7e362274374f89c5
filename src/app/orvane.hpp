#pragma once
// The root widget: the whole application state and its one child, the
// current view. It applies asynchronous results one per update and answers
// the desktop's resource operations.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "scan/scan.hpp"
#include "state/state.hpp"
#include "ui/widget.hpp"

namespace app {

class Orvane final : public ui::Widget {
 public:
  // Live start: the loading view, and a refresh under way.
  static std::unique_ptr<Orvane> create(Services services);
  // A preview scenario: sample data in one view, nothing started.
  static std::unique_ptr<Orvane> for_scenario(std::uint8_t scenario, Services services);

  // Stops the change watcher, cancelling its subscription.
  ~Orvane() override;
  Orvane(const Orvane&) = delete;
  Orvane& operator=(const Orvane&) = delete;

  // Stays current by itself from now on: the service's change events make
  // quiet refreshes (see devices::ChangeWatcher). Not started by create(),
  // so tests and previews decide.
  void start_watching(devices::ChangeWatcherSettings settings = {}, bool visible = true);
  // Whether the window is on screen: the timed fallback runs only then.
  void set_visible(bool visible);
  // Desktop notifications to send, each once: handed to `sink` as they
  // come (on the UI thread), or taken.
  void set_alert_sink(std::function<void(std::vector<DesktopAlert>)> sink);
  std::vector<DesktopAlert> take_desktop_alerts();
  // Shows the view a notification names ("queue", "history",
  // "printer:NAME"; anything else is the dashboard).
  void open_target(const std::string& target);

  ui::Kind kind() const override { return ui::Kind::Custom; }
  std::string_view short_name() const override { return "Orvane"; }
  std::vector<ui::Widget*> children() override { return {state_.content.get()}; }
  using ui::Widget::children;

  void sync(ui::Context& context) override;
  bool update(ui::Context& context) override;
  bool needs_idle_sync() const override;
  std::vector<std::string> own_operation_names() const override;
  std::vector<ui::Resource> resources() const override;
  ui::OperationOutcome resource_operation(std::uint8_t execution_kind, std::string_view name,
                                          std::string_view payload) override;
  bool take_structure_dirty() override;

  // Scanned pages that were never saved and would be lost with the window,
  // and what the user's answer to "close anyway?" does (true: close now).
  bool has_unsaved_pages() const;
  std::string close_question() const { return scan::close_question(state_); }
  bool answer_close(scan::CloseAnswer answer);

  // A resource operation that the application was started for (a desktop
  // action on a cold start). Checked at once like any operation; its message
  // waits for the first snapshot, which would otherwise replace its view with
  // the dashboard.
  ui::OperationOutcome launch_operation(std::uint8_t execution_kind, std::string_view name,
                                        std::string_view payload);

  // For tests and tooling: the state, read-only, and the current view.
  const State& state() const { return state_; }
  State& state_for_tests() { return state_; }
  ui::Widget& content() { return *state_.content; }

 private:
  explicit Orvane(Services services);
  bool poll_document_picker();
  bool poll_preview();
  bool poll_save_picker();
  bool poll_refresh();

  State state_;
  std::optional<Message> after_first_snapshot_;
};

}  // namespace app
