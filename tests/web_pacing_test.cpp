#include "hosts/web/web_pacing.h"

#include <gtest/gtest.h>

namespace {

TEST(WebPacing, GivesTheBrowserItsTurnInALongRun) {
  struct Case {
    int64_t sinceYieldUs;
    bool due;
  };
  const Case cases[] = {{0, false},
                        {hosts::web::kLongestRunUs - 1, false},
                        {hosts::web::kLongestRunUs, true},
                        {90'000, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::web::BrowserTurnDue(c.sinceYieldUs), c.due) << c.sinceYieldUs;
  }
}

}  // namespace
