#pragma once
// Application settings, fixed when the program is built.
namespace tw::config {

inline constexpr const char* kProductName = "Tidewell";
inline constexpr const char* kVersion = "0.1.0";
inline constexpr const char* kIdentifier = "com.tidewell.app";
inline constexpr const char* kWindowLabel = "main";
inline constexpr const char* kWindowTitle = "Tidewell - Sistema de Gestão de Lavanderia";
inline constexpr int kInitialWidth = 1280;
inline constexpr int kInitialHeight = 800;
inline constexpr int kMinWidth = 1024;
inline constexpr int kMinHeight = 700;

// The page is served from this scheme; the back end must allow the origin "tidewell://localhost".
inline constexpr const char* kScheme = "tidewell";
inline constexpr const char* kEntryUrl = "tidewell://localhost/";

}  // namespace tw::config
