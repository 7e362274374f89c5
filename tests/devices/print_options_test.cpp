// A printer's own choices as the real service reads them from cupsd, and
// chosen options reaching the printer: what the IPP Everywhere printer
// records of each document it receives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "sample_documents.hpp"
#include "service_test.hpp"

namespace orvane_test {
namespace {

using devices::ColorChoice;
using devices::Orientation;
using devices::PrintQuality;

class PrintOptions : public ServiceTest {};

template <typename T>
bool contains(const std::vector<T>& values, const T& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

TEST_F(PrintOptions, EachPrinterOffersItsOwnChoices) {
  // A colour printer with several paper sizes.
  auto studio = service_->printer_capabilities("Studio_printer");
  ASSERT_TRUE(studio.ok()) << studio.error();
  EXPECT_GT(studio->media.size(), 3u);
  EXPECT_TRUE(contains(studio->media, std::string("iso_a4_210x297mm")));
  ASSERT_TRUE(studio->media_default.has_value());
  EXPECT_TRUE(contains(studio->media, *studio->media_default));
  EXPECT_EQ(studio->color_modes, (std::vector{ColorChoice::Monochrome, ColorChoice::Color}));
  EXPECT_EQ(studio->qualities,
            (std::vector{PrintQuality::Draft, PrintQuality::Normal, PrintQuality::High}));
  EXPECT_TRUE(contains(studio->orientations, Orientation::Landscape));
  EXPECT_TRUE(studio->page_ranges);

  // Black and white, A4 only: nothing to choose there.
  auto hallway = service_->printer_capabilities("Hallway_printer");
  ASSERT_TRUE(hallway.ok()) << hallway.error();
  EXPECT_EQ(hallway->media, std::vector<std::string>{"iso_a4_210x297mm"});
  EXPECT_EQ(hallway->media_default, "iso_a4_210x297mm");
  EXPECT_EQ(hallway->color_modes, std::vector{ColorChoice::Monochrome});

  EXPECT_FALSE(service_->printer_capabilities("No_such_printer").ok());
}

// CUPS sends the paper size as a size (media-col), colour and quality as
// they are, and applies page ranges and orientation to the document itself
// (its filters), so the printer receives only those pages, turned.
TEST_F(PrintOptions, ChosenOptionsReachThePrinter) {
  const std::string pdf = write_sample_pdf(fixture().dir() + "/options.pdf", 4);
  struct Case {
    devices::PrintOptions options;
    std::vector<std::string> recorded;  // lines the printer records
    std::string pages;                  // pdfinfo's count of the received document
    bool landscape;
  };
  devices::PrintOptions chosen;
  chosen.pages = {{2, 3}};
  chosen.media = "iso_a5_148x210mm";
  chosen.orientation = Orientation::Landscape;
  chosen.color = ColorChoice::Monochrome;
  chosen.quality = PrintQuality::High;
  devices::PrintOptions other;
  other.pages = {{1, 1}, {3, 4}};
  other.media = "iso_a4_210x297mm";
  other.color = ColorChoice::Color;
  other.quality = PrintQuality::Draft;
  for (const Case& c : {Case{chosen,
                             {"media-size={x-dimension=14800 y-dimension=21000}",
                              "IPP_PRINT_COLOR_MODE=monochrome\n", "IPP_PRINT_QUALITY=high\n"},
                             "2",
                             true},
                        Case{other,
                             {"media-size={x-dimension=21000 y-dimension=29700}",
                              "IPP_PRINT_COLOR_MODE=color\n", "IPP_PRINT_QUALITY=draft\n"},
                             "3",
                             false}}) {
    SCOPED_TRACE(c.pages + " pages");
    const std::size_t before = fixture().received_by_studio_printer().size();
    ASSERT_TRUE(service_->print_document("Studio_printer", pdf, c.options).ok());
    std::string received;
    ASSERT_TRUE(eventually([&] {
      received = fixture().received_by_studio_printer().substr(before);
      return received.find("\nend\n") != std::string::npos;
    })) << "the printer received nothing";
    for (const auto& line : c.recorded) {
      EXPECT_NE(received.find(line), std::string::npos) << line << " in\n" << received;
    }
    const auto start = received.find("document=") + 9;
    const std::string document = received.substr(start, received.find('\n', start) - start);
    const std::string info = run_command("pdfinfo '" + document + "'");
    EXPECT_NE(info.find("Pages:           " + c.pages + "\n"), std::string::npos) << info;
    double width = 0;
    double height = 0;
    const auto size = info.find("Page size:");
    ASSERT_NE(size, std::string::npos) << info;
    ASSERT_EQ(std::sscanf(info.c_str() + size, "Page size: %lf x %lf", &width, &height), 2);
    EXPECT_EQ(width > height, c.landscape) << info;
  }
}

}  // namespace
}  // namespace orvane_test
