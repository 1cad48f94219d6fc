// Shared by the table files: the UTF-8 to CP932 filling of the tables'
// fields while each table is built.
#pragma once

#include <cstddef>
#include <string_view>

namespace content_store {

// Converts utf8 to CP932 into field[0..width): the bytes, a NUL and zeros up to
// the end. When a character has no CP932 form, or the bytes and their NUL do
// not fit, the field is left all zero and false is returned: a half-written
// line would be untypeable, an empty one is at least visible in the tests.
bool StoreCp932Field(std::string_view utf8, char* field, std::size_t width);

// Same as StoreCp932Field, and counts a failure in failures.
void Store(std::string_view utf8, char* field, std::size_t width, int& failures);

// Each table file builds its table once, at start-up, as a constant object;
// these are the texts each could not store (ContentConversionFailures).
int ScriptureFailures();
int ModeFailures();
int BodyPartFailures();
int StoryFailures();

}  // namespace content_store
