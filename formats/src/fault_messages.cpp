/*
 * Builds the fault texts that contain a variable part, by appending the caller's words to a fixed
 * opening; the results own their characters, so the views passed in need not outlive the call.
 */
#include "fault_messages.h"

namespace zenvora::formats {

std::string invalid_type(std::string_view found, std::string_view expected) {
  std::string message = "invalid type: ";
  message.append(found).append(", expected ").append(expected);
  return message;
}

std::string invalid_value(std::string_view found, std::string_view expected) {
  std::string message = "invalid value: ";
  message.append(found).append(", expected ").append(expected);
  return message;
}

// `count` is how many elements came before the closing bracket, so `[]` gives 0.
std::string invalid_length(std::size_t count) {
  std::string message = "invalid length " + std::to_string(count) + ", expected ";
  message.append(kExpectedRecordArray);
  return message;
}

std::string missing_field(std::string_view key) {
  std::string message = "missing field `";
  message.append(key).append("`");
  return message;
}

std::string duplicate_field(std::string_view key) {
  std::string message = "duplicate field `";
  message.append(key).append("`");
  return message;
}

}  // namespace zenvora::formats
