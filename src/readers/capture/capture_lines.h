// A capture's box lines: the lines of its line store that the copy rule
// (copy_rule.h) takes, walked step by step. They are a view: the store's
// lines are views into the file's bytes, which this shares, and a line is
// handed on where it stands, with its line end when the file has the one
// the rewrite writes after it, so that no line is copied.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "files/file_bytes.h"
#include "message/message.h"
#include "readers/capture/copy_rule.h"
#include "readers/capture/line_store.h"
#include "text/line_splitting.h"

namespace kelvndr {

class CaptureLines final : public MessageLines {
 public:
  // Lines that are views into `bytes`, to be written with `ends`.
  CaptureLines(std::shared_ptr<const FileBytes> bytes, LineEnds ends)
      : bytes_(std::move(bytes)), lineEnd_(lineEndBytes(ends)) {
    store_.viewInto(bytes_->view());
  }

  // The store the reading fills, before the walk begins.
  LineStore& store() { return store_; }
  const LineStore& store() const { return store_; }

  std::size_t next(std::span<BoxStep> steps) override {
    if (!stretches_) stretches_.emplace(store_);
    std::size_t taken = 0;
    while (taken < steps.size()) {
      if (left_ == 0) {
        const CopyStretch stretch = stretches_->next();
        if (stretch.count == 0) break;
        if (stretch.first == 0) {
          steps[taken++] = BoxStep{};
          continue;
        }
        slot_ = stretch.first;
        left_ = stretch.count;
      }
      const int count = std::min(left_, static_cast<int>(steps.size() - taken));
      store_.copySteps(slot_, count, lineEnd_, steps.data() + taken);
      taken += static_cast<std::size_t>(count);
      slot_ += count;
      left_ -= count;
    }
    return taken;
  }

 private:
  std::shared_ptr<const FileBytes> bytes_;
  std::string_view lineEnd_;
  LineStore store_;
  std::optional<CopyStretches> stretches_;  // once the walk begins
  int slot_ = 0;                            // the next slot of the stretch
  int left_ = 0;                            // and how many of it are left
};

}  // namespace kelvndr
