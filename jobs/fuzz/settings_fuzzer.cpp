// Feeds arbitrary bytes to the settings reader. Beyond the sanitizers' own checks: every text field
// stays terminated within its buffer, and whatever the reader made of the bytes, writing the table
// and reading it back gives the same table: every line end ends a line, so no value keeps one.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "jobs/job_table.h"
#include "jobs/settings_file.h"

namespace {

bool Terminated(const char* text, size_t capacity) {
  return std::memchr(text, 0, capacity) != nullptr;
}

void CheckTerminated() {
  for (const JobSlot& job : JobTable) {
    if (!Terminated(job.Title, sizeof job.Title) || !Terminated(job.Comment, sizeof job.Comment) ||
        !Terminated(job.Backup, sizeof job.Backup) || !Terminated(job.Store, sizeof job.Store) ||
        !Terminated(job.WildName, sizeof job.WildName) || !Terminated(job.Hour, sizeof job.Hour) ||
        !Terminated(job.Minute, sizeof job.Minute)) {
      std::abort();
    }
  }
}

bool SameSlot(const JobSlot& a, const JobSlot& b) {
  return std::strcmp(a.Title, b.Title) == 0 && std::strcmp(a.Comment, b.Comment) == 0 &&
         std::strcmp(a.Backup, b.Backup) == 0 && std::strcmp(a.Store, b.Store) == 0 &&
         std::strcmp(a.WildName, b.WildName) == 0 && std::strcmp(a.Hour, b.Hour) == 0 &&
         std::strcmp(a.Minute, b.Minute) == 0 && a.Stop == b.Stop && a.Update == b.Update &&
         a.WinEnd == b.WinEnd && a.Every == b.Every &&
         std::memcmp(a.Days, b.Days, sizeof a.Days) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetJobTable();
  CurrentSlot = size > 0 ? data[0] % SLOT_COUNT : 0;
  ReadSettingsText(reinterpret_cast<const char*>(data), size);
  CheckTerminated();

  static JobSlot first[SLOT_COUNT];
  static bool stored[SLOT_COUNT];
  std::memcpy(first, JobTable, sizeof first);
  for (int slot = 0; slot < SLOT_COUNT; ++slot)
    stored[slot] = first[slot].Title[0] != 0;
  std::string written = SettingsText();

  ResetJobTable();
  static const JobSlot fresh = JobTable[0];
  ReadSettingsText(written.data(), written.size());
  CheckTerminated();
  for (int slot = 0; slot < SLOT_COUNT; ++slot) {
    const JobSlot& expected = stored[slot] ? first[slot] : fresh;
    if (!SameSlot(JobTable[slot], expected))
      std::abort();
  }
  return 0;
}
