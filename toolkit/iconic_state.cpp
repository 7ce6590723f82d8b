/*
 * Compares each state the window manager reports with the program's last request, which stays open
 * for kAnswerMs after it was asked.
 */
#include "toolkit/iconic_state.h"

bool IconicState::ShouldAsk(bool iconic, uint64_t now_ms) const {
  if (Open(now_ms)) return *asked_ != iconic;
  return iconic_ != iconic;
}

void IconicState::Asked(bool iconic, uint64_t now_ms) {
  asked_ = iconic;
  asked_at_ms_ = now_ms;
}

std::optional<bool> IconicState::Reported(bool iconic, uint64_t now_ms) {
  const bool changed = iconic != iconic_;
  iconic_ = iconic;
  if (Open(now_ms)) {
    // A report matching the open request closes it; any other report is taken as on the way to it.
    if (*asked_ == iconic) asked_.reset();
    return std::nullopt;
  }
  asked_.reset();
  if (!changed) return std::nullopt;
  return iconic;
}
