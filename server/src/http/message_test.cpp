#include "http/message.h"

#include <gtest/gtest.h>

#include "http/cache.h"

namespace tw::http {
namespace {

TEST(RequestHead, ParsesLineHeadersAndQuery) {
  Request req;
  std::string raw =
      "GET /api/Pedidos/v1?defFilter=Jo%C3%A3o+Silva&pageNum=2&vazio= HTTP/1.1\r\n"
      "Host: x\r\ncookie: a=1\r\nCookie: tw_session=abc\r\nContent-Length: 0\r\n\r\nNEXT";
  Head h = parse_head(raw, req);
  ASSERT_EQ(h.status, HeadStatus::Complete);
  EXPECT_EQ(h.length, raw.size() - 4);
  EXPECT_TRUE(h.keep_alive);
  EXPECT_EQ(req.method, "GET");
  EXPECT_EQ(req.path, "/api/Pedidos/v1");
  EXPECT_EQ(req.get_param_value("defFilter"), "João Silva");
  EXPECT_EQ(req.get_param_value("pageNum"), "2");
  EXPECT_TRUE(req.has_param("vazio"));
  EXPECT_FALSE(req.has_param("nada"));
  EXPECT_EQ(req.get_header_value_count("COOKIE"), 2u);
  EXPECT_EQ(req.get_header_value("cookie", 1), "tw_session=abc");
}

TEST(RequestHead, TellsIncompleteMalformedAndConnectionRules) {
  struct Case {
    std::string raw;
    HeadStatus status;
    bool keep_alive;
  };
  const Case cases[] = {
      {"GET / HTTP/1.1\r\nHost: x\r\n", HeadStatus::Incomplete, true},
      {"GET / HTTP/1.0\r\n\r\n", HeadStatus::Complete, false},
      {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", HeadStatus::Complete, true},
      {"GET / HTTP/1.1\r\nConnection: Close\r\n\r\n", HeadStatus::Complete, false},
      {"GET / HTTP/2.0\r\n\r\n", HeadStatus::Malformed, true},
      {"GET nada HTTP/1.1\r\n\r\n", HeadStatus::Malformed, true},
      {"GET / HTTP/1.1\r\nSem-dois-pontos\r\n\r\n", HeadStatus::Malformed, true},
      {"GET / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", HeadStatus::Malformed, true},
      {"GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", HeadStatus::Malformed, true},
      {"GET /a%00b HTTP/1.1\r\n\r\n", HeadStatus::Malformed, true},
  };
  for (auto& c : cases) {
    Request req;
    Head h = parse_head(c.raw, req);
    EXPECT_EQ(h.status, c.status) << c.raw;
    if (h.status == HeadStatus::Complete) EXPECT_EQ(h.keep_alive, c.keep_alive) << c.raw;
  }
  Request req;
  Head h = parse_head("POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\nExpect: 100-continue\r\n\r\n", req);
  EXPECT_TRUE(h.chunked);
  EXPECT_TRUE(h.expect_continue);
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
  EXPECT_EQ(parts[0].content, "\x89PNG\r\n--quase");
  EXPECT_EQ(parts[1].content, "oi");
  EXPECT_EQ(multipart_boundary("multipart/form-data; boundary=\"a b\""), "a b");
  std::vector<UploadedFile> none;
  EXPECT_FALSE(parse_multipart(body.substr(0, body.size() - 30), "----b0undary", none));
}

TEST(Response, SerializesLengthAndConnection) {
  Response res;
  res.status = 204;
  res.set_header("Vary", "Origin");
  res.set_header("vary", "Cookie");  // replaces regardless of case
  EXPECT_EQ(serialize(res, true, false), "HTTP/1.1 204 No Content\r\nVary: Cookie\r\nConnection: keep-alive\r\n\r\n");
  res.status = 200;
  res.set_content("{}", "application/json");
  res.add_header("Set-Cookie", "a=1");
  res.add_header("Set-Cookie", "b=2");
  std::string out = serialize(res, false, false);
  EXPECT_NE(out.find("Content-Length: 2\r\n"), std::string::npos);
  EXPECT_NE(out.find("Set-Cookie: a=1\r\nSet-Cookie: b=2\r\n"), std::string::npos);
  EXPECT_NE(out.find("Connection: close\r\n\r\n{}"), std::string::npos);
  EXPECT_EQ(serialize(res, true, true).find("{}"), std::string::npos);  // HEAD: no body
}

TEST(GenerationCache, ForgetsOnAnyWriteAndRefusesStaleValues) {
  GenerationCache<std::string> cache(2, std::chrono::seconds(5));
  uint64_t g = store::data_generation();
  cache.put("a", "1", g);
  ASSERT_TRUE(cache.get("a"));
  EXPECT_EQ(*cache.get("a"), "1");
  store::note_write();
  EXPECT_FALSE(cache.get("a"));
  cache.put("b", "2", g);  // computed before the write: not kept
  EXPECT_FALSE(cache.get("b"));

  GenerationCache<std::string> off(2, std::chrono::seconds(0));
  off.put("a", "1", store::data_generation());
  EXPECT_FALSE(off.get("a"));
}

}  // namespace
}  // namespace tw::http
