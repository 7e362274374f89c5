#pragma once
// Two-sided pages on a feeder that reads one side: the user scans the
// fronts, turns the stack over and scans the backs, which then come last
// page first. Putting them in page order is pure bookkeeping.

#include <cstddef>
#include <utility>
#include <vector>

namespace scan {

template <class Page>
struct TwoSidedPages {
  std::vector<Page> pages;
  // False when the two passes had different numbers of pages: a page was
  // missed or fed twice, so they cannot be paired, and come in scan order.
  bool paired = true;
};

// Fronts 1..n and backs as scanned (n..1) into front 1, back 1, front 2...
template <class Page>
TwoSidedPages<Page> interleave_two_sided(std::vector<Page> fronts, std::vector<Page> backs) {
  TwoSidedPages<Page> out;
  out.pages.reserve(fronts.size() + backs.size());
  if (fronts.size() != backs.size()) {
    out.paired = false;
    for (Page& page : fronts) out.pages.push_back(std::move(page));
    for (Page& page : backs) out.pages.push_back(std::move(page));
    return out;
  }
  const std::size_t count = fronts.size();
  for (std::size_t i = 0; i < count; ++i) {
    out.pages.push_back(std::move(fronts[i]));
    out.pages.push_back(std::move(backs[count - 1 - i]));
  }
  return out;
}

}  // namespace scan
