// Flow control by status questions: a terminal that answers them is asked
// after every kilobyte or so of frames, at most two questions ahead, and a
// frame counts as on its way while two are owed.
#include "hosts/terminal/terminal_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "hosts/terminal/terminal_sequences.h"

namespace {

using hosts::terminal::FrameOnItsWay;
using hosts::terminal::KeepsUp;
using hosts::terminal::Output;
using hosts::terminal::SendFrame;
using hosts::terminal::TakeStatusAnswers;

// An Output into a pipe, and what came out of it.
struct Wire {
  int ends[2];
  Output output{};
  Wire() {
    EXPECT_EQ(pipe2(ends, O_NONBLOCK), 0);
    output.fd = ends[1];
  }
  ~Wire() {
    close(ends[0]);
    close(ends[1]);
  }
  Wire(const Wire&) = delete;
  Wire& operator=(const Wire&) = delete;
  // The questions among what was written since the last look.
  int Questions() {
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    const std::string question = hosts::terminal::kStatusQuestion;
    int count = 0;
    for (size_t at = got.find(question); at != std::string::npos; at = got.find(question, at + 1)) {
      ++count;
    }
    return count;
  }
};

struct Step {
  size_t frame;   // bytes of a frame sent
  int questions;  // status questions that follow it
  bool onItsWay;  // a frame counts as on its way after it
};

TEST(TerminalOutput, AQuestionFollowsAKilobyteOfFramesTwoAheadAtMost) {
  Wire wire;
  wire.output.answersStatus = true;
  const Step steps[] = {
      {600, 0, false},  // not yet a kilobyte
      {600, 1, false},  // over it: asked, one owed
      {1100, 1, true},  // two owed: the next frame waits
      {2000, 0, true},  // no third question
  };
  for (const Step& step : steps) {
    SendFrame(wire.output, std::string(step.frame, 'x'));
    EXPECT_EQ(wire.Questions(), step.questions) << "after " << step.frame << " bytes";
    EXPECT_EQ(FrameOnItsWay(wire.output), step.onItsWay) << "after " << step.frame << " bytes";
  }
  // An answer among the keys is taken out of them, and the Esc typed just
  // before it stays a key.
  std::string input = std::string("\x1b") + hosts::terminal::kStatusAnswer + "q";
  TakeStatusAnswers(wire.output, input);
  EXPECT_EQ(input, "\x1bq");
  EXPECT_EQ(wire.output.questionsOwed, 1);
  EXPECT_FALSE(FrameOnItsWay(wire.output));
}

TEST(TerminalOutput, ATerminalThatDoesNotAnswerIsNeverAsked) {
  Wire wire;
  for (int i = 0; i < 8; ++i) SendFrame(wire.output, std::string(1500, 'x'));
  EXPECT_EQ(wire.Questions(), 0);
  EXPECT_FALSE(FrameOnItsWay(wire.output));
  EXPECT_FALSE(KeepsUp(wire.output));
}

// An answer that comes unasked answers the start's question, which was
// given up on: the terminal answers, but slowly.
TEST(TerminalOutput, AnAnswerUnaskedTellsOfASlowTerminal) {
  Wire wire;
  std::string input = hosts::terminal::kStatusAnswer;
  TakeStatusAnswers(wire.output, input);
  EXPECT_TRUE(input.empty());
  EXPECT_TRUE(wire.output.answersStatus);
  EXPECT_TRUE(wire.output.readsSlowly);
  EXPECT_FALSE(KeepsUp(wire.output));
  EXPECT_EQ(wire.output.questionsOwed, 0);
}

}  // namespace
