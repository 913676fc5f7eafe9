// A small well-formedness check for the documents we write: valid UTF-8,
// only characters XML 1.0 allows, balanced elements, quoted attributes and
// no raw "<" or stray "&" in text or attribute values. Enough to prove that
// no frame content can break the document; not a general XML parser.
#pragma once

#include <string>
#include <string_view>

namespace tipomorfo::fuzz {

// Empty when the document is well formed; otherwise what is wrong.
std::string problema_xml(std::string_view documento);

}  // namespace tipomorfo::fuzz
