// An HTML part parsed by gumbo into its tree, within a bound of memory.
#pragma once

#include <gumbo.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace kelvndr {

// The memory the parse of a part of n bytes may take: 16 n + 8 MiB.
std::size_t htmlParseBound(std::size_t bytes);

// The memory gumbo's parse allocates, freed only whole: gumbo's own freeing
// of its tree (gumbo_destroy_output) is a recursion one call a level, and is
// never called.
class HtmlArena;

// The tree of one parse, and the memory that holds it.
class HtmlTree {
 public:
  HtmlTree(HtmlTree&&) noexcept;
  ~HtmlTree();
  const GumboNode& document() const { return *output_->document; }

 private:
  friend std::unique_ptr<HtmlTree> parsedHtml(std::string_view, std::size_t);
  HtmlTree(std::unique_ptr<HtmlArena> arena, GumboOutput* output);
  std::unique_ptr<HtmlArena> arena_;
  GumboOutput* output_;
};

// The UTF-8 text parsed as an HTML document (gumbo reads UTF-8 only), its
// memory bounded by `bound` bytes: nothing when the parse would take more,
// the parse abandoned there. Raises 14 when the host has no memory left.
std::unique_ptr<HtmlTree> parsedHtml(std::string_view utf8, std::size_t bound);

}  // namespace kelvndr
