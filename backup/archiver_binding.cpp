#include "backup/archiver_binding.h"

#include "jobs/job_table.h"
#include "jobs/text_fields.h"

namespace {

char unbound_text[TEXT_CAPACITY] = "UNLHA32.DLLが読み込まれていません。";

}  // namespace

const char* ArchiverUnboundText() {
  return unbound_text;
}

void SetArchiverUnboundText(const char* text) {
  CopyText(unbound_text, text);
}
