// InitContentTables and the CP932 filling shared by the table files.
#include <algorithm>
#include <cstring>
#include <string>

#include "content/content.h"
#include "content/content_store.h"
#include "platform/cp932.h"

namespace {
bool TablesFilled = false;
int ConversionFailures = 0;
}  // namespace

namespace content_store {

bool StoreCp932Field(std::string_view utf8, char* field, std::size_t width) {
  std::memset(field, 0, width);
  std::string bytes;
  if (!plat::Utf8ToCp932(utf8, bytes) || bytes.size() >= width) return false;
  std::copy(bytes.begin(), bytes.end(), field);  // the memset left the terminator
  return true;
}

void Store(std::string_view utf8, char* field, std::size_t width) {
  if (!StoreCp932Field(utf8, field, width)) ++ConversionFailures;
}

}  // namespace content_store

void InitContentTables() {
  if (TablesFilled) return;
  TablesFilled = true;
  content_store::FillScriptureTable();
  content_store::FillModeTable();
  content_store::FillBodyPartTables();
  content_store::FillStoryTable();
}

int ContentConversionFailures() { return ConversionFailures; }
