#include <gtest/gtest.h>

#include "download_name.h"
#include "url_policy.h"

using namespace tw;

TEST(UrlOpener, SchemePolicy) {
  const std::pair<const char*, bool> cases[] = {
      {"mailto:loja@example.com", true},
      {"tel:+5511999990000", true},
      {"http://example.com", true},
      {"https://example.com/path?q=1", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"MailTo:loja@example.com", true},
      {"https://wa.me/5511999990000?text=Ol%C3%A1", true},
      {"file:///etc/passwd", false},
      {"FILE:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"JaVaScRiPt:alert(1)", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"tidewell://localhost/", false},
      {"ms-settings:privacy", false},
      {"smb://server/share", false},
      {"ftp://example.com", false},
      {"vbscript:msgbox", false},
      {" https://example.com", false},
      {"\thttps://example.com", false},
      {"https://exa mple.com", false},
      {"java\nscript:alert(1)", false},
      {"https:example.com", false},
      {"https:/example.com", false},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"http", false},
      {"mailto:", false},
      {"", false},
      {":https://x", false},
      {"//example.com", false},
      {"httpsx://example.com", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(may_open_externally(url), allowed) << '"' << url << '"';
}

TEST(Downloads, PageNameIsReducedToABaseName) {
  const std::pair<const char*, const char*> cases[] = {
      {"transacoes.xlsx", "transacoes.xlsx"},
      {"Transações 2024-05.xlsx", "Transações 2024-05.xlsx"},
      {"../../x.xlsx", "x.xlsx"},
      {"/etc/cron.d/job", "job"},
      {"a/b\\c.xlsx", "c.xlsx"},
      {"C:\\Windows\\evil.xlsx", "evil.xlsx"},
      {"..\\..\\evil.xlsx", "evil.xlsx"},
      {"", "download"},
      {"..", "download"},
      {".", "download"},
      {"pasta/", "download"},
      {"a\nb.xlsx", "ab.xlsx"},
      {"  relatorio.xlsx. ", "relatorio.xlsx"},
  };
  for (const auto& [suggested, expected] : cases)
    EXPECT_EQ(download_base_name(suggested), expected) << '"' << suggested << '"';
}
