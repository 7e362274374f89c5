/*
 * Checks byte for byte the layout the PDF writers produce: a fixed header, a cross-reference table
 * that startxref names, and objects numbered 1 to n in offset order. Each object must fill exactly
 * the space from its offset to the next one (or to the table) and must have a stream length that
 * matches /Length. check_layout does these shared checks and returns where the trailer starts.
 * check_pdf_structure and check_compact_pdf_structure then compare the trailer with the exact text
 * each writer emits, in which the root is always the last object. The compact check also requires
 * /Info as the second-to-last object and two upper-case hex file identifiers.
 */
#include "pdf/xref_check.hpp"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

namespace {

// Fails when no digit is found or the value overflows; on success pos moves just past the digits.
bool read_number(std::string_view text, std::size_t& pos, std::size_t& value) {
  const auto result = std::from_chars(text.data() + pos, text.data() + text.size(), value);
  if (result.ec != std::errc{} || result.ptr == text.data() + pos) return false;
  pos = static_cast<std::size_t>(result.ptr - text.data());
  return true;
}

bool expect(std::string_view text, std::size_t& pos, std::string_view literal) {
  if (text.substr(pos, literal.size()) != literal) return false;
  pos += literal.size();
  return true;
}

// Checks the byte range [begin, end) of object n. Objects that do not open with "<< /Length " are
// accepted once their header and endobj match.
platform::Status check_object(std::string_view file, std::size_t n, std::size_t begin,
                              std::size_t end) {
  const std::string name = "object " + std::to_string(n);
  std::size_t pos = begin;
  if (!expect(file, pos, std::to_string(n) + " 0 obj\n")) {
    return platform::err("the entry of " + name + " does not point at its header");
  }
  if (end < pos + 8 || file.substr(end - 8, 8) != "\nendobj\n") {
    return platform::err(name + " does not end with endobj where the next one begins");
  }
  if (!expect(file, pos, "<< /Length ")) return platform::ok_status();
  std::size_t length = 0;
  if (!read_number(file, pos, length)) return platform::err(name + " has no stream length");
  const std::size_t stream = file.find(">>\nstream\n", pos);
  if (stream == std::string_view::npos || stream >= end) {
    return platform::err(name + " has no stream keyword");
  }
  const std::size_t data = stream + 10;
  // The check end − 8 < data comes first so the subtraction cannot wrap. For /Length 5 with data
  // at 100, end − 8 must be 115, and bytes 105 to 115 must read "\nendstream".
  if (end - 8 < data || end - 8 - data != length + 10 ||
      file.substr(data + length, 10) != "\nendstream") {
    return platform::err(name + " has a stream whose length does not match /Length");
  }
  return platform::ok_status();
}

// The parts both writers share: header, binary comment line, the table and
// every object it points at. On success `table_end` is where the trailer must
// begin, `objects` the object count and `xref` the table's offset.
struct Layout {
  std::size_t table_end = 0;
  std::size_t objects = 0;
  std::size_t xref = 0;
};

platform::Result<Layout> check_layout(std::string_view file) {
  if (!file.starts_with("%PDF-1.7\n")) return platform::err("the header is missing");
  if (!file.ends_with("\n%%EOF\n")) return platform::err("the end-of-file marker is missing");

  // Only the last startxref counts, and nothing may follow its offset except "\n%%EOF\n".
  const std::size_t marker = file.rfind("startxref\n");
  if (marker == std::string_view::npos) return platform::err("startxref is missing");
  std::size_t pos = marker + 10;
  std::size_t xref = 0;
  if (!read_number(file, pos, xref) || !expect(file, pos, "\n%%EOF\n") || pos != file.size()) {
    return platform::err("startxref is not followed by an offset");
  }
  if (xref >= marker) return platform::err("startxref points past the table");

  pos = xref;
  std::size_t count = 0;
  // count includes the free entry for object 0, so zero is malformed and count − 1 objects follow.
  if (!expect(file, pos, "xref\n0 ") || !read_number(file, pos, count) ||
      !expect(file, pos, "\n0000000000 65535 f \n") || count == 0) {
    return platform::err("startxref does not point at a cross-reference table");
  }
  const std::size_t objects = count - 1;
  // Each entry takes 20 bytes ("oooooooooo 00000 n \n"), and all of them must fit before
  // startxref.
  if ((marker - pos) / 20 < objects) return platform::err("the table is cut short");

  std::vector<std::size_t> offsets;
  for (std::size_t n = 1; n <= objects; ++n, pos += 20) {
    const std::string_view entry = file.substr(pos, 20);
    std::size_t at = 0;
    std::size_t offset = 0;
    // at must be 10, which requires exactly ten digits.
    if (!read_number(entry, at, offset) || at != 10 || entry.substr(10) != " 00000 n \n") {
      return platform::err("entry " + std::to_string(n) + " is malformed");
    }
    // Offsets must increase strictly and fall between 15 and the table; 15 is the 9-byte header
    // plus a 6-byte comment line.
    if (offset < 15 || offset >= xref || (!offsets.empty() && offset <= offsets.back())) {
      return platform::err("entry " + std::to_string(n) + " points outside the objects");
    }
    offsets.push_back(offset);
  }
  if (objects > 0 && offsets.front() != 15) return platform::err("object 1 does not start at 15");

  for (std::size_t n = 1; n <= objects; ++n) {
    // The last object must end exactly where the table begins.
    const std::size_t end = n < objects ? offsets[n] : xref;
    if (auto status = check_object(file, n, offsets[n - 1], end); !status) {
      return platform::err(status.error());
    }
  }
  // pos is now just past the last entry, where the trailer must start.
  return Layout{pos, objects, xref};
}

// Only upper-case hex is accepted, as '<', 32 digits, '>'.
bool is_hex_identifier(std::string_view text) {
  if (text.size() != 34 || text.front() != '<' || text.back() != '>') return false;
  for (const char c : text.substr(1, 32)) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// The body of object n, between its header line and "\nendobj\n".
std::string_view object_body(std::string_view file, std::size_t n) {
  const std::string header = "\n" + std::to_string(n) + " 0 obj\n";
  // Object 1 has a fixed place: byte 14 is the newline that ends the comment line just before its
  // header. Any other object is found by its first matching header.
  const std::size_t at = n == 1 ? 14 : file.find(header);
  if (at == std::string_view::npos) return {};
  const std::size_t begin = at + header.size();
  const std::size_t end = file.find("\nendobj\n", begin);
  return end == std::string_view::npos ? std::string_view{} : file.substr(begin, end - begin);
}

}  // namespace

platform::Status check_pdf_structure(std::span<const std::uint8_t> bytes) {
  const std::string_view file(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto layout = check_layout(file);
  if (!layout) return platform::err(layout.error());
  const auto [pos, objects, xref] = layout.value();
  const std::size_t count = objects + 1;
  // For 5 objects the trailer reads "/Size 6 /Root 5 0 R".
  const std::string trailer = "trailer\n<< /Size " + std::to_string(count) + " /Root " +
                              std::to_string(objects) + " 0 R >>\nstartxref\n";
  if (file.substr(pos) != trailer + std::to_string(xref) + "\n%%EOF\n") {
    return platform::err("the trailer does not follow the table or names the wrong root");
  }
  return platform::ok_status();
}

platform::Status check_compact_pdf_structure(std::span<const std::uint8_t> bytes) {
  const std::string_view file(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto layout = check_layout(file);
  if (!layout) return platform::err(layout.error());
  const auto [pos, objects, xref] = layout.value();
  // At least two objects are needed, because /Info names object objects − 1.
  if (objects < 2) return platform::err("the file has no catalog and information");
  const std::string start = "trailer\n<< /Size " + std::to_string(objects + 1) + " /Root " +
                            std::to_string(objects) + " 0 R /Info " + std::to_string(objects - 1) +
                            " 0 R /ID [";
  const std::string end = "] >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  const std::string_view trailer = file.substr(pos);
  // 69 is two 34-character identifiers joined by a space.
  if (!trailer.starts_with(start) || !trailer.ends_with(end) ||
      trailer.size() != start.size() + end.size() + 69) {
    return platform::err("the trailer does not follow the table or names the wrong objects");
  }
  const std::string_view ids = trailer.substr(start.size(), 69);
  if (!is_hex_identifier(ids.substr(0, 34)) || ids[34] != ' ' ||
      !is_hex_identifier(ids.substr(35))) {
    return platform::err("the file identifier is malformed");
  }
  // An object that cannot be found gives an empty body, so this check fails.
  if (!object_body(file, objects).starts_with("<< /Type /Catalog ")) {
    return platform::err("the root is not a catalog");
  }
  if (!object_body(file, objects - 1).starts_with("<< /Title ")) {
    return platform::err("the information object is not document information");
  }
  return platform::ok_status();
}

}  // namespace pdf
