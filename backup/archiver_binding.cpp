/*
 * Holds the reason no archiver is bound, with a fixed message while ArchiverUnbound is still
 * empty.
 */
#include "backup/archiver_binding.h"

#include "jobs/job_table.h"
#include "jobs/text_fields.h"

namespace {

constexpr const char* kNotLoadedText = "UNLHA32.DLLが読み込まれていません。";

}  // namespace

const char* ArchiverUnboundText() {
  return ArchiverUnbound[0] != 0 ? ArchiverUnbound : kNotLoadedText;
}

void SetArchiverUnboundText(const char* text) {
  CopyText(ArchiverUnbound, text);
}
