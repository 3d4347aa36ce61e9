// The one mechanism for the ending signals: each caught signal comes out of
// the self-pipe in the order it came, the pipe is readable while one waits
// (so a host can sleep on it beside its input), the first end signal is
// noted for a host that only looks, a signal the process ignored stays
// ignored, and everything is as before once released.
#include "hosts/shared/end_signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

namespace {

bool Readable(int fd) {
  pollfd in{fd, POLLIN, 0};
  return poll(&in, 1, 0) == 1;
}

TEST(EndSignals, ComeOutOfThePipeInTurn) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  sigaction(SIGHUP, &ignore, &before);  // as under nohup
  const int taken[] = {SIGWINCH, SIGCONT};
  hosts::CatchEndSignals(taken);
  ASSERT_GE(hosts::SignalFd(), 0);
  EXPECT_FALSE(Readable(hosts::SignalFd()));
  EXPECT_EQ(hosts::TakeSignal(), 0);

  std::raise(SIGWINCH);
  std::raise(SIGHUP);  // ignored: nothing comes
  std::raise(SIGTERM);
  std::raise(SIGINT);
  EXPECT_TRUE(Readable(hosts::SignalFd()));
  EXPECT_EQ(hosts::EndSignalCaught(), SIGTERM) << "the first end signal";
  EXPECT_EQ(hosts::TakeSignal(), SIGWINCH);
  EXPECT_EQ(hosts::TakeSignal(), SIGTERM);
  EXPECT_EQ(hosts::TakeSignal(), SIGINT);
  EXPECT_EQ(hosts::TakeSignal(), 0);
  EXPECT_FALSE(Readable(hosts::SignalFd()));
  EXPECT_TRUE(hosts::IsEndSignal(SIGINT));
  EXPECT_FALSE(hosts::IsEndSignal(SIGWINCH));
  EXPECT_EQ(hosts::EndStatus(SIGTERM), 128 + SIGTERM);

  // A signal let take its default action is caught again.
  std::signal(SIGCONT, SIG_DFL);
  hosts::CatchSignalAgain(SIGCONT);
  std::raise(SIGCONT);
  EXPECT_EQ(hosts::TakeSignal(), SIGCONT);

  hosts::ReleaseEndSignals();
  EXPECT_EQ(hosts::SignalFd(), -1);
  EXPECT_EQ(hosts::EndSignalCaught(), 0);
  struct sigaction now {};
  sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN) << "ignored before, ignored after";
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  sigaction(SIGHUP, &before, nullptr);
}

}  // namespace
