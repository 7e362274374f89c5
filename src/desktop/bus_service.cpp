/*
 * Exposes the widget tree on the session bus. Each scriptable slot asks the `root_` callback for
 * the current root, so it acts on whatever tree the host holds at that moment and returns a
 * neutral value when the root is null. Operate, InvokeControl and SelectOption call `changed_`
 * after acting, even when nothing was handled or found. ActivateAction maps a desktop action to a
 * payload through action_payload and runs it through Operate. forward_action_to_running_instance
 * is the client side of that same bus call, used by a second start.
 */
#include "desktop/bus_service.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <nlohmann/json.hpp>

#include <utility>

#include "ui/controls.hpp"
#include "ui/tree_json.hpp"

namespace desktop {
namespace {

// Converts one resource, and recursively its children in order, into an object with id, kind,
// title, actions and children; each action's payload_json goes out under the key "payload".
nlohmann::json resource_json(const ui::Resource& resource) {
  nlohmann::json actions = nlohmann::json::array();
  for (const auto& a : resource.actions) {
    actions.push_back({{"id", a.id},
                       {"label", a.label},
                       {"execution_kind", a.execution_kind},
                       {"operation", a.operation},
                       {"payload", a.payload_json}});
  }
  nlohmann::json children = nlohmann::json::array();
  for (const auto& child : resource.children) children.push_back(resource_json(child));
  return {{"id", resource.id},
          {"kind", resource.kind},
          {"title", resource.title},
          {"actions", std::move(actions)},
          {"children", std::move(children)}};
}

}  // namespace

std::string resources_json(const ui::Widget& root) {
  nlohmann::json all = nlohmann::json::array();
  for (const auto& resource : root.resources()) all.push_back(resource_json(resource));
  // Compact output (indent -1); error_handler_t::replace turns invalid UTF-8 into U+FFFD instead
  // of making dump throw, so one bad title cannot fail the whole call.
  return all.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

BusService::BusService(std::function<ui::Widget*()> root, std::function<void()> changed,
                       std::function<void()> raise, QObject* parent)
    : QObject(parent),
      root_(std::move(root)),
      changed_(std::move(changed)),
      raise_(std::move(raise)) {}

bool BusService::publish() {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  // Fails when another connection already owns kBusName; the object is then not exported at all.
  if (!bus.registerService(kBusName)) return false;
  return bus.registerObject(kObjectPath, this, QDBusConnection::ExportScriptableSlots);
}

QString BusService::Resources() {
  ui::Widget* root = root_();
  return root ? QString::fromStdString(resources_json(*root)) : QStringLiteral("[]");
}

QString BusService::Operate(uchar kind, const QString& operation, const QString& payload,
                            QString& message) {
  ui::Widget* root = root_();
  if (!root) return QStringLiteral("not-handled");
  const auto outcome =
      root->resource_operation(kind, operation.toStdString(), payload.toStdString());
  // Runs for every outcome, so the host refreshes even after a failed or unhandled operation.
  changed_();
  switch (outcome.status) {
    case ui::OperationOutcome::Status::Handled:
      return QStringLiteral("handled");
    case ui::OperationOutcome::Status::Failed:
      // A non-const reference argument becomes a second output value of the D-Bus reply; it is set
      // only for Failed.
      message = QString::fromStdString(outcome.message);
      return QStringLiteral("failed");
    case ui::OperationOutcome::Status::NotHandled:
      break;
  }
  return QStringLiteral("not-handled");
}

bool BusService::InvokeControl(const QString& id) {
  ui::Widget* root = root_();
  const bool found = root && ui::invoke(*root, id.toStdString());
  changed_();
  return found;
}

bool BusService::SelectOption(const QString& id, uint index) {
  ui::Widget* root = root_();
  const bool found = root && ui::select(*root, id.toStdString(), index);
  changed_();
  return found;
}

QString BusService::Tree() {
  ui::Widget* root = root_();
  if (!root) return QStringLiteral("null");
  // The root is a frame around the current view, which is what a dump shows.
  const auto children = std::as_const(*root).children();
  // Only the first child is dumped; with no children the reply is the JSON literal null, the same
  // as for a missing root.
  const ui::Widget* view = children.empty() ? nullptr : children.front();
  return view ? QString::fromStdString(ui::tree_to_json(*view)) : QStringLiteral("null");
}

bool BusService::ActivateAction(const QString& action) {
  const QString payload = action_payload(action);
  if (payload.isEmpty()) return false;
  QString message;
  const bool handled =
      Operate(2, QStringLiteral("orvane.operation"), payload, message) == QLatin1String("handled");
  // raise_ may be an empty std::function, and calling an empty one throws std::bad_function_call.
  if (handled && raise_) raise_();
  return handled;
}

QString action_payload(const QString& action) {
  // Payloads are JSON string literals with their quotes, e.g. print-document gives "\"print\"";
  // any other name gives an empty QString, which ActivateAction treats as unknown.
  if (action == QLatin1String("print-document")) return QStringLiteral("\"print\"");
  if (action == QLatin1String("scan-document")) return QStringLiteral("\"scan\"");
  return {};
}

bool forward_action_to_running_instance(const QString& action) {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kBusName)) return false;
  auto call = QDBusMessage::createMethodCall(kBusName, kObjectPath, kInterface, "ActivateAction");
  call << action;
  // Waits up to 5000 ms for the running instance to perform the action; on a timeout or any error
  // the reply is an ErrorMessage, and the result is false.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
  // value(0) is an invalid QVariant when the reply carries no arguments, so an empty reply reads
  // as false.
  return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

}  // namespace desktop
