#pragma once
// The nine backup jobs and the run state of the resident scheduler: one static table, reached by
// slot index from every part of the program, on the one user-interface thread.

#include <cstdint>

#include "jobs/capacities.h"
#include "jobs/run_state.h"

// The three schedules of Every, as the settings file stores them.
constexpr int32_t kEveryMarkedDays = 0;  // on the marked Days
constexpr int32_t kEveryDay = 1;         // every day
constexpr int32_t kEveryOnce = 2;        // once

// The table's flags are int32_t, 0 or 1 (Stop above 0), as the settings file stores them; every
// other yes/no answer in the program is a bool.
struct JobSlot {
  char Title[TEXT_CAPACITY];
  char Comment[TEXT_CAPACITY];
  char Backup[TEXT_CAPACITY];
  char Store[TEXT_CAPACITY];
  char WildName[WILDNAME_CAPACITY];
  char Hour[TIME_CAPACITY];
  char Minute[TIME_CAPACITY];
  int32_t Stop;    // above 0: held
  int32_t Update;  // 1: add only newer files; 0: add all
  int32_t WinEnd;  // 1: also run when the Windows session ends
  int32_t Every;   // kEveryMarkedDays, kEveryDay or kEveryOnce (a stored value above 2 is once too)
  int32_t Days[DAY_COUNT];
  int32_t Done;  // started for the current start time; never stored
};

extern JobSlot JobTable[SLOT_COUNT];

// Title, Backup and Store are all non-empty. False for a slot outside 0 to 8.
bool IsSlotComplete(int slot);
// Stop is above 0.
bool IsSlotHeld(int slot);
// Complete and not held.
bool IsSlotActive(int slot);

// Puts every slot and every run-state global of jobs/run_state.h back to its start value (all but
// Instance, which belongs to the process). The table starts out that way already; tests use this
// to begin each case afresh.
void ResetJobTable();
