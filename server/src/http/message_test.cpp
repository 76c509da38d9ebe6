/*
 * Feeds literal strings to the query and multipart parsers and compares the decoded results, with
 * no socket or server involved. The form test passes the boundary found by one function into the
 * other, as dispatch does.
 */
#include "http/message.h"

#include <gtest/gtest.h>

namespace tw::http {
namespace {

TEST(Query, DecodesPercentPlusAndKeysWithoutValues) {
  // %C3%A3 is two escapes but one UTF-8 character, so decoding must work byte by byte.
  auto q = parse_query("defFilter=Jo%C3%A3o+Silva&pageNum=2&vazio=&solto&%ZZ=1");
  ASSERT_EQ(q.size(), 5u);
  EXPECT_EQ(q[0], std::make_pair(std::string("defFilter"), std::string("João Silva")));
  EXPECT_EQ(q[1].second, "2");
  EXPECT_EQ(q[2].second, "");
  EXPECT_EQ(q[3], std::make_pair(std::string("solto"), std::string()));
  EXPECT_EQ(q[4].first, "%ZZ");  // an invalid escape stays as text
  EXPECT_EQ(percent_decode("/a+b%2Fc", false), "/a+b/c");
}

TEST(Multipart, SplitsPartsAndRefusesBrokenBodies) {
  std::string ct = "multipart/form-data; boundary=----b0undary";
  std::string body =
      "------b0undary\r\nContent-Disposition: form-data; name=\"file\"; filename=\"foto.png\"\r\n"
      "Content-Type: image/png\r\n\r\n\x89PNG\r\n--quase\r\n------b0undary\r\n"
      "Content-Disposition: form-data; name=\"nota\"\r\n\r\noi\r\n------b0undary--\r\n";
  std::vector<UploadedFile> parts;
  ASSERT_TRUE(parse_multipart(body, multipart_boundary(ct), parts));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].name, "file");
  EXPECT_EQ(parts[0].filename, "foto.png");
  EXPECT_EQ(parts[0].content_type, "image/png");
  // The line break before a delimiter belongs to the delimiter, while a line merely starting with
  // two dashes stays content.
  EXPECT_EQ(parts[0].content, "\x89PNG\r\n--quase");
  EXPECT_EQ(parts[1].content, "oi");
  EXPECT_EQ(multipart_boundary("multipart/form-data; boundary=\"a b\""), "a b");
  std::vector<UploadedFile> none;
  // Dropping 30 bytes ends the body inside name="n, losing the blank line and the closing
  // delimiter.
  EXPECT_FALSE(parse_multipart(body.substr(0, body.size() - 30), "----b0undary", none));
}

}  // namespace
}  // namespace tw::http
