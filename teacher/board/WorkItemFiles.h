#pragma once
// The small files and names of a lesson folder read as plain bytes and text: the
// background-colour file, the text-mark file, the arrival key of a work, the member
// folder pattern and the thumbnail geometry. Free of Windows headers, so these readers
// of outside input also build natively (fuzzing); the callers do the file access.
// Paths are ANSI code page 932 text: a backslash or underscore byte may be the second
// byte of a double-byte character and is never taken for a separator.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// "No colour" of a cell (COLORREF with the high byte set).
constexpr uint32_t kCellNoColour = 0xFF000000u;
// Colours are COLORREF values: red in the low byte.
constexpr uint32_t RgbColour(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// A first byte of a code page 932 double-byte character.
bool IsCp932LeadByte(unsigned char c);
// Position of the single-byte character c (never the second byte of a double-byte
// character); npos when absent.
size_t FindFirstSingle(const std::string& text, char c, size_t from = 0);
size_t FindLastSingle(const std::string& text, char c);

// The text after the last backslash (the whole text without one).
std::string FileNameOf(const std::string& path);
// The text up to and including the last backslash (empty without one).
std::string FolderOf(const std::string& path);
// The file name's extension with its dot ("" when the name has no dot).
std::string ExtensionOf(const std::string& path);
// The path with its file name's extension replaced (or appended when it has none).
std::string ReplaceExtension(const std::string& path, const char* extension);
// Letters of both cases compare equal; double-byte characters compare as they are.
bool EqualNoCase(const std::string& a, const std::string& b);
// Runs of backslashes after the first two characters (a network path's "\\" stays)
// become one, so "C:\a\\b\" and "C:\a\b\" compare equal.
std::string CollapseDoubledBackslashes(const std::string& path);

// "#RRGGBB": "#" followed by exactly six hexadecimal digits; false for anything else.
bool ParseHashColour(const std::string& word, uint32_t* colour);
// A background-colour file (".bkc"): its first line holds the colour as "#RRGGBB"
// (a line end of "\r\n" or "\n"). False when it holds no valid colour.
bool ParseBackgroundColourFile(const uint8_t* data, size_t size, uint32_t* colour);

// The number after the last "_" of the work's file name as atoi reads it (saturated
// to the int range); a path with no "_" after its first character, or an empty one,
// gets 2147483647 and sorts last.
constexpr int kNoArrivalKey = 2147483647;
int ArrivalKey(const std::string& path);

// Whether the file's extension is one of the configured item extensions. Entries
// are compared with their dot, and an entry written without one ("rvd") counts as
// written with it (".rvd"); letters of both cases match.
bool ExtensionListed(const std::string& path, const std::vector<std::string>& extensions);

// The member folder pattern ([Config] UserForm) is formatted with one integer. It is
// usable only with exactly one integer conversion (flags, width and precision allowed,
// no length modifier) and no other "%" than "%%".
bool IsUsableUserForm(const std::string& form);
// The pattern formatted with the key; the default "U%06d\*" for an unusable one.
std::string FormatUserForm(const std::string& form, int key);
extern const char* const kDefaultUserForm;

// A member's own background picture named in Lesson.ini, relative to the lesson
// folder: not empty, no drive or stream (":"), no leading "\" or "/", no ".." part.
bool IsSafeMemberFileName(const std::string& name);

// The member search of a work's "s" companions: the work's folder, "s", the file name
// cut after its last "_", "*.*". False (nothing to search) when the name has no "_".
bool MemberCompanionPattern(const std::string& workPath, std::string* pattern);
// The text of a text-marking work: lesson folder, the file name with an "s" in front
// when it has none, cut after the name's last "_", "*.txt". False when the name has no "_".
bool TextFilePattern(const std::string& lessonFolder, const std::string& sourcePath,
                     std::string* pattern);

// One mark of a text-marking work: characters [start, start + length) on colour.
struct TextMark {
  int start = 0;
  int length = 0;
  uint32_t colour = 0;
};
constexpr int kMaxTextMarks = 10239;
constexpr uint32_t kOrange = RgbColour(255, 165, 0);
// The marks file (an ini file: [Data] max and the keys "1" to max, each "start\tlength\t
// colour\t..."). max is capped at kMaxTextMarks; an entry with fewer than three fields
// is dropped; a colour word other than "#RRGGBB" or "orange" keeps the previous mark's
// colour (orange for the first). A UTF-8 byte-order mark is skipped. False for a file
// without a [Data] section (not a marks file).
bool ParseTextMarks(const uint8_t* data, size_t size, std::vector<TextMark>* marks);

// A text file as UTF-8 (byte-order mark skipped, "\r\n" read as "\n", broken sequences
// as U+FFFD), at most maxUnits UTF-16 units.
constexpr size_t kMaxTextUnits = 10239;
std::u16string DecodeUtf8Text(const uint8_t* data, size_t size, size_t maxUnits);

// The thumbnail of a cell of width x height: the 933 x 546 base canvas fitted in.
constexpr int kBaseCanvasWidth = 933;
constexpr int kBaseCanvasHeight = 546;
struct PixelSize {
  int width = 0;
  int height = 0;
};
PixelSize FitThumbnail(int width, int height);

// The zoom area in per cent of a work's picture.
struct ZoomArea {
  int left = 0, top = 0, width = 0, height = 0;
};
// Only 0 <= left, top < 100 and 1 <= width, height <= 100 zoom.
bool ZoomAreaUsable(const ZoomArea& area);
// A part of a picture drawn into a part of the canvas (source and destination).
struct DrawPart {
  int sx = 0, sy = 0, sw = 0, sh = 0;
  int dx = 0, dy = 0, dw = 0, dh = 0;
};
// The work picture (iw x ih) zoomed into the canvas W x H. False (draw unzoomed) when
// the area or a size cannot give a part of at least one pixel.
bool ZoomWorkPart(const ZoomArea& area, int canvasW, int canvasH, int iw, int ih, DrawPart* part);
// The lesson picture (bw x bh, fitted with scale s2) zoomed alike; centred for display
// mode 2.
bool ZoomLessonPart(const ZoomArea& area, int canvasW, int canvasH, int bw, int bh, double s2,
                    bool centred, DrawPart* part);

// The enlarged view's zoom of one picture (iw x ih, fitted into the canvas g x h with scale
// s): the canvas seen in picture pixels, the area's part of it widened or heightened so
// it fills the canvas in one direction exactly, clipped to the picture; the destination
// starts at the canvas origin (moved right for a picture centred in display mode 2).
// False when a size or a divisor would fall below one: nothing of it is drawn.
bool ZoomViewPart(const ZoomArea& area, int g, int h, int iw, int ih, double s, bool centred, DrawPart* part);

// The student id of a work: its file name up to the last "_" (the whole name without
// one), a leading "s" read as "0", as a decimal number (atoi, saturated to the int range).
int StudentIdOf(const std::string& workPath);

// The newest of two works: the later last-write time, then the higher arrival key,
// then the greater name.
bool IsNewerItem(uint64_t time, const std::string& path, uint64_t otherTime,
                 const std::string& otherPath);
