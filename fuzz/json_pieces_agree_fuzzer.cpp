// Differential: the JSON document written in pieces must be byte for byte the one written in one
// pass, wherever the cuts fall. The first byte picks how many pieces; the rest, split at 0xFE, are
// the mappings text and then names, sources and contents in turn, with any bytes at all. Each
// piece goes into a buffer of exactly its measured size, so a piece writing past it is caught.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "map_invariants.h"
#include "zenvora/sourcemap/json_piece_writer.h"
#include "zenvora/sourcemap/json_writer.h"

namespace {

using zenvora::sourcemap::EncodedMap;

EncodedMap encoded_from(std::string_view rest) {
  EncodedMap encoded;
  std::vector<std::string>* const lists[] = {&encoded.names, &encoded.sources,
                                             &encoded.sources_content};
  std::size_t field = 0;
  while (true) {
    const std::size_t split = rest.find('\xfe');
    const std::string_view text = rest.substr(0, split);
    if (field == 0) {
      encoded.mappings = text;
    } else {
      lists[(field - 1) % 3]->emplace_back(text);
    }
    ++field;
    if (split == std::string_view::npos) return encoded;
    rest.remove_prefix(split + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t pieces = std::size_t{data[0]} + 1;
  const EncodedMap encoded =
      encoded_from(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const zenvora::sourcemap::JsonPieceWriter writer(encoded, pieces);
  std::string document;
  for (std::size_t i = 0; i < writer.piece_count(); ++i) {
    const std::size_t length = writer.measure(i);
    const auto room = std::make_unique<char[]>(length);
    writer.write(i, room.get());
    document.append(room.get(), length);
  }
  zenvora::fuzz::require(document == zenvora::sourcemap::to_json(encoded),
                         "the document written in pieces differs from to_json's");
  return 0;
}
