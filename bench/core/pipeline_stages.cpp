#include "pipeline_stages.h"

namespace zenvora::bench {

Result<std::vector<record::VlqMap>, core::ReadFailure> read_records(const CaseTexts& texts) {
  return core::read_records(texts.texts.size(), [&texts](std::size_t i) {
    return core::InputText{texts.texts[i].data(), texts.lengths[i], texts.texts[i].size(), {}};
  });
}

}  // namespace zenvora::bench
