/*
 * Turns a page's query values into a checked paintboard task and builds the small stroke data that
 * stands in for an empty drawing. Size text is split at its x and each side is checked before
 * either is stored, so bad text leaves the defaults in place.
 */
#include "student/app/PaintboardTask.h"

#include <cwchar>

#include "stroke/StrokeSet.h"

namespace {

// Decimal digits only; false when empty, not digits, 0 or above the limit.
bool ReadSide(const std::wstring& text, uint32_t* out) {
  // Five digits at most keep the sum below 100000, so it cannot overflow. Leading zeros count:
  // "00957" passes, "000957" does not.
  if (text.empty() || text.size() > 5) return false;
  uint32_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + static_cast<uint32_t>(c - L'0');
  }
  if (value == 0 || value > PaintboardTask::kMaxSide) return false;
  *out = value;
  return true;
}

}  // namespace

bool ParsePaintboardSize(const std::wstring& text, uint32_t* width, uint32_t* height) {
  const size_t x = text.find_first_of(L"xX");
  if (x == std::wstring::npos) return false;
  uint32_t w = 0, h = 0;
  // A second x lands in the height and fails the digit test: "957x522x1" leaves "522x1".
  if (!ReadSide(text.substr(0, x), &w) || !ReadSide(text.substr(x + 1), &h)) return false;
  *width = w;
  *height = h;
  return true;
}

bool ReadPaintboardTask(const std::map<std::wstring, std::wstring>& values, PaintboardTask* task) {
  *task = PaintboardTask();
  for (const auto& kv : values) {
    const std::wstring& key = kv.first;
    const std::wstring& value = kv.second;
    if (key == L"encid") {
      task->encId = value;
    } else if (key == L"size") {
      // The result may be ignored because a refused size writes neither side.
      ParsePaintboardSize(value, &task->width, &task->height);
    } else if (key == L"stroke") {
      task->strokeMode = value == L"1";
    } else if (key == L"type") {
      task->type = value == L"1" ? 1 : value == L"2" ? 2 : 0;
    } else if (key == L"dbi") {
      task->download = value != L"0";
    } else if (key == L"ex") {
      // Text without a number gives 0; the clamp matters where long is wider than int.
      const long n = std::wcstol(value.c_str(), nullptr, 10);
      task->extension = n > 0x7FFFFFFFL ? 0x7FFFFFFF : n < -0x7FFFFFFFL ? -0x7FFFFFFF : static_cast<int>(n);
    }
  }
  return !task->encId.empty();
}

std::vector<uint8_t> PlaceholderStrokeData() {
  libstroke::StrokeSet set;
  libstroke::Stroke* dot = set.AddStroke(0xFF808000, 12.0f, libstroke::kStrokeEraser);  // 0x008080, opaque
  dot->startTime = 0;
  dot->endTime = 110;
  dot->AddPoint(libstroke::kPointDown, 117.2f, 70.2f);
  dot->AddPoint(libstroke::kPointUp, 117.2f, 70.2f);
  std::vector<uint8_t> bytes;
  set.Serialize(bytes);
  return bytes;
}
