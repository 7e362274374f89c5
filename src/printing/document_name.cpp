/*
 * Turns a document path into the name shown in views and notices: its last component when that is
 * a file name in valid UTF-8, otherwise a fixed fallback for each use.
 */
#include "printing/document_name.hpp"

#include <filesystem>

#include "platform/utf8.hpp"

namespace printing {

std::optional<std::string> document_file_name(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  // "." and ".." name directories, not a file.
  if (name.empty() || name == "." || name == ".." || !platform::is_valid_utf8(name))
    return std::nullopt;
  return name;
}

std::string document_name_for_view(const std::string& path) {
  return document_file_name(path).value_or("Selected document");
}

std::string document_name_for_notice(const std::string& path) {
  return document_file_name(path).value_or("Document");
}

}  // namespace printing
