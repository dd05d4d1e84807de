#include "core/PassThroughLoop.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace zelvo {
namespace {

using Window = PassThroughWindow;

// A scripted shell: what each window answers and what the loop changed.
class FakeProbe : public PointerProbe {
 public:
  std::map<Window, Visibility> visibilityOf{{Window::Bubble, Visibility::Visible}, {Window::Panel, Visibility::Hidden}};
  std::map<Window, std::optional<WindowFrame>> frames{{Window::Bubble, WindowFrame{1000, 800, 112, 112, 1}},
                                                      {Window::Panel, WindowFrame{600, 100, 424, 700, 1}}};
  std::optional<CursorPosition> pointer = CursorPosition{0, 0};
  bool accept = true;
  std::vector<std::pair<Window, bool>> changes;  // (window, ignore)
  int cursorReads = 0;

  Visibility visibility(Window window) override { return visibilityOf[window]; }
  std::optional<WindowFrame> frame(Window window) override { return frames[window]; }
  std::optional<CursorPosition> cursor() override {
    ++cursorReads;
    return pointer;
  }
  bool setIgnoresPointer(Window window, bool ignore) override {
    changes.emplace_back(window, ignore);
    return accept;
  }
};

TEST(PassThroughLoop, ChangesAWindowOnlyWhenTheDecisionChanges) {
  FakeProbe probe;
  PassThroughLoop loop;
  probe.pointer = CursorPosition{1056, 856};  // the bubble's centre
  EXPECT_EQ(loop.runRound(probe), PassThroughLoop::kActiveInterval);
  EXPECT_EQ(probe.changes, (std::vector<std::pair<Window, bool>>{{Window::Bubble, false}}));

  // Same decision: no work for the shell, however many rounds.
  for (int i = 0; i < 5; ++i) loop.runRound(probe);
  EXPECT_EQ(probe.changes.size(), 1U);

  probe.pointer = CursorPosition{1002, 802};  // the transparent corner
  loop.runRound(probe);
  EXPECT_EQ(probe.changes.back(), (std::pair{Window::Bubble, true}));
  EXPECT_EQ(loop.applied(Window::Bubble), false);
}

TEST(PassThroughLoop, AppliesTheStateOnceMoreWhenAWindowHasSettled) {
  FakeProbe probe;
  PassThroughLoop loop;
  for (int round = 1; round <= 3 * PassThroughLoop::kSettleRounds; ++round) loop.runRound(probe);
  // Once on appearing, once more after the settling rounds, then only on changes.
  EXPECT_EQ(probe.changes, (std::vector<std::pair<Window, bool>>{{Window::Bubble, true}, {Window::Bubble, true}}));
}

TEST(PassThroughLoop, HiddenWindowsForgetTheirStateAndSlowTheLoop) {
  FakeProbe probe;
  PassThroughLoop loop;
  probe.pointer = CursorPosition{1056, 856};
  loop.runRound(probe);
  probe.visibilityOf[Window::Bubble] = Visibility::Hidden;
  EXPECT_EQ(loop.runRound(probe), PassThroughLoop::kIdleInterval);
  EXPECT_EQ(loop.applied(Window::Bubble), std::nullopt);
  EXPECT_EQ(probe.cursorReads, 1);  // nothing visible: the cursor is not read

  // Shown again: the state is applied afresh even though it did not change.
  probe.visibilityOf[Window::Bubble] = Visibility::Visible;
  loop.runRound(probe);
  EXPECT_EQ(probe.changes, (std::vector<std::pair<Window, bool>>{{Window::Bubble, false}, {Window::Bubble, false}}));
}

TEST(PassThroughLoop, FailuresAreRetriedOnLaterRounds) {
  FakeProbe probe;
  PassThroughLoop loop;
  probe.pointer = CursorPosition{1056, 856};

  // A failed visibility query: state unknown, and the window does not count as visible.
  probe.visibilityOf[Window::Bubble] = Visibility::QueryFailed;
  EXPECT_EQ(loop.runRound(probe), PassThroughLoop::kIdleInterval);
  probe.visibilityOf[Window::Bubble] = Visibility::Missing;
  EXPECT_EQ(loop.runRound(probe), PassThroughLoop::kIdleInterval);

  // A failed read skips the window but it still counts as visible.
  probe.visibilityOf[Window::Bubble] = Visibility::Visible;
  probe.frames[Window::Bubble].reset();
  EXPECT_EQ(loop.runRound(probe), PassThroughLoop::kActiveInterval);
  probe.frames[Window::Bubble] = WindowFrame{1000, 800, 112, 112, 1};
  probe.pointer.reset();
  EXPECT_EQ(loop.runRound(probe), PassThroughLoop::kActiveInterval);
  EXPECT_TRUE(probe.changes.empty());

  // The shell refuses the change: tried again next round.
  probe.pointer = CursorPosition{1056, 856};
  probe.accept = false;
  loop.runRound(probe);
  loop.runRound(probe);
  EXPECT_EQ(probe.changes.size(), 2U);
  EXPECT_EQ(loop.applied(Window::Bubble), std::nullopt);
  probe.accept = true;
  loop.runRound(probe);
  loop.runRound(probe);
  EXPECT_EQ(probe.changes.size(), 3U);
  EXPECT_EQ(loop.applied(Window::Bubble), true);
}

TEST(PassThroughLoop, ThePanelTakesThePointerOverItsCardAndDockedBubble) {
  FakeProbe probe;
  PassThroughLoop loop;
  probe.visibilityOf[Window::Bubble] = Visibility::Hidden;  // docked
  probe.visibilityOf[Window::Panel] = Visibility::Visible;
  struct Step {
    CursorPosition at;
    bool ignore;
  };
  const Step steps[] = {
      {{800, 400}, false},              // on the card
      {{602, 102}, true},               // the transparent border
      {{600 + 382, 100 + 654}, false},  // the docked bubble
      {{700, 790}, true},               // the dock strip beside it
  };
  for (const auto& step : steps) {
    probe.pointer = step.at;
    loop.runRound(probe);
    EXPECT_EQ(probe.changes.back(), (std::pair{Window::Panel, step.ignore}));
  }
  EXPECT_EQ(probe.cursorReads, 4);  // once a round
}

}  // namespace
}  // namespace zelvo
