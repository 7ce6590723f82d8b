// Telling the desktop's minimise and restore of a window from the window manager's answers to the
// program's own requests.
#include "toolkit/iconic_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Marks a report for which Reported() must return no value: an answer to the program's own
// request, or a repeat of the known state.
constexpr std::optional<bool> kNothing = std::nullopt;

// The program asks for a state (when it should), or the window manager reports one.
struct Step {
  enum Kind { kAsk, kReport } kind;
  bool iconic;
  // Milliseconds on the clock given to IconicState; each case starts at 0.
  uint64_t at_ms;
  // kAsk: whether the request is sent; kReport: what the desktop did.
  std::optional<bool> expected;
};

struct Case {
  const char* what;
  std::vector<Step> steps;
};

TEST(IconicState, TellsTheDesktopsChangesFromAnswersToTheProgram) {
  // The last case puts a report exactly kAnswerMs after the request, so the boundary itself must
  // count as too late.
  constexpr uint64_t kLate = IconicState::kAnswerMs;
  const Case cases[] = {
      {"the desktop iconifies the window and brings it back",
       {{Step::kReport, true, 0, true}, {Step::kReport, false, 900, false}}},
      {"the manager says the same state again", {{Step::kReport, true, 0, true}, {Step::kReport, true, 10, kNothing}}},
      {"the program's minimise is answered; the desktop's restore after it is the desktop's",
       {{Step::kAsk, true, 0, true}, {Step::kReport, true, 40, kNothing}, {Step::kReport, false, 3000, false}}},
      {"the program's restore is answered; the desktop's minimise after it is the desktop's",
       {{Step::kReport, true, 0, true},
        {Step::kAsk, false, 500, true},
        {Step::kReport, false, 520, kNothing},
        {Step::kReport, true, 600, true}}},
      {"a restore asked before the minimise was answered: the minimise's answer lies on the way",
       {{Step::kAsk, true, 0, true},
        {Step::kAsk, false, 5, true},
        {Step::kReport, true, 20, kNothing},
        {Step::kReport, false, 30, kNothing},
        {Step::kReport, true, 900, true}}},
      {"a request is not sent twice, nor for the state the window is in",
       {{Step::kAsk, true, 0, true},
        {Step::kAsk, true, 10, false},
        {Step::kReport, true, 20, kNothing},
        {Step::kAsk, true, 30, false},
        {Step::kAsk, false, 40, true}}},
      {"a request the manager never answers stops counting",
       {{Step::kAsk, true, 0, true}, {Step::kAsk, false, 100, true}, {Step::kReport, true, 100 + kLate, true}}},
  };
  // Each case gets a fresh IconicState, so no state carries over between cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IconicState state;
    for (const Step& step : c.steps) {
      SCOPED_TRACE("at " + std::to_string(step.at_ms) + " ms");
      if (step.kind == Step::kAsk) {
        // A kAsk step always sets expected; Asked is recorded only when ShouldAsk agrees, as the
        // program sends only then.
        const bool ask = state.ShouldAsk(step.iconic, step.at_ms);
        EXPECT_EQ(ask, *step.expected);
        if (ask) state.Asked(step.iconic, step.at_ms);
      } else {
        EXPECT_EQ(state.Reported(step.iconic, step.at_ms), step.expected);
        // After every report, Iconic() follows the reported state, whoever caused it.
        EXPECT_EQ(state.Iconic(), step.iconic);
      }
    }
  }
}

}  // namespace
