#pragma once
// The string built-ins' helpers that the rest of the runner uses: UTF-8 walking,
// counting, comparing and encoding, and the placeholder formatter of `string`,
// `string_ext` and the debug-message built-ins.
//
// Text is NUL-terminated UTF-8 and nothing validates it: a walk steps by the lead
// byte alone. A sequence cut short by the terminator ends at the terminator, so no
// walk ever reads past it.
#include <cstdint>

struct StringBuilder;

// Bytes of the character that starts with this lead byte (1 to 4).
inline int UTF8_LeadLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xF8) == 0xF0) return 4;
  return (lead & 0x20) ? 3 : 2;
}
// The start of the next character; the terminator stays where it is.
const char* UTF8_Next(const char* p);
// Decodes the character at the cursor and advances the cursor past it.
uint32_t UTF8_GetChar(const char** cursor);
uint32_t UTF8_PeekChar(const char* p);
// Writes the 1 to 4 byte encoding (room for 4 bytes) and advances the cursor.
void UTF8_PutChar(char** cursor, uint32_t code);
// Characters: bytes minus continuation bytes (0x80-0xBF).
int UTF8_Length(const char* text);
// Case-insensitive order by code points folded to lower case; the difference of
// the first unequal pair (unfolded), at the end of a.
int UTF8_Compare(const char* a, const char* b);
// Case-sensitive: the difference of the first unequal pair of code points among at
// most n pairs (at least one).
int UTF8_CompareN(const char* a, const char* b, int n);
// The last character equal to c1 or c2 (ASCII), null when none.
const char* UTF8_FindLast(const char* text, char c1, char c2);
bool UTF8_IsWhitespace(const char* p);

// Replaces each "{i}" of the format whose index has a text by that text; inserted
// texts are not scanned again. No texts: the format unchanged. The result is
// appended to out.
void String_FormatPlaceholders(StringBuilder* out, const char* format, const char* const* texts, int count);

// string_byte_at for compiled code: the byte at the 1-based position clamped into the text.
double KTS_string_byte_at(const char* text, int32_t position);
