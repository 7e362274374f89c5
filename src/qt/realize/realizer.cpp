/*
 * Turns a toolkit tree into Qt widgets, optionally taking over widgets from the previous
 * realization. Realizer first fingerprints the whole tree. plan_reuse then walks it level by level
 * and claims old widgets whose recorded key matches; the key is the fingerprint, mixed with a
 * marker inside a scroll area. build returns a claimed widget once its controls accept the new
 * node, or builds a fresh one and records its key. finish carries over the keys of taken-over
 * subtrees and shows moved widgets again.
 */
#include "qt/realize/realizer.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qt/controls/accessibility.hpp"
#include "qt/controls/action_button.hpp"
#include "qt/controls/busy_bar.hpp"
#include "qt/controls/choice_box.hpp"
#include "qt/controls/crop_editor.hpp"
#include "qt/controls/flow_layout.hpp"
#include "qt/controls/icons.hpp"
#include "qt/controls/image_view.hpp"
#include "qt/controls/number_input.hpp"
#include "qt/controls/page_preview.hpp"
#include "qt/controls/segmented_control.hpp"
#include "qt/controls/surface.hpp"
#include "qt/controls/switch_button.hpp"
#include "qt/controls/text_field.hpp"
#include "qt/controls/text_label.hpp"
#include "qt/controls/theme.hpp"
#include "qt/realize/fingerprint.hpp"
#include "ui/widgets.hpp"

namespace qthost {
namespace {

// Gap between items, both across and between lines, in a row's flow layout.
constexpr int kRowSpacing = 8;
constexpr int kCardPadding = 16;
constexpr int kCardGridSpacing = 16;
constexpr int kDefaultCardWidth = 280;
constexpr int kPagePaddingX = 24;
constexpr int kPagePaddingY = 20;
constexpr int kDefaultIconSize = 24;
// Inside a scrollable a page is not padded again: the same content realizes
// differently there, so it is told apart for reuse.
constexpr Fingerprint kInsideScrollable = 0x2545f4914f6cdd1dULL;

QString qstr(const std::string& text) { return QString::fromStdString(text); }

// How a list of buttons marks the one chosen.
constexpr std::string_view kSelectedMark = "Selected: ";

// Controls that keep their natural width inside a column instead of
// stretching across it.
bool keeps_natural_width(ui::Kind kind) {
  switch (kind) {
    case ui::Kind::Button:
    case ui::Kind::Icon:
    case ui::Kind::Toggle:
    case ui::Kind::NumberInput:
      return true;
    default:
      return false;
  }
}

// Fields that the text before them in a row labels. A switch with a label
// of its own already says what it is for.
bool labels_field(const ui::Widget& widget) {
  switch (widget.kind()) {
    case ui::Kind::Dropdown:
    case ui::Kind::NumberInput:
    case ui::Kind::TextInput:
      return true;
    case ui::Kind::Toggle:
      return static_cast<const ui::Toggle&>(widget).label.empty();
    default:
      return false;
  }
}

// A zero-spacing column installed on owner; margin applies to all four sides.
QVBoxLayout* bare_column(QWidget* owner, int margin = 0) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->setSpacing(0);
  return layout;
}

class Realizer {
 public:
  // Every node's fingerprint is computed before any build, because plan_reuse and build look keys
  // up with at(), which throws for a node missing from the table. Reuse is planned only when a
  // previous root exists.
  Realizer(const ui::Widget& tree, const RealizeOptions& options, const Realization* previous)
      : options_(options) {
    fingerprint(tree, table_);
    if (previous && previous->root)
      plan_reuse(tree, ReusePool(previous->root, previous->fingerprints));
  }

  // A claim is used only if rebind_controls accepts the new node; otherwise the node is built
  // fresh. Fresh widgets are recorded under their key so that the next rebuild can claim them.
  QWidget* build(const ui::Widget& widget) {
    if (auto claim = claims_.find(&widget); claim != claims_.end()) {
      if (rebind_controls(*claim->second, widget)) {
        ++result_.reused;
        taken_.push_back(claim->second);
        return claim->second;
      }
    }
    QWidget* fresh = build_fresh(widget);
    ++result_.created;
    result_.fingerprints.insert(fresh, key_of(widget, scroll_depth_ > 0));
    return fresh;
  }

