// The shrink encoder written the plain way: child chains searched one sibling after another,
// the partial clear as a walk of the tree. Slow, and independent of the encoder under test,
// whose bytes it must give exactly.
#pragma once

#include <cstdint>
#include <vector>

namespace tk::archive::testing {

std::vector<std::uint8_t> referenceShrink(const std::vector<std::uint8_t>& input);

}  // namespace tk::archive::testing
