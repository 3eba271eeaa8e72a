/*
 * Joins a fault's message with its line and column, printed as stored.
 */
#include <string>

#include "zenvora/binding/vlq_map.h"

namespace zenvora::binding {

std::string VlqMapReadFault::describe() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace zenvora::binding