  // Decides which old widgets the new tree takes over, larger parts first:
  // level by level from the root, so a small part (one of fifty identical
  // page previews) is never taken out of a card that could be kept whole.
  void plan_reuse(const ui::Widget& tree, ReusePool pool) {
    struct Pending {
      const ui::Widget* node;
      bool inside_scrollable;
    };
    // Breadth-first: a node that claims an old widget is not descended into, so its whole subtree
    // comes with that widget and no part of it is claimed separately.
    std::vector<Pending> level{{&tree, false}};
    while (!level.empty()) {
      std::vector<Pending> next;
      for (const Pending& pending : level) {
        const ui::Widget& node = *pending.node;
        // Spacers are never claimed; columns and rows turn them into stretches rather than
        // widgets.
        if (node.kind() != ui::Kind::Spacer) {
          if (QWidget* old = pool.claim(key_of(node, pending.inside_scrollable))) {
            claims_.emplace(&node, old);
            continue;
          }
        }
        // The Scrollable node itself is keyed with its parent's flag; only its descendants carry
        // the marker. This matches build, where the scroll depth is raised only inside
        // scrollable().
        const bool inside = pending.inside_scrollable || node.kind() == ui::Kind::Scrollable;
        for (const ui::Widget* child : node.children()) {
          if (child) next.push_back({child, inside});
        }
      }
      level = std::move(next);
    }
  }

  // XOR with a fixed marker gives the same subtree a different key inside a scroll area. For
  // example, a column with fingerprint F is keyed F on a plain page and F ^ kInsideScrollable
  // under a Scrollable.
  Fingerprint key_of(const ui::Widget& widget, bool inside_scrollable) const {
    return table_.at(&widget) ^ (inside_scrollable ? kInsideScrollable : 0);
  }

  // Keys from the previous realization are kept only for widgets now under the new root. This
  // covers the insides of taken-over subtrees, whose nodes were never built this time and so have
  // no key of their own in result_.
  Realization finish(QWidget* root, const Realization* previous) {
    result_.root = root;
    // Taken-over widgets keep the fingerprints of their whole subtree.
    if (previous) {
      for (auto it = previous->fingerprints.constBegin(); it != previous->fingerprints.constEnd();
           ++it) {
        QWidget* widget = it.key();
        if (widget == root || root->isAncestorOf(widget)) {
          result_.fingerprints.insert(widget, it.value());
        }
      }
    }
    // Moving a widget to a new parent hides it; it was showing before.
    for (QWidget* widget : taken_) {
      if (widget != root) widget->setVisible(true);
    }
    return std::move(result_);
  }

 private:
  // Custom leaves the switch and is realized as a column of its children.
  QWidget* build_fresh(const ui::Widget& widget) {
    switch (widget.kind()) {
      case ui::Kind::Column:
        return column(widget.children());
      case ui::Kind::Row:
        return row(widget.children());
      case ui::Kind::Container:
        return container(static_cast<const ui::Container&>(widget));
      case ui::Kind::Scrollable:
        return scrollable(static_cast<const ui::Scrollable&>(widget));
      case ui::Kind::Spacer:
        return spacer();
      case ui::Kind::Text:
        return text(static_cast<const ui::Text&>(widget));
      case ui::Kind::Button:
        return button(static_cast<const ui::Button&>(widget));
      case ui::Kind::Banner:
        return banner(static_cast<const ui::Banner&>(widget));
      case ui::Kind::Card:
        return card(static_cast<const ui::Card&>(widget));
      case ui::Kind::CardGrid:
        return card_grid(static_cast<const ui::CardGrid&>(widget));
      case ui::Kind::ProgressBar:
        return progress(static_cast<const ui::ProgressBar&>(widget));
      case ui::Kind::PagePreview: {
        const auto& preview = static_cast<const ui::PagePreview&>(widget);
        return make_page_preview(preview.label, preview.page, preview.page_count);
      }
      case ui::Kind::Icon:
        return icon_label(static_cast<const ui::Icon&>(widget));
      case ui::Kind::Image:
        return new ImageView(static_cast<const ui::Image&>(widget));
      case ui::Kind::ImageCropEditor:
        return new CropEditor(static_cast<const ui::ImageCropEditor&>(widget),
                              options_.after_input);
      case ui::Kind::Toggle:
        return toggle(static_cast<const ui::Toggle&>(widget));
      case ui::Kind::ToggleGroup:
        return toggle_group(static_cast<const ui::ToggleGroup&>(widget));
      case ui::Kind::Dropdown:
        return new ChoiceBox(static_cast<const ui::Dropdown&>(widget), options_.after_input);
      case ui::Kind::NumberInput:
        return make_number_input(static_cast<const ui::NumberInput&>(widget), options_.after_input);
      case ui::Kind::TextInput:
        return new TextField(static_cast<const ui::TextInput&>(widget), options_.after_input);
      case ui::Kind::Divider:
        return divider();
      case ui::Kind::Custom:
        break;
    }
    // An application widget: show what it holds, in order.
    return column(widget.children());
  }

