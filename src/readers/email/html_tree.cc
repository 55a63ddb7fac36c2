#include "readers/email/html_tree.h"

#include <csetjmp>
#include <new>
#include <vector>

#include "base/errors.h"

namespace kelvndr {

std::size_t htmlParseBound(std::size_t bytes) {
  return 16 * bytes + (std::size_t{8} << 20);
}

// Blocks cut one after the other from chunks taken from the host as
// needed, never given back one by one: gumbo frees little during a parse
// (its tree stays till the end), so the memory a parse takes is about what
// it asks for in all. When the bound would be passed the allocation does
// not return: it jumps back to the parse's start (abandonParse), which
// gumbo, a C library with no state outside its parser, allows.
class HtmlArena {
 public:
  // The list of chunks is made long enough for the bound at the start, as
  // nothing may throw while gumbo's frames are on the stack.
  explicit HtmlArena(std::size_t bound) : bound_(bound) { chunks_.reserve(bound / ownChunk + 2); }

  // Where the parse returns to when the bound is reached; set by
  // parseWithin before gumbo is called.
  std::jmp_buf abandonParse;

  void* allocate(std::size_t size) {
    if (size > bound_) std::longjmp(abandonParse, 1);
    // gumbo's structures hold pointers, sizes and ints, no wider type.
    size = (size + alignment - 1) / alignment * alignment;
    if (size >= ownChunk) return newChunk(size);
    if (size > left_) {
      cursor_ = static_cast<std::byte*>(newChunk(chunkSize));
      left_ = chunkSize;
    }
    void* p = cursor_;
    cursor_ += size;
    left_ -= size;
    return p;
  }

 private:
  static constexpr std::size_t alignment = alignof(void*);
  static constexpr std::size_t chunkSize = std::size_t{1} << 20;
  // A block this large has a chunk of its own, so that at most this much
  // of a chunk is left unused.
  static constexpr std::size_t ownChunk = chunkSize / 16;

  void* newChunk(std::size_t size) {
    if (size > bound_ - used_) std::longjmp(abandonParse, 1);
    auto* chunk = new (std::nothrow) std::byte[size];
    if (chunk == nullptr) std::longjmp(abandonParse, 2);
    used_ += size;
    chunks_.emplace_back(chunk);
    return chunk;
  }

  std::size_t bound_;
  std::size_t used_ = 0;  // the chunks' bytes
  std::byte* cursor_ = nullptr;
  std::size_t left_ = 0;
  std::vector<std::unique_ptr<std::byte[]>> chunks_;
};

namespace {

void* arenaAllocate(void* arena, size_t size) {
  return static_cast<HtmlArena*>(arena)->allocate(size);
}

// A block given back stays in its chunk till the tree goes.
void arenaRelease(void*, void*) {}

// The parse, or nothing when the arena jumped back. No object with a
// destructor lives in this frame or in those the jump passes over (gumbo's
// and the arena's allocate), as a jump needs. `reason` is the jump's value.
GumboOutput* parseWithin(HtmlArena& arena, std::string_view utf8, volatile int& reason) {
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = arenaAllocate;
  options.deallocator = arenaRelease;
  options.userdata = &arena;
  // The parse errors are not read: none is kept.
  options.max_errors = 0;
  switch (setjmp(arena.abandonParse)) {
    case 0:
      return gumbo_parse_with_options(&options, utf8.data(), utf8.size());
    case 2:
      reason = 2;
      return nullptr;
    default:
      reason = 1;
      return nullptr;
  }
}

}  // namespace

HtmlTree::HtmlTree(std::unique_ptr<HtmlArena> arena, GumboOutput* output)
    : arena_(std::move(arena)), output_(output) {}
HtmlTree::HtmlTree(HtmlTree&&) noexcept = default;
HtmlTree::~HtmlTree() = default;

std::unique_ptr<HtmlTree> parsedHtml(std::string_view utf8, std::size_t bound) {
  auto arena = std::make_unique<HtmlArena>(bound);
  volatile int reason = 0;
  GumboOutput* output = parseWithin(*arena, utf8, reason);
  if (output == nullptr) {
    if (reason == 2) raiseError(ErrorNumber::outOfStringSpace);
    return nullptr;
  }
  return std::unique_ptr<HtmlTree>(new HtmlTree(std::move(arena), output));
}

}  // namespace kelvndr
