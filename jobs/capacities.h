#pragma once
// The fixed sizes of the job table, with the NUL where they are texts. They keep the upper-case
// form of the design's SLOT_COUNT; every other constant of the program is named kName.

constexpr int SLOT_COUNT = 9;
constexpr int TEXT_CAPACITY = 260;      // paths, titles, comments, with the NUL
constexpr int WILDNAME_CAPACITY = 128;  // the pattern list, with the NUL
constexpr int TIME_CAPACITY = 3;        // an hour or a minute: two characters and the NUL
constexpr int DAY_COUNT = 7;            // Sunday first