  // A null child adds a null entry, so realized stays index-aligned with children for
  // tell_as_choice.
  QWidget* column(const std::vector<const ui::Widget*>& children) {
    auto* box = new QWidget;
    auto* layout = bare_column(box);
    std::vector<QWidget*> realized;
    realized.reserve(children.size());
    for (const ui::Widget* child : children) realized.push_back(add_to_column(*layout, child));
    if (is_selection_list(children)) tell_as_choice(*box, children, realized);
    return box;
  }

  QWidget* add_to_column(QVBoxLayout& layout, const ui::Widget* child) {
    if (!child) return nullptr;
    // A spacer becomes a stretch with factor 1 and yields no widget.
    if (child->kind() == ui::Kind::Spacer) {
      layout.addStretch(1);
      return nullptr;
    }
    QWidget* realized = build(*child);
    // Left alignment keeps the natural-width kinds at their own width; an empty alignment lets the
    // others fill the column's width.
    layout.addWidget(realized, 0,
                     keeps_natural_width(child->kind()) ? Qt::AlignLeft : Qt::Alignment());
    return realized;
  }

  // A list of buttons that share one id, the chosen one marked "Selected: "
  // (the scan view's scanners), is one choice of many. A screen reader hears
  // a group of radio buttons named by what they choose, the chosen one
  // checked, instead of separate buttons that start with the mark.
  static bool is_selection_list(const std::vector<const ui::Widget*>& children) {
    // Null children are skipped. A non-button child, a button without an id, or two different ids
    // rules the list out, and at least one label must carry the mark. For example, three buttons
    // with the id "scanner", one labelled "Selected: X", qualify; with none marked they do not.
    const std::string* id = nullptr;
    bool marked = false;
    for (const ui::Widget* child : children) {
      if (!child) continue;
      if (child->kind() != ui::Kind::Button) return false;
      const auto& button = static_cast<const ui::Button&>(*child);
      if (button.id.empty() || (id && *id != button.id)) return false;
      id = &button.id;
      marked = marked || button.label.starts_with(kSelectedMark);
    }
    return marked;
  }

