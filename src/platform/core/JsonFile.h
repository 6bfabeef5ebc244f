// Reading JSON that comes from outside the program (scene files, pieces, the build list, the
// settings): one place that keeps a hostile or broken file from blocking the game, exhausting
// its stack or throwing past a loader. Every failure comes back as text naming what and where.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace sh {

// Deeper documents are refused before they are parsed: the reader is iterative, but copying,
// printing or walking a value is not, and no file of ours comes near this.
inline constexpr int kMaxJsonDepth = 256;
inline constexpr size_t kMaxJsonFileBytes = size_t{64} << 20;

// Reads a regular file whole. Never blocks on a FIFO or device (they are refused as not regular
// files) and never reads more than maxBytes.
bool ReadTextFile(const std::string& path, std::string& out, std::string& error,
                  size_t maxBytes = kMaxJsonFileBytes);

// Parses text; on failure `error` says what was wrong, with the line and column where known
// ("broken JSON at line 3, column 14: syntax error ..."). Never throws.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error);

// The depth check ParseJson starts with, for text another library parses (a mesh's JSON):
// false with `error` naming the place where it goes deeper than kMaxJsonDepth.
bool JsonDepthWithinLimit(std::string_view text, std::string& error);

bool ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& error);

}  // namespace sh
