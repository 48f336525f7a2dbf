#pragma once
// The short Japanese report that every backup run past its hold check leaves as Title + ".rst" in
// the job's Store folder, the reading of that report on demand, and the texts of the archiver's
// result codes.

#include <cstdint>

#include "jobs/run_state.h"

// The codes a report is given, and their texts, are in the one result catalogue.
#include "archiver/format/result_catalogue.h"

// The report's sizes (kReportAppendLimit, kReportPieceCapacity, kReportCapacity) are in
// jobs/run_state.h, beside the reports kept in memory that they size.

// The outcome of the latest run, ResultCode and ResultStored, is run state (jobs/run_state.h).

// The message for an archiver result code; "不明なエラーです" for every code without one.
const char* ArchiverErrorText(int32_t code);

// Appends details (lines that say more, such as the archiver's messages) under text, a line feed
// first when text does not end in one: each line whole while text stays within the append limit,
// then a line that says the rest was left out. A line longer than a piece is cut at a character.
// capacity is at least kReportCapacity.
void AppendDetails(char* text, int capacity, const char* details);

// Composes the report of a run with code for slot at the current local time (kReportCapacity).
// details, when given, are lines that say more (the archiver's messages, what the run did to a
// damaged archive); they come last, each line whole, for as long as the append limit allows, and
// a line that says the rest was left out ends them when they do not all fit.
void ComposeResult(int32_t code, int slot, char* text, int capacity, const char* details = nullptr);

// Composes the report, stores it in place of the previous one (CR LF line ends) and then, when
// quiet is 0, shows it. A report that cannot be stored (its path would pass 259 bytes, or the
// write failed) is kept in memory for the slot, with a line that says so, and ShowResult shows it
// instead of an older file. Returns ResultStored.
bool WriteResult(int32_t code, int slot, int32_t quiet, const char* details = nullptr);

// Forgets every report kept in memory (a new job table, a test's fresh start); ResetRunState
// does the same.
void ClearUnstoredResults();

// Forgets the report kept in memory for slot: its Title or Store was changed, or the slot was
// cleared, and a result of another job must never be shown for it. A report kept for a Title and
// Store that the slot no longer holds (a dropped folder or job record) is forgotten by ShowResult.
void ForgetUnstoredResult(int slot);

// Shows the latest report of slot: the one kept in memory when it could not be stored, else the
// stored file, or "まだ実行していません" when there is neither.
void ShowResult(int slot);

// Store + "\\" + Title + extension into path (260 bytes); false, with path empty, when it would
// pass 259 bytes. A cut path would name another file, so nothing is ever written to one.
bool ComposeJobPath(int slot, const char* extension, char* path, int capacity);
