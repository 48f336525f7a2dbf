#pragma once
// Byte-wise text helpers on which every parser of the program cuts its Shift_JIS texts.
// Positions count from 1, 0 means "not found", and a copied piece ends at a carriage return.

#include <cstdint>

// Position of the first occurrence of pattern in text, 1-based; 0 when there is none or the
// text is empty. An empty pattern is found at position 1 of any non-empty text.
int32_t FindText(const char* text, const char* pattern);

// Copies at most count bytes of text from position on into destination (count + 1 bytes),
// stopping before a carriage return or at the text's end. A position beyond the terminating NUL
// (or below 1) gives an empty piece; the text is never read past its NUL.
void CopyField(const char* text, int32_t position, int32_t count, char* destination);

// Copies exactly the first count bytes of text and terminates them. The caller guarantees that
// the text has count bytes and that destination holds count + 1.
void CopyPrefix(const char* text, int32_t count, char* destination);

// Bounded copy into a buffer of capacity bytes: cuts what does not fit, always terminates.
void CopyText(char* destination, int capacity, const char* source);

// Appends source to the text in a buffer of capacity bytes, cut to fit, always terminated.
void AppendText(char* destination, int capacity, const char* source);

template <int N>
void CopyText(char (&destination)[N], const char* source) {
  CopyText(destination, N, source);
}

template <int N>
void AppendText(char (&destination)[N], const char* source) {
  AppendText(destination, N, source);
}

// The decimal conversion of atoi: leading white space, an optional sign, the digits that follow;
// 0 without digits. Values beyond the 32-bit range stop at its ends instead of overflowing.
int32_t ParseDecimal(const char* text);

// The text typed into the hour or minute field as the field keeps it: up to two digits, ASCII or
// full-width (０ to ９, what a Japanese input method gives), stored as ASCII digits ("１２" gives
// "12"). False, with field unchanged, for any other text ("1時", "7x", three digits): it is no
// number the field can hold.
bool TimeFieldText(const char* typed, char* field, int capacity);
