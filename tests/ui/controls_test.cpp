/*
 * Exercises the control lookups of ui/controls and the JSON tree dump against small hand-built
 * widget trees. The Tree fixture builds a column that holds a heading and a row, and the row holds
 * two buttons, a card wrapping a toggle group, and a dropdown. Its callbacks and shared cell write
 * back into Tree's own fields, so a test can see what invoke and select did. The tests then drive
 * controls by id, read their texts in tree order, and parse the dump to check field names and
 * nesting.
 */
#include "ui/controls.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ui/tree_json.hpp"

namespace {

template <typename T>
std::unique_ptr<T> make() {
  return std::make_unique<T>();
}

// The button and dropdown callbacks capture this, so pressed and chosen are updated on the
// instance that built the tree.
struct Tree {
  std::unique_ptr<ui::Column> root = make<ui::Column>();
  int pressed = 0;
  std::string chosen;
  // The toggle group receives this cell as its selection. The tests read the selection back from
  // here after select, so they rely on both holding one shared value.
  platform::Cell<std::size_t> choice{0};

  Tree() {
    auto text = make<ui::Text>();
    text->text = "Print queue";
    text->size = 28;
    text->heavy = true;
    root->push(std::move(text));

    auto row = make<ui::Row>();
    auto button = make<ui::Button>();
    button->id = "orvane.refresh";
    button->label = "Refresh";
    button->icon = 76;
    button->on_action = [this] { ++pressed; };
    row->push(std::move(button));
    // This button has no on_action. invoke still reports true for it, and the dump marks it
    // has_action false.
    auto inert = make<ui::Button>();
    inert->id = "orvane.add";
    inert->label = "Add printer";
    row->push(std::move(inert));

    auto card = make<ui::Card>();
    card->title = "Page settings";
    auto group = make<ui::ToggleGroup>();
    group->id = "orvane.scan.color";
    group->options = {"Color", "Grayscale", "Text"};
    group->selected = choice;
    card->content = std::move(group);
    row->push(std::move(card));

    auto dropdown = make<ui::Dropdown>();
    dropdown->id = "orvane.print.printer";
    // Each option is a value paired with a label. Selecting index 0 passes the value
    // "Studio_printer" to on_choose, not the label.
    dropdown->options = {{"Studio_printer", "Studio printer (Ready)"}, {"b", "B"}};
    dropdown->on_choose = [this](const std::string& value) { chosen = value; };
    row->push(std::move(dropdown));
    root->push(std::move(row));
  }
};

TEST(Controls, FoundByIdAndDrivenLikeTheDesktopDoes) {
  Tree tree;
  EXPECT_TRUE(ui::invoke(*tree.root, "orvane.refresh"));
  EXPECT_TRUE(ui::invoke(*tree.root, "orvane.refresh"));
  // Each successful invoke runs the callback once, so two calls leave pressed at 2.
  EXPECT_EQ(tree.pressed, 2);
  EXPECT_TRUE(ui::invoke(*tree.root, "orvane.add"))
      << "a control-only button exists but does nothing";
  EXPECT_FALSE(ui::invoke(*tree.root, "orvane.missing"));
  EXPECT_FALSE(ui::invoke(*tree.root, "orvane.scan.color")) << "not a button";

  EXPECT_TRUE(ui::select(*tree.root, "orvane.scan.color", 2));
  EXPECT_EQ(tree.choice.get(), 2u);
  // Index 3 is past the three options. select reports false and leaves the earlier choice of 2
  // unchanged.
  EXPECT_FALSE(ui::select(*tree.root, "orvane.scan.color", 3));
  EXPECT_EQ(tree.choice.get(), 2u);

  EXPECT_TRUE(ui::select(*tree.root, "orvane.print.printer", 0));
  EXPECT_EQ(tree.chosen, "Studio_printer");
}

TEST(Controls, TextsAndTheJsonDumpFollowTreeOrder) {
  Tree tree;
  const auto texts = ui::texts(*tree.root);
  // The size is checked first so that the indexing below cannot read past the end.
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[0], "Print queue");
  EXPECT_EQ(texts[1], "Refresh");
  EXPECT_EQ(texts[2], "Add printer");
  // The card title follows both button labels because the card is the third child of the row.
  EXPECT_EQ(texts[3], "Page settings");

  const auto dump = nlohmann::json::parse(ui::tree_to_json(*tree.root));
  EXPECT_EQ(dump["kind"], "Column");
  EXPECT_EQ(dump["children"][0]["text"], "Print queue");
  EXPECT_EQ(dump["children"][0]["size"], 28);
  const auto& button = dump["children"][1]["children"][0];
  EXPECT_EQ(button["id"], "orvane.refresh");
  EXPECT_EQ(button["icon"], 76);
  EXPECT_EQ(button["has_action"], true);
  EXPECT_EQ(dump["children"][1]["children"][1]["has_action"], false);
  // children[1] is the row, its child [2] is the card, and content is the toggle group wrapped by
  // that card.
  EXPECT_EQ(dump["children"][1]["children"][2]["content"]["options"][1], "Grayscale");
}

TEST(Controls, ATextInputIsFoundByIdEditedAndDumpedWithItsText) {
  auto root = make<ui::Column>();
  std::vector<std::string> edits;
  auto field = make<ui::TextInput>();
  field->id = "orvane.print.pages";
  field->label = "Pages to print";
  field->placeholder = "All pages";
  field->value = "1-3";
  field->on_edit = [&edits](const std::string& text) { edits.push_back(text); };
  root->push(std::move(field));
  auto inert = make<ui::TextInput>();
  inert->id = "orvane.inert";
  root->push(std::move(inert));

  const auto* found =
      dynamic_cast<const ui::TextInput*>(ui::find_control(*root, "orvane.print.pages"));
  ASSERT_NE(found, nullptr);
  // edit only forwards the text to on_edit. The dump below still shows the value "1-3".
  found->edit("2");
  EXPECT_EQ(edits, std::vector<std::string>{"2"});
  // Each TextInput contributes two texts, its label and then its placeholder, and never its value.
  // The bare input therefore adds two empty strings.
  EXPECT_EQ(ui::texts(*root), (std::vector<std::string>{"Pages to print", "All pages", "", ""}));

  const auto dump = nlohmann::json::parse(ui::tree_to_json(*root));
  const auto& shown = dump["children"][0];
  EXPECT_EQ(shown["kind"], "TextInput");
  EXPECT_EQ(shown["id"], "orvane.print.pages");
  EXPECT_EQ(shown["label"], "Pages to print");
  EXPECT_EQ(shown["placeholder"], "All pages");
  EXPECT_EQ(shown["value"], "1-3");
  EXPECT_EQ(shown["has_action"], true);
  EXPECT_EQ(dump["children"][1]["has_action"], false);
}

}  // namespace
