#pragma once

#include <unordered_map>

namespace engine {

class Element;

// Maps each element of a cloned subtree to its copy, so copied components can point at the
// copies of the elements they referenced.
using ElementMap = std::unordered_map<const Element*, Element*>;

} // namespace engine
