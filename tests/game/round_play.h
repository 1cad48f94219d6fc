// A round played through the round's rules alone, no window: each part's
// line typed right or wrong as the test chooses.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "content/content.h"
#include "game/state.h"
#include "round/round.h"

namespace gametest {

// A fresh round of the first mode, part k written when written(k) holds and
// answered with a wrong line otherwise; the last answer ends the round.
inline void AnswerEveryPart(const std::function<bool(int)>& written) {
  ResetRound();
  PrepareRound(0);
  for (int k = 0; k < kParts; ++k) {
    const AnswerResult r = ApplyAnswer(written(k) ? CurrentLineText() : "x");
    ASSERT_EQ(r.answer, written(k) ? Answer::kRight : Answer::kWrong) << "part " << k;
    ASSERT_EQ(r.roundOver, k == kParts - 1) << "part " << k;
  }
}

// A fresh round of the first mode, its first parts written and the quit
// word typed in the next turn.
inline void WriteThenQuit(int written) {
  ResetRound();
  PrepareRound(0);
  for (int k = 0; k < written; ++k) ASSERT_FALSE(ApplyAnswer(CurrentLineText()).roundOver);
  const AnswerResult r = ApplyAnswer(kQuitWord);
  ASSERT_EQ(r.answer, Answer::kCommandWord);
  ASSERT_TRUE(r.roundOver);
}

}  // namespace gametest
