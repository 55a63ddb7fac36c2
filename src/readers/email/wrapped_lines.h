// An e-mail's text with its lines wider than a screen wrapped, as mail
// clients wrap them for a plain-text reply.
#pragma once

#include "message/message.h"
#include "text/line_wrapping.h"

namespace kelvndr {

// The pieces of wrapped lines added to `lines` as they are cut, each as a
// line of its own.
class PiecesAsLines final : public WrappedPieces {
 public:
  explicit PiecesAsLines(BoxLines& lines) : lines_(lines) {}
  void add(std::string_view prefix, std::string_view text) override { lines_.add(prefix, text); }

 private:
  BoxLines& lines_;
};

// Each line wider than wrappedColumns columns cut into pieces by
// `wrapper`'s wrapLine (line_wrapping.h); the others as they are.
BoxLines wrappedLines(BoxLines lines, LineWrapper& wrapper);

}  // namespace kelvndr
