/*
 * Turns text into a QR code, draws it as a grayscale PNG in memory and can wrap that in a base64
 * data URI. png encodes the text first, then scales the modules row by row into libpng, whose
 * output is appended to a string; dataUri passes those bytes through base64. A failure in png
 * comes back as nullopt and dataUri hands it on.
 */
#include "domain/qrcode.h"

#include <png.h>
#include <qrencode.h>

#include <memory>
#include <vector>

namespace tw::qrcode {

namespace {

constexpr int kMargem = 4;  // modules of quiet zone the QR standard asks for

struct QrFree {
  void operator()(QRcode* q) const { QRcode_free(q); }
};

// libpng hands over the file in pieces; the io pointer is the string given to png_set_write_fn,
// which must outlive the writing.
void escreverNoBuffer(png_structp png, png_bytep data, png_size_t len) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), len);
}

}  // namespace

std::optional<std::string> png(std::string_view text, int escala) {
  if (escala < 1 || escala > 32) return std::nullopt;
  const std::string s(text);
  // Version 0 lets the library pick the smallest symbol that fits; a null result covers text that
  // is too long.
  std::unique_ptr<QRcode, QrFree> qr(QRcode_encodeString8bit(s.c_str(), 0, QR_ECLEVEL_M));
  if (!qr) return std::nullopt;

  // The margin counts on both sides: a 21-module symbol at scale 6 gives (21 + 8) * 6 = 174
  // pixels.
  const int modulos = qr->width + 2 * kMargem;
  const int lado = modulos * escala;

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return std::nullopt;
  }
  // Both buffers must exist before setjmp, so a jump back skips no destructor and the normal
  // return frees them.
  std::string out;
  std::vector<png_byte> linha(static_cast<std::size_t>(lado));
  // libpng reports errors by longjmp; nothing with a destructor is created below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::nullopt;
  }
  png_set_write_fn(png, &out, escreverNoBuffer, nullptr);
  png_set_IHDR(png, info, lado, lado, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < lado; ++y) {
    // At scale 6, rows 0 to 23 give -4 to -1, the quiet zone, and row 24 is the first of module 0.
    const int my = y / escala - kMargem;
    for (int x = 0; x < lado; ++x) {
      const int mx = x / escala - kMargem;
      // The bounds tests must come before the array read. Only the lowest bit of a module byte
      // means dark; the others carry flags.
      bool escuro = mx >= 0 && my >= 0 && mx < qr->width && my < qr->width && (qr->data[my * qr->width + mx] & 1);
      linha[static_cast<std::size_t>(x)] = escuro ? 0 : 255;
    }
    png_write_row(png, linha.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string base64(std::string_view bytes) {
  static constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each started group of 3 bytes takes 4 characters, so 4 bytes reserve 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlfabeto[(v >> 18) & 63];
    out += kAlfabeto[(v >> 12) & 63];
    out += kAlfabeto[(v >> 6) & 63];
    out += kAlfabeto[v & 63];
  }
  // One or two bytes remain. The missing ones count as zero bits, and "=" fills the group: "f"
  // becomes "Zg==".
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlfabeto[(v >> 18) & 63];
    out += kAlfabeto[(v >> 12) & 63];
    out += (i + 1 < bytes.size()) ? kAlfabeto[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> dataUri(std::string_view text, int escala) {
  auto bytes = png(text, escala);
  if (!bytes) return std::nullopt;
  return "data:image/png;base64," + base64(*bytes);
}

}  // namespace tw::qrcode
