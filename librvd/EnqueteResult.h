#pragma once
// The tally of one questionnaire question (RSLT chunk): bar chart or pie chart with legend,
// title and date, drawn with GDI+ in a 618 x 395 design space.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "librvd/GdiplusShared.h"

struct ResultEntry {
  std::wstring text;
  uint32_t count = 0;
  float ratio = 0;
  bool labelInside = false;
  // Layout: the choice text's measured width, the pie label and where it goes.
  float textWidth = 0;
  std::wstring pieLabel;
  float labelWidth = 0, labelHeight = 0;
  float labelX = 0, labelY = 0;
};

class EnqueteResult {
 public:
  EnqueteResult();
  virtual ~EnqueteResult();
  EnqueteResult(const EnqueteResult&) = delete;
  EnqueteResult& operator=(const EnqueteResult&) = delete;

  bool Parse(const uint8_t* payload, size_t size);
  // Reads the counts, ratios, sorts a pie chart; the date (now) and the layout when asked.
  bool SetResultData(const std::string& data, bool setDate, bool layout);
  // The date from a time (seconds since 1970, local time shown).
  void SetResultTime(int64_t time, bool layout);
  void Layout();
  void Draw(HDC dc, const RECT& rect, int flag);

  static constexpr float kWidth = 618, kHeight = 395;
  // The slice colours of the first seven entries in drawing order; grey for the rest.
  static gdip::ARGB SliceColour(size_t index);

  bool m_valid = false;
  int m_kind = 0;  // 0 bar, 1 pie
  int m_questionId = 0;
  std::wstring m_title;
  std::vector<ResultEntry> m_entries;
  std::vector<ResultEntry*> m_order;
  std::wstring m_date;
  // Layout, design units.
  gdip::RectF m_titleBox, m_dateBox, m_pieBox;
  float m_chartLeft = 0, m_chartTop = 0;
  float m_L = 0, m_R = 0, m_C = 0, m_P = 0, m_X0 = 0;

 private:
  gdip::FontPtr m_titleFont;
  gdip::FontPtr m_labelFont;
  gdip::FontPtr m_dateFont;
  gdip::FormatPtr m_format;
};

// "%d年%d月%d日 %d:%02d" of a local time; empty when the time cannot be had.
std::wstring FormatResultDate(int64_t time);
