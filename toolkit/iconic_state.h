#pragma once

#include <cstdint>
#include <optional>

// Whether one of the program's windows is iconified, as its window manager last said (the
// window's WM_STATE), and what the program last asked of the manager. A change that answers
// the program's own request (its minimise, its restore) is told apart from the desktop's (a
// task bar, a window menu, a pager): only the desktop's minimises or restores the program.
// The manager answers in its own time, so a state on the way to the program's request (the
// answer to an earlier, replaced one) is not the desktop's either.
class IconicState {
 public:
  // How long the manager may take to answer: far beyond what one takes. A manager that ignores
  // a request (one already carried out) leaves it unanswered; after this time it no longer
  // counts, and the desktop's next change is taken as the desktop's.
  static constexpr uint64_t kAnswerMs = 5000;

  bool Iconic() const { return iconic_; }
  // Whether the manager must be asked to make the window `iconic`: it is not so, or a request
  // the other way is still open. Not when the same request is open.
  bool ShouldAsk(bool iconic, uint64_t now_ms) const;
  void Asked(bool iconic, uint64_t now_ms);
  // The manager says what the window is now. Returns that state when the desktop changed it;
  // nothing when it did not change, or when the change answers an open request or lies on
  // the way to it.
  std::optional<bool> Reported(bool iconic, uint64_t now_ms);

 private:
  bool Open(uint64_t now_ms) const { return asked_.has_value() && now_ms - asked_at_ms_ < kAnswerMs; }

  bool iconic_ = false;
  std::optional<bool> asked_;
  uint64_t asked_at_ms_ = 0;
};
