/*
 * Pins trimming, including text that is all blanks, and the accepted and refused e-mail shapes.
 */
#include "domain/texto.h"

#include <gtest/gtest.h>

using namespace tw::domain;

TEST(Texto, TrimsBlanksAtBothEnds) {
  EXPECT_EQ(trim("  a b \t\r\n"), "a b");
  EXPECT_EQ(trim(" \t "), "");
  EXPECT_EQ(trim(""), "");
}

TEST(Texto, EmailShape) {
  for (auto ok : {"a@b.co", "maria.silva@loja.com.br", "x+y@d.io"}) EXPECT_TRUE(valid_email(ok)) << ok;
  for (auto bad : {"", "a", "@b.co", "a@b", "a@.co", "a@b.", "a b@c.d", "a@b@c.d", " a@b.co"})
    EXPECT_FALSE(valid_email(bad)) << bad;
  // 250 + 5 = 255 bytes, one over the limit.
  EXPECT_FALSE(valid_email(std::string(250, 'a') + "@b.co"));
}
