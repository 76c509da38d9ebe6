#pragma once
// QR code images for PIX charges, as PNG data the client shows directly.
#include <optional>
#include <string>
#include <string_view>

namespace tw::qrcode {

// PNG of the QR code of `text` (error correction M, 4-module quiet zone, `escala`
// pixels per module, black on white). nullopt when the text does not fit a QR code.
std::optional<std::string> png(std::string_view text, int escala = 6);

// "data:image/png;base64,..." of png(text).
std::optional<std::string> dataUri(std::string_view text, int escala = 6);

std::string base64(std::string_view bytes);

}  // namespace tw::qrcode
