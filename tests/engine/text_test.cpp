#include "text.h"

#include <gtest/gtest.h>

TEST(TextPos, FindsFirstOccurrence) {
  EXPECT_EQ(TextPos("b", "abcb"), 2);
  EXPECT_EQ(TextPos("", "abc"), 0);
}
