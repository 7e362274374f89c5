#pragma once
// A printer's choices for one document, read from its IPP attributes, and a
// document's chosen options as the CUPS options that carry them to the
// printer.

#include <cups/ipp.h>

#include <string>
#include <utility>
#include <vector>

#include "devices/records.hpp"

namespace devices::cups {

const std::vector<const char*>& capability_attribute_names();

// From a Get-Printer-Attributes response. Values the backend does not know
// (a "photo" quality, a "process-monochrome" colour mode, a custom size
// without a name) are left out; a default that is not among the supported
// values is no default.
PrinterCapabilities read_capabilities(ipp_t* response);

// "1-2,4" for the ranges; empty for none.
std::string page_ranges_text(const std::vector<PageRange>& pages);

// Name and value of every CUPS option the document's options need, copies
// and sides included.
std::vector<std::pair<std::string, std::string>> cups_options_for(const PrintOptions& options);

}  // namespace devices::cups
