/*
 * Holds the job table and answers whether a slot can run: it must be complete and not held. Each
 * query copes with an index outside the table, and a reset restores the slots together with the
 * run state.
 */
#include "jobs/job_table.h"

#include "jobs/run_state.h"

namespace {

constexpr JobSlot kStartSlot = {
    .Title = "",
    .Comment = "",
    .Backup = "",
    .Store = "",
    .WildName = "*.*",
    .Hour = "00",
    .Minute = "00",
    .Stop = 0,
    .Update = 1,
    .WinEnd = 0,
    .Every = kEveryOnce,
    .Days = {0, 0, 0, 0, 0, 0, 0},
    .Done = 0,
};

bool IsSlotIndex(int slot) {
  return slot >= 0 && slot < SLOT_COUNT;
}

}  // namespace

// A slot left out here would be all zero bytes: no "*.*" pattern, and an Every of 0, marked days,
// instead of once.
JobSlot JobTable[SLOT_COUNT] = {kStartSlot, kStartSlot, kStartSlot, kStartSlot, kStartSlot,
                                kStartSlot, kStartSlot, kStartSlot, kStartSlot};
static_assert(SLOT_COUNT == 9, "the initialiser above lists every slot");

bool IsSlotComplete(int slot) {
  if (!IsSlotIndex(slot))
    return false;
  const JobSlot& job = JobTable[slot];
  return job.Title[0] != 0 && job.Backup[0] != 0 && job.Store[0] != 0;
}

bool IsSlotHeld(int slot) {
  return IsSlotIndex(slot) && JobTable[slot].Stop > 0;
}

bool IsSlotActive(int slot) {
  return IsSlotComplete(slot) && !IsSlotHeld(slot);
}

void ResetJobTable() {
  for (JobSlot& job : JobTable)
    job = kStartSlot;
  ResetRunState();
}
