/*
 * Estimates a record's memory by adding the object sizes and the capacities, not the lengths, of
 * its texts and lists, for the engine map and for the encoded form when there is one.
 */
#include "zenvora/chain/native_source_map.h"

#include <string>
#include <vector>

namespace zenvora::chain {
namespace {

std::size_t text_bytes(const std::string& text) noexcept { return sizeof text + text.capacity(); }

std::size_t list_bytes(const std::vector<std::string>& list) noexcept {
  // Only the unused slots are counted here, as text_bytes adds the string object of each used one.
  std::size_t bytes = (list.capacity() - list.size()) * sizeof(std::string);
  for (const std::string& text : list) bytes += text_bytes(text);
  return bytes;
}

}  // namespace

std::size_t record_bytes(const NativeSourceMap& record) noexcept {
  const sourcemap::SourceMap& map = record.map;
  std::size_t bytes = sizeof record + text_bytes(map.project_root) + list_bytes(map.sources) +
                      list_bytes(map.sources_content) + list_bytes(map.names) +
                      map.mapping_lines.capacity_bytes();
  if (const auto& encoded = record.last_encoded) {
    bytes += text_bytes(encoded->mappings) + list_bytes(encoded->names) +
             list_bytes(encoded->sources) + list_bytes(encoded->sources_content);
  }
  return bytes;
}

}  // namespace zenvora::chain
