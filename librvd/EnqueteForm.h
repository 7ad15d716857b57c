#pragma once
// One questionnaire question of an ANKE chunk, laid out and drawn: the question in bold,
// one check box or option button per choice (GDI), the texts with GDI+.
#include <windows.h>

#include <string>
#include <vector>

#include "librvd/GdiplusShared.h"

struct EnqueteChoice {
  std::wstring text;
  bool checked = false;
};

class EnqueteForm {
 public:
  EnqueteForm();
  virtual ~EnqueteForm();
  EnqueteForm(const EnqueteForm&) = delete;
  EnqueteForm& operator=(const EnqueteForm&) = delete;

  // Reads the payload, measures and fits the form, applies the answer string.
  bool Parse(const uint8_t* payload, size_t size);
  void Measure();
  void LoadChecked();
  // The first box (device-context units) and the distance from one box to the next.
  void GetCheckBoxRect(RECT& box, double& step, int x, int y) const;
  // Draws the laid-out form with its top-left corner at (x, y); the flag changes nothing.
  void Draw(HDC dc, int x, int y, int flag);

  std::string m_answer;  // marks checked choices; empty unless the conversion sets it
  bool m_valid = false;
  int m_multiple = 0;    // 1 check boxes, 0 option buttons
  int m_questionId = 0;
  std::wstring m_question;
  std::vector<EnqueteChoice> m_choices;
  std::wstring m_caption;
  int m_width = 0, m_height = 0;              // laid out
  int m_naturalWidth = 0, m_naturalHeight = 0;
  float m_scale = 1.0f;
  // Layout, form units.
  float m_qx = 0, m_qy = 0, m_cx = 0, m_cy = 0, m_d = 0, m_widestChoice = 0;
  float m_captionWidth = 0, m_captionHeight = 0;

 private:
  gdip::FontPtr m_questionFont;
  gdip::FontPtr m_choiceFont;
  gdip::FormatPtr m_format;
  int m_requestedWidth = 0, m_requestedHeight = 0;
};

// CP932 bytes to UTF-16.
std::wstring AnsiToWide(const std::string& text);
