// libFuzzer target: the lesson folder's readers of outside input (background-colour and
// marks files, texts) and of names from the share (arrival keys, extensions, member
// folder patterns, background names, student ids), and the zoom arithmetic of the
// thumbnails and the enlarged view, over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "teacher/board/WorkItemFiles.h"

#define CHECK(cond) \
  do {              \
    if (!(cond)) __builtin_trap(); \
  } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t colour = 0;
  if (ParseBackgroundColourFile(data, size, &colour)) CHECK(colour <= 0xFFFFFF);

  std::vector<TextMark> marks;
  if (ParseTextMarks(data, size, &marks)) CHECK(marks.size() <= static_cast<size_t>(kMaxTextMarks));

  std::u16string text = DecodeUtf8Text(data, size, kMaxTextUnits);
  CHECK(text.size() <= kMaxTextUnits);

  const std::string name(reinterpret_cast<const char*>(data), size);
  ArrivalKey(name);
  StudentIdOf(name);
  ExtensionListed(name, {"rvd", ".png"});
  ReplaceExtension(name, ".bkc");
  CollapseDoubledBackslashes(name);
  IsSafeMemberFileName(name);
  std::string pattern;
  if (MemberCompanionPattern(name, &pattern)) CHECK(pattern.size() <= name.size() + 4);
  TextFilePattern("L\\", name, &pattern);
  if (IsUsableUserForm(name)) FormatUserForm(name, -2147483647 - 1);

  if (size >= 24) {
    int v[6];
    for (int i = 0; i < 6; ++i)
      v[i] = static_cast<int>(data[4 * i] | (data[4 * i + 1] << 8) | (data[4 * i + 2] << 16) |
                              (static_cast<uint32_t>(data[4 * i + 3]) << 24));
    ZoomArea area{v[0] % 200, v[1] % 200, v[2] % 200, v[3] % 200};
    int w = (v[4] & 0xFFF) + 1, h = ((v[4] >> 12) & 0xFFF) + 1;
    int iw = (v[5] & 0x3FFF), ih = ((v[5] >> 14) & 0x3FFF);
    DrawPart part;
    if (ZoomWorkPart(area, w, h, iw, ih, &part)) CHECK(part.sw >= 1 && part.sh >= 1 && part.sx + part.sw <= iw);
    ZoomLessonPart(area, w, h, iw, ih, 0.5, (v[4] & 1) != 0, &part);
    // The enlarged view's zoom at any fit scale, a picture as wide as an int allows.
    const double scales[] = {0.0, 1e-9, 0.5, 1.0, 3.7, 1e9};
    const int wide = (v[5] & 1) ? 2147483647 : iw;
    if (ZoomViewPart(area, w, h, wide, ih, scales[data[0] % 6], (v[4] & 2) != 0, &part))
      CHECK(part.sw >= 1 && part.sh >= 1 && part.sx >= 0 && part.sy >= 0 &&
            static_cast<long long>(part.sx) + part.sw <= wide && static_cast<long long>(part.sy) + part.sh <= ih &&
            part.dx >= 0);
    FitThumbnail(w, h);
  }
  return 0;
}
