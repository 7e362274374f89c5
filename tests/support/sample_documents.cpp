/*
 * Builds a small PDF in memory and writes it out. It holds a catalog, a page tree, one content
 * stream shared by every page, and one A4 page object per page, followed by a cross-reference
 * table and a trailer.
 */
#include "sample_documents.hpp"

#include <cstdio>
#include <fstream>
#include <vector>

namespace orvane_test {

std::string write_sample_pdf(const std::string& path, int pages) {
  std::vector<std::string> objects;
  objects.push_back("<</Type/Catalog/Pages 2 0 R>>");
  std::string kids;
  // Page objects start at 4, because objects 1 to 3 are the catalog, the page tree and the content
  // stream.
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + i) + " 0 R ";
  objects.push_back("<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(pages) + ">>");
  const std::string content = "0 0 0 rg 72 72 200 200 re f";
  objects.push_back("<</Length " + std::to_string(content.size()) + ">>stream\n" + content +
                    "\nendstream");
  for (int i = 0; i < pages; ++i) {
    objects.push_back("<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Contents 3 0 R>>");
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char line[32];
    // Each entry is exactly 20 bytes, as the table requires; with two pages the header reads "0
    // 6", for five objects plus free entry 0.
    std::snprintf(line, sizeof(line), "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<</Size " + std::to_string(objects.size() + 1) + "/Root 1 0 R>>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  std::ofstream(path, std::ios::binary) << pdf;
  return path;
}

}  // namespace orvane_test
