// Rows wrap instead of widening the window; card grids fit as many cards
// per line as their minimum width allows.

#include <gtest/gtest.h>
#include <QWidget>
#include <vector>

#include "qt/controls/flow_layout.hpp"
#include "qt/controls/text_label.hpp"

namespace qthost {
namespace {

// Test fixture: an owner widget whose FlowLayout uses spacing 8, holding a number of fixed-size
// items. The owner parents the layout and the items, so children holds pointers it does not own.
struct Flow {
  explicit Flow(int items, QSize item_size = {100, 30}) {
    layout = new FlowLayout(&owner, 8, 8);
    for (int i = 0; i < items; ++i) {
      auto* item = new QWidget(&owner);
      item->setFixedSize(item_size);
      layout->addWidget(item);
      children.push_back(item);
    }
  }
  // Setting the geometry directly places the items without showing any window.
  void place(int width, int height = 400) { layout->setGeometry(QRect(0, 0, width, height)); }

  QWidget owner;
  FlowLayout* layout;
  std::vector<QWidget*> children;
};

TEST(FlowLayout, WrapsOntoNewLinesWhenTheWidthRunsOut) {
  struct Case {
    int width;
    int height;  // 30 per line, 8 between lines
  };
  // One row of five items needs 5*100 + 4*8 = 532. At 531 only four fit (424), giving two lines:
  // 30 + 8 + 30 = 68. At 250 two fit per line, giving three lines (106). At 100 or less each item
  // gets its own line (182).
  for (const Case& c : {Case{600, 30}, Case{532, 30}, Case{531, 68}, Case{250, 106}, Case{100, 182},
                        Case{40, 182}}) {
    Flow flow(5);
    EXPECT_EQ(flow.layout->heightForWidth(c.width), c.height) << c.width;
  }
  Flow flow(5);
  EXPECT_TRUE(flow.layout->hasHeightForWidth());
  // The widest item is all a row insists on.
  EXPECT_EQ(flow.layout->minimumSize().width(), 100);
  EXPECT_EQ(flow.layout->sizeHint().width(), 5 * 100 + 4 * 8);
}

// A printer card's row: an icon, then its lines of text. With room to spare a
// text stays on one line; it wraps only when the row is narrower than it.
TEST(FlowLayout, TextBesideAnIconUsesTheWidthItHas) {
  for (const char* words :
       {"Supply levels unavailable", "Available to your apps", "Studio scanner is ready"}) {
    SCOPED_TRACE(words);
    Flow flow(1, {34, 34});
    auto* text = new TextLabel(QString::fromUtf8(words), 14, false, &flow.owner);
    flow.layout->addWidget(text);
    const int one_line = text->heightForWidth(QWIDGETSIZE_MAX);
    const int unwrapped = text->fontMetrics().horizontalAdvance(QString::fromUtf8(words));

    flow.place(1000);
    EXPECT_GE(text->width(), unwrapped);
    EXPECT_EQ(text->height(), one_line);

    // This leaves the text two thirds of its one-line width beside the 34-pixel icon and the
    // 8-pixel gap, so it must wrap but stay on the first row.
    flow.place(34 + 8 + unwrapped * 2 / 3);
    EXPECT_EQ(text->y(), 0) << "still beside the icon";
    EXPECT_GT(text->height(), one_line) << "wrapped in the room left";
  }
}

TEST(FlowLayout, PlacesWrappedItemsLineByLine) {
  Flow flow(3);
  flow.place(250);
  EXPECT_EQ(flow.children[0]->geometry(), QRect(0, 0, 100, 30));
  EXPECT_EQ(flow.children[1]->geometry(), QRect(108, 0, 100, 30));
  // The third item wraps to 30 + 8 = 38.
  EXPECT_EQ(flow.children[2]->geometry(), QRect(0, 38, 100, 30));
}

TEST(FlowLayout, FlexibleSpacesCentreAPageWithAMaximumWidth) {
  QWidget owner;
  auto* layout = new FlowLayout(&owner, 8, 8);
  auto* page = new QWidget(&owner);
  page->setMinimumWidth(200);
  page->setMaximumWidth(920);
  page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  layout->add_flexible_space();
  layout->addWidget(page);
  layout->add_flexible_space();

  // At 1280 the page is capped at 920, and the 360 left over is split evenly; QRect's right edge
  // is inclusive, hence the - 1. At 520 the page takes the whole width and the spaces shrink to
  // nothing.
  layout->setGeometry(QRect(0, 0, 1280, 400));
  EXPECT_EQ(page->geometry().width(), 920);
  EXPECT_EQ(page->geometry().left(), 1280 - page->geometry().right() - 1);

  layout->setGeometry(QRect(0, 0, 520, 400));
  EXPECT_EQ(page->geometry(), QRect(0, 0, 520, page->geometry().height()));
}

TEST(FlowLayout, AFlexibleSpacePushesTheRestToTheEnd) {
  QWidget owner;
  auto* layout = new FlowLayout(&owner, 8, 8);
  auto* cancel = new QWidget(&owner);
  cancel->setFixedSize(80, 44);
  auto* print = new QWidget(&owner);
  print->setFixedSize(70, 44);
  layout->add_flexible_space();
  layout->addWidget(cancel);
  layout->addWidget(print);
  // The leading flexible space takes the spare width, so print ends at 599 (inclusive) and cancel
  // sits 8 to its left.
  layout->setGeometry(QRect(0, 0, 600, 44));
  EXPECT_EQ(print->geometry().right(), 599);
  EXPECT_EQ(cancel->geometry().right() + 8 + 1, print->geometry().left());
}

TEST(FlowLayout, CardGridFitsCardsBetweenTheirWidths) {
  struct Case {
    int width;
    int card_width;
    int per_line;
  };
  // Each case uses as many cards per line as fit at least 330 wide, capped at 420. At 1000, three
  // would get 328, so two fit and take 420 each; at 1120, three get (1120 - 16) / 3 = 368. At 300
  // a single card takes 300, below the minimum.
  for (const Case& c : {Case{1000, 420, 2}, Case{1120, 368, 3}, Case{1100, 361, 3},
                        Case{700, 346, 2}, Case{500, 420, 1}, Case{300, 300, 1}}) {
    // The cards start at zero size, and their limits are then freed so the grid alone decides
    // their width.
    Flow flow(5, QSize(0, 0));
    for (QWidget* card : flow.children) {
      card->setMinimumSize(0, 50);
      card->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    flow.layout->set_card_widths(330, 420);
    flow.place(c.width, 1000);
    EXPECT_EQ(flow.children[0]->width(), c.card_width) << c.width;
    // Lines rounded up, so 5 cards at 2 per line need 3 lines.
    const int lines = (5 + c.per_line - 1) / c.per_line;
    EXPECT_EQ(flow.children[c.per_line - 1]->y(), 0) << c.width;
    if (c.per_line < 5) {
      EXPECT_GT(flow.children[c.per_line]->y(), 0) << c.width;
    }
    EXPECT_EQ(flow.layout->heightForWidth(c.width), lines * 50 + (lines - 1) * 8) << c.width;
  }
}

}  // namespace
}  // namespace qthost
