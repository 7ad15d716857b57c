#pragma once
// The prepared lines of the lesson comment ("comment.txt"): one choice a line, in the
// Japanese ANSI code page. Plain text work over the file's bytes.
#include <string>
#include <vector>

// Longest choice kept, in bytes.
constexpr size_t kCommentChoiceMax = 64;

// The choices of a file's bytes: a line ends at "\n" (a "\r" before it is dropped); the
// list ends at the first empty line or at the end of the text; each line is cut to its
// first 64 bytes, never inside a double-byte character.
std::vector<std::string> ReadCommentChoices(const char* data, size_t size);

// The longest start of text that has at most limit bytes and does not end between the two
// bytes of a double-byte character (code page 932).
std::string CutDoubleByteSafe(const std::string& text, size_t limit);
