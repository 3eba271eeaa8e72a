/*
 * Lends a case's buffers to the chain's record reader, passing each text's length without padding,
 * then with it.
 */
#include "pipeline_stages.h"

namespace zenvora::bench {

chain::RecordsResult read_records(const CaseTexts& texts) {
  return chain::read_records(
      texts.texts.size(),
      [&texts](std::size_t i) {
        return formats::InputText{
            texts.texts[i].data(), texts.lengths[i], texts.texts[i].size(), {}};
      },
      texts.total_bytes);
}

}  // namespace zenvora::bench
