// The CP932 filling shared by the table files, and their failures summed.
#include <algorithm>
#include <cstring>
#include <string>

#include "content/content.h"
#include "content/content_store.h"
#include "platform/cp932.h"

namespace content_store {

bool StoreCp932Field(std::string_view utf8, char* field, std::size_t width) {
  std::memset(field, 0, width);
  std::string bytes;
  if (!plat::Utf8ToCp932(utf8, bytes) || bytes.size() >= width) return false;
  std::copy(bytes.begin(), bytes.end(), field);  // the memset left the terminator
  return true;
}

void Store(std::string_view utf8, char* field, std::size_t width, int& failures) {
  if (!StoreCp932Field(utf8, field, width)) ++failures;
}

}  // namespace content_store

int ContentConversionFailures() {
  return content_store::ScriptureFailures() + content_store::ModeFailures() +
         content_store::BodyPartFailures() + content_store::StoryFailures();
}
