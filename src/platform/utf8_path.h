#pragma once
// Paths between UTF-8 texts (how every Env takes paths) and
// std::filesystem::path. On Windows a path's narrow string() is in the ANSI
// code page, which cannot hold every name ("Anlage Süd Ω"); these convert
// through UTF-8 on every platform.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8Of(const std::filesystem::path& path);

}  // namespace platform