  static void tell_as_choice(QWidget& box, const std::vector<const ui::Widget*>& children,
                             const std::vector<QWidget*>& realized) {
    set_accessible_role(box, QAccessible::Grouping);
    // Each realized button is marked as a radio option and named by its label without the mark.
    // Entries that are null or did not realize as a button are skipped.
    for (std::size_t i = 0; i < children.size(); ++i) {
      auto* button = qobject_cast<QAbstractButton*>(realized[i]);
      if (!children[i] || !button) continue;
      std::string_view label = static_cast<const ui::Button&>(*children[i]).label;
      const bool selected = label.starts_with(kSelectedMark);
      // For example, "Selected: Flatbed" is named "Flatbed" and marked as the chosen option.
      if (selected) label.remove_prefix(kSelectedMark.size());
      mark_radio_option(*button, selected);
      button->setAccessibleName(
          QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
    }
  }

  QWidget* row(const std::vector<const ui::Widget*>& children) {
    auto* box = new QWidget;
    auto* layout = new FlowLayout(box, kRowSpacing, kRowSpacing);
    // A field is labelled by the text before it in its row, the way a form
    // reads ("Paper size" [drop-down]). Qt names a combo box on Linux by the
    // option it shows, so without this link a screen reader never hears what
    // the choice is for. A switch without a label of its own also takes that
    // text as its name.
    QLabel* caption = nullptr;
    // caption holds the most recent text label. The first labelled field after it consumes it,
    // while other non-text children in between leave it waiting; a newer text replaces it.
    for (const ui::Widget* child : children) {
      if (!child) continue;
      if (child->kind() == ui::Kind::Spacer) {
        layout->add_flexible_space();
        continue;
      }
      QWidget* realized = build(*child);
      layout->addWidget(realized);
      if (child->kind() == ui::Kind::Text) {
        // If the text did not realize as a QLabel, caption becomes null and the next field stays
        // unlabelled.
        caption = qobject_cast<QLabel*>(realized);
      } else if (caption && labels_field(*child)) {
        if (child->kind() == ui::Kind::Toggle) realized->setAccessibleName(caption->text());
        // A buddy turns "&" into a mnemonic and would hide it.
        if (!caption->text().contains(QLatin1Char('&'))) caption->setBuddy(realized);
        caption = nullptr;
      }
    }
    return box;
  }

  QWidget* container(const ui::Container& container) {
    // card_look picks a card surface and pads its single child by kCardPadding on every side.
    QWidget* box = container.card_look ? new Surface(Surface::Look::Card) : new QWidget;
    if (const ui::Widget* child = container.child()) {
      auto* layout = bare_column(box, container.card_look ? kCardPadding : 0);
      add_to_column(*layout, child);
    }
    // Negative sizes clamp to zero.
    if (container.width) box->setFixedWidth(std::max(0, *container.width));
    if (container.height) box->setFixedHeight(std::max(0, *container.height));
    // With a maximum width, the box expands horizontally up to that cap and keeps its vertical
    // policy.
    if (container.max_width) {
      box->setMaximumWidth(std::max(0, *container.max_width));
      box->setSizePolicy(QSizePolicy::Expanding, box->sizePolicy().verticalPolicy());
    }
    if (!container.child() && !container.width) {
      // A gap: height only, no width of its own.
      box->setMinimumWidth(0);
      box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    return box;
  }

  QWidget* scrollable(const ui::Scrollable& scrollable) {
    if (scroll_depth_ > 0) {
      // The outer area already scrolls the page; a second area inside it
      // would only squeeze its part to a sliver. Show the content whole.
      auto* page = new QWidget;
      auto* layout = bare_column(page);
      // Raising the depth here makes the content's keys and nested scrollables see that they lie
      // inside a scroll area.
      ++scroll_depth_;
      add_to_column(*layout, scrollable.child());
      --scroll_depth_;
      return page;
    }
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const bool outermost = scroll_depth_ == 0;
    ++scroll_depth_;
    auto* page = new QWidget;
    auto* layout = bare_column(page);
    // The scrolling page gets the page padding on all sides.
    if (outermost) {
      layout->setContentsMargins(kPagePaddingX, kPagePaddingY, kPagePaddingX, kPagePaddingY);
    }
    add_to_column(*layout, scrollable.child());
    // A trailing stretch keeps the content at the top when the viewport is taller than the
    // content.
    layout->addStretch(0);
    --scroll_depth_;
    area->setWidget(page);
    // Neither the page nor the viewport fills its own background, so whatever lies behind the
    // scroll area shows through.
    page->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    return area;
  }

  QWidget* spacer() {
    auto* space = new QWidget;
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return space;
  }

  QWidget* text(const ui::Text& text) {
    auto* label = new TextLabel(qstr(text.text), text.size, text.heavy);
    if (text.secondary) theme::use_secondary_text(*label);
    return label;
  }

  QWidget* button(const ui::Button& button) {
    return new ActionButton(button, options_.after_input);
  }

  QWidget* banner(const ui::Banner& banner) {
    auto* surface = new Surface(Surface::look_for(banner.tone));
    surface->setAccessibleName(qstr(banner.title));
    auto* layout = bare_column(surface);
    layout->setContentsMargins(20, 12, 16, 12);
    layout->setSpacing(2);
    auto* title = new TextLabel(qstr(banner.title), 15, true, surface);
    layout->addWidget(title);
    if (banner.detail) {
      surface->setAccessibleDescription(qstr(*banner.detail));
      auto* detail = new TextLabel(qstr(*banner.detail), 14, false, surface);
      layout->addWidget(detail);
    }
    return surface;
  }

  QWidget* card(const ui::Card& card) {
    auto* surface = new Surface(Surface::Look::Card);
    auto* layout = bare_column(surface, kCardPadding);
    layout->setSpacing(12);
    // A header row exists only when there is a title or an action. Without a title, a stretch
    // pushes the action to the right.
    if (card.title || card.action) {
      auto* header = new QHBoxLayout;
      header->setSpacing(kRowSpacing);
      if (card.title) {
        surface->setAccessibleName(qstr(*card.title));
        auto* title = new TextLabel(qstr(*card.title), 17, true, surface);
        header->addWidget(title, 1);
      } else {
        header->addStretch(1);
      }
      // The action goes through build, so it can also be taken over from the previous page.
      if (card.action) header->addWidget(build(*card.action), 0, Qt::AlignTop);
      layout->addLayout(header);
    }
    if (card.content) add_to_column(*layout, card.content.get());
    return surface;
  }

  QWidget* card_grid(const ui::CardGrid& grid) {
    auto* box = new QWidget;
    auto* layout = new FlowLayout(box, kCardGridSpacing, kCardGridSpacing);
    // A non-positive minimum falls back to kDefaultCardWidth, and the maximum is raised to at
    // least the minimum. For example, min 0 and max 200 give card widths from 280 to 280.
    const int min_width = grid.min_card_width > 0 ? grid.min_card_width : kDefaultCardWidth;
    layout->set_card_widths(min_width, std::max(min_width, grid.max_card_width));
    for (const ui::Widget* card : grid.children()) {
      if (card) layout->addWidget(build(*card));
    }
    return box;
  }

  QWidget* progress(const ui::ProgressBar& bar) {
    // frozen keeps the bar's animation still, so repeated grabs give the same image.
    auto* busy = new BusyBar(bar.fraction, options_.frozen);
    busy->setAccessibleName(qstr(bar.label));
    busy->setToolTip(qstr(bar.label));
    return busy;
  }

  QWidget* icon_label(const ui::Icon& icon) {
    // Sizes above 512 are capped, and zero or negative sizes use kDefaultIconSize; for example, 0
    // gives 24 and 900 gives 512.
    const int size = icon.size > 0 ? std::min(icon.size, 512) : kDefaultIconSize;
    return new IconLabel(icon.number, size);
  }

  QWidget* toggle(const ui::Toggle& toggle) {
    auto* control = new SwitchButton(toggle.value, options_.after_input);
    // With an empty id the switch gets no object name, so lookups by name will not find it.
    if (!toggle.id.empty()) control->setObjectName(qstr(toggle.id));
    if (!toggle.label.empty()) control->setAccessibleName(qstr(toggle.label));
    return control;
  }

  QWidget* toggle_group(const ui::ToggleGroup& group) {
    auto* control =
        new SegmentedControl(group.id, group.options, group.selected, options_.after_input);
    control->setObjectName(qstr(group.id));
    control->setAccessibleName(qstr(group.label));
    return control;
  }

  QWidget* divider() {
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line->setAutoFillBackground(true);
    // The line is drawn by filling its 1-pixel-high background with the theme's border colour.
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, theme::kSurfaceBorder);
    line->setPalette(palette);
    return line;
  }

  // Held by reference, so the options must outlive the Realizer; realize_tree keeps both within
  // one call.
  const RealizeOptions& options_;
  FingerprintTable table_;
  // Maps a new tree node to the old widget it will take over; plan_reuse fills it.
  std::unordered_map<const ui::Widget*, QWidget*> claims_;
  // Claimed widgets that build actually used, made visible again in finish.
  std::vector<QWidget*> taken_;
  Realization result_;
  int scroll_depth_ = 0;
};

}  // namespace

Realization realize_tree(const ui::Widget& tree, const RealizeOptions& options,
                         const Realization* previous) {
  // Called on every realization, before any widget is created.
  install_accessibility();
  Realizer realizer(tree, options, previous);
  QWidget* root = realizer.build(tree);
  return realizer.finish(root, previous);
}

// Realizes without a previous realization, so nothing is reused, and returns only the root; the
// recorded keys are dropped.
QWidget* realize(const ui::Widget& widget, const RealizeOptions& options) {
  return realize_tree(widget, options, nullptr).root;
}

// Refreshes every descendant that is a BoundControl, then realized itself, since findChildren
// lists only descendants.
void pull_bound_values(QWidget& realized) {
  const auto widgets = realized.findChildren<QWidget*>();
  for (QWidget* widget : widgets) {
    if (auto* bound = dynamic_cast<BoundControl*>(widget)) bound->pull_from_cell();
  }
  if (auto* bound = dynamic_cast<BoundControl*>(&realized)) bound->pull_from_cell();
}

}  // namespace qthost
