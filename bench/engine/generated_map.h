#pragma once

// A deterministic generator of large, realistic input maps for the benchmark programs.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zenvora::bench {

/// What to generate; equal options always give the same map.
struct GeneratorOptions {
  uint64_t seed = 1;
  std::size_t segment_count = 1'000'000;
  std::size_t mean_segments_per_line = 10;
  uint32_t source_count = 200;
  uint32_t name_count = 5000;
  std::size_t content_bytes_per_source = 4096;
  // Original lines stay below this bound; 0 lets them grow freely. Set it to the line count of
  // another generated map to make this one compose through that one.
  uint32_t original_line_limit = 0;
  // Share of segments (in percent) that carry a name.
  uint32_t named_percent = 25;
};

/// An input map: a mappings text in canonical form (no empty segments, no trailing ";", every
/// line in column order) and the tables it refers to.
struct GeneratedMap {
  std::string mappings;
  std::vector<std::string> sources;
  std::vector<std::string> sources_content;
  std::vector<std::string> names;
  std::size_t segment_count = 0;
  std::size_t line_count = 0;
};

/// Views of `texts`, in the form that add_vlq_map takes.
inline std::vector<std::string_view> as_views(const std::vector<std::string>& texts) {
  return {texts.begin(), texts.end()};
}

namespace detail {

/// SplitMix64: small, fast and the same on every platform, unlike the standard distributions.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}

  uint64_t next() noexcept {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  /// A number from 0 to bound - 1.
  uint32_t below(uint32_t bound) noexcept { return static_cast<uint32_t>(next() % bound); }

  /// A number from low to high, both included.
  int64_t between(int64_t low, int64_t high) noexcept {
    return low + static_cast<int64_t>(next() % static_cast<uint64_t>(high - low + 1));
  }

  bool percent(uint32_t chance) noexcept { return below(100) < chance; }

 private:
  uint64_t state_;
};

inline void append_vlq(int64_t value, std::string& out) {
  static constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  uint64_t rest =
      value >= 0 ? static_cast<uint64_t>(value) << 1 : (static_cast<uint64_t>(-value) << 1) | 1;
  do {
    uint64_t digit = rest & 31;
    rest >>= 5;
    if (rest != 0) digit |= 32;
    out += kDigits[digit];
  } while (rest != 0);
}

/// Source text that looks like code: indentation, quotes, backslashes and line breaks, so that
/// writing it as JSON has escapes to make.
inline std::string source_content(Random& random, uint32_t source, std::size_t bytes) {
  static constexpr std::string_view kLines[] = {
      "import { value } from \"./module\";\n",
      "\tconst text = 'a \\'quoted\\' word';\n",
      "  if (count > limit) {\n",
      "    return items.map((item) => item.name + \"/\" + item.id);\n",
      "  }\n",
      "  // a comment with / slashes and \"quotes\"\n",
      "export function run(options) {\n",
      "  const pattern = /\\d+\\.\\d+/g;\n",
      "}\n",
  };
  std::string content = "// module " + std::to_string(source) + "\n";
  while (content.size() < bytes) {
    content += kLines[random.below(static_cast<uint32_t>(std::size(kLines)))];
  }
  return content;
}

}  // namespace detail

/// Generates a map: lines of varying length with generated columns that step forward by small
/// amounts, original lines that mostly stay or advance by one with occasional jumps, original
/// columns that wander by small signed amounts, sources that change every few thousand segments
/// and a share of named segments, most naming one close to the previous.
inline GeneratedMap generate_map(const GeneratorOptions& options) {
  detail::Random random(options.seed);
  GeneratedMap map;
  for (uint32_t i = 0; i < options.source_count; ++i) {
    map.sources.push_back("src/feature_" + std::to_string(i % 17) + "/module_" + std::to_string(i) +
                          ".ts");
    map.sources_content.push_back(
        detail::source_content(random, i, options.content_bytes_per_source));
  }
  for (uint32_t i = 0; i < options.name_count; ++i) {
    map.names.push_back("identifier_" + std::to_string(i));
  }
  map.mappings.reserve(options.segment_count * 8);

  const int64_t line_limit =
      options.original_line_limit != 0 ? options.original_line_limit : INT64_MAX / 4;
  // Original lines advance at the pace that spreads the map over the whole limit.
  const uint32_t advance_percent =
      options.original_line_limit != 0
          ? static_cast<uint32_t>(std::clamp<uint64_t>(
                100 * uint64_t{options.original_line_limit} / (options.segment_count + 1), 1, 60))
          : 30;

  // The original fields of the segment being made, and of the last one written: VLQ fields are
  // deltas from the latter.
  struct OriginalFields {
    int64_t source = 0;
    int64_t line = 0;
    int64_t column = 0;
    int64_t name = 0;
  };
  OriginalFields now;
  OriginalFields last;

  std::size_t written = 0;
  while (written < options.segment_count) {
    if (map.line_count > 0) map.mappings += ';';
    ++map.line_count;
    const std::size_t on_this_line = std::min<std::size_t>(
        options.segment_count - written,
        random.below(static_cast<uint32_t>(2 * options.mean_segments_per_line)) + 1);
    int64_t generated_column = 0;
    int64_t previous_generated_column = 0;
    for (std::size_t i = 0; i < on_this_line; ++i, ++written) {
      if (i > 0) map.mappings += ',';
      if (i == 0) {
        generated_column = random.between(0, 8);
      } else {
        generated_column += random.percent(5) ? random.between(20, 400) : random.between(1, 24);
      }
      detail::append_vlq(generated_column - previous_generated_column, map.mappings);
      previous_generated_column = generated_column;

      if (random.percent(2)) continue;  // a generated-only segment

      if (random.below(3000) == 0) {
        now.source = random.below(options.source_count);
        now.line = random.between(0, std::min<int64_t>(line_limit - 1, 5000));
        now.column = 0;
      } else if (random.percent(advance_percent)) {
        ++now.line;
        now.column = random.between(0, 8);
      } else if (random.percent(2)) {
        now.line += random.between(-30, 30);
      } else {
        now.column += random.between(-12, 30);
      }
      now.line = std::clamp<int64_t>(now.line, 0, line_limit - 1);
      now.column = std::max<int64_t>(now.column, 0);

      detail::append_vlq(now.source - last.source, map.mappings);
      detail::append_vlq(now.line - last.line, map.mappings);
      detail::append_vlq(now.column - last.column, map.mappings);
      last.source = now.source;
      last.line = now.line;
      last.column = now.column;

      if (options.name_count != 0 && random.percent(options.named_percent)) {
        // Names are listed in order of first use, so most segments name one close to the last.
        now.name = random.percent(60) ? std::clamp<int64_t>(now.name + random.between(-8, 8), 0,
                                                            options.name_count - 1)
                                      : random.below(options.name_count);
        detail::append_vlq(now.name - last.name, map.mappings);
        last.name = now.name;
      }
    }
    map.segment_count = written;
  }
  return map;
}

}  // namespace zenvora::bench
