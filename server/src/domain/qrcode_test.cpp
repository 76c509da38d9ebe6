/*
 * Checks the QR images from outside, by having the zbarimg program read a generated PNG back, and
 * checks the limits and base64 directly. The round trip needs zbarimg on the path and a writable
 * temporary directory.
 */
#include "domain/qrcode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "domain/pix.h"

using namespace tw;

namespace {

// Returns what the command printed; a failed start gives an empty string, the same as a silent
// command.
std::string executar(const std::string& cmd) {
  std::array<char, 4096> buf{};
  std::string out;
  // The deleter is pclose, which also waits for the child process to end.
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  if (!p) return out;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p.get())) out.append(buf.data(), n);
  return out;
}

}  // namespace

// The image a customer scans must give back exactly the payload, CRC included.
TEST(QrCode, PixPayloadDecodesBack) {
  ASSERT_FALSE(executar("command -v zbarimg").empty()) << "zbarimg (zbar-tools) is needed";
  const std::string payload =
      pix::payload({"d1f4c0de-5a5e-4b1d-9c3e-7a0b1c2d3e4f", "Lavanderia Água Clara", "Florianópolis"}, 98765,
                   pix::txidDe("0b8f6a52-33c1-4f0e-a5a9-1d2e3f405162"));
  auto png = qrcode::png(payload);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

  // The process id keeps test processes running at the same time from sharing a file.
  const auto arquivo = std::filesystem::temp_directory_path() / ("tw-qr-" + std::to_string(::getpid()) + ".png");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // zbarimg opens it.
  std::ofstream(arquivo, std::ios::binary) << *png;
  std::string lido = executar("zbarimg --raw -q " + arquivo.string());
  std::filesystem::remove(arquivo);
  while (!lido.empty() && (lido.back() == '\n' || lido.back() == '\r')) lido.pop_back();

  EXPECT_EQ(lido, payload);
  EXPECT_TRUE(pix::crcConfere(lido));
}

// The fixed base64 prefix is the encoded PNG signature, which shows that real image bytes follow
// the header.
TEST(QrCode, DataUriAndLimits) {
  auto uri = qrcode::dataUri("hello");
  ASSERT_TRUE(uri);
  EXPECT_EQ(uri->rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u);
  EXPECT_FALSE(qrcode::png(std::string(4000, 'x')));  // beyond the largest QR version
  EXPECT_FALSE(qrcode::png("x", 0));
}

TEST(QrCode, Base64) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
  };
  for (auto& c : cases) EXPECT_EQ(qrcode::base64(c.in), c.out);
  // Bytes above 127 would spoil the neighbouring bits if they were sign-extended, and the explicit
  // length keeps the NUL.
  EXPECT_EQ(qrcode::base64(std::string("\xff\x00\x80", 3)), "/wCA");
}
