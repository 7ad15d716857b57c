#pragma once
// Reading ini files that the school server writes in UTF-8 (with a byte-order mark),
// which the system's profile functions cannot read, and converting texts between
// UTF-8 and the ANSI code page.
#include <string>

// Copies the value of key in [section] of the file at path into out (outSize bytes,
// always terminated), or defaultValue when there is none. Returns the length of what
// out holds, or -1 when the file cannot be opened (out then holds the default).
int ReadIniValue(const char* section, const char* key, const char* defaultValue, char* out,
                 int outSize, const char* path);

// Without a destination: sets length to the bytes the conversion needs, the NUL
// included. With one: length comes in as the destination's capacity (the size the
// measuring call reported) and goes out as the number of bytes written, no NUL.
// A text longer than the capacity is cut at a character boundary. Always true.
bool Utf8ToAnsi(const char* source, char* destination, int& length);
bool AnsiToUtf8(const char* source, char* destination, int& length);

std::string Utf8ToAnsi(const std::string& text);
std::string AnsiToUtf8(const std::string& text);
