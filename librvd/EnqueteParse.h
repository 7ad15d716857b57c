#pragma once
// Plain readers of the questionnaire chunks (ANKE forms, RSLT charts), the answer string
// and the result data. Byte ranges in, values out; no Windows headers, so they also build
// natively for fuzzing. Texts stay in the note's code page (CP932); the drawing classes
// convert them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace enquete {

// Where the usable part of a questionnaire payload ends: just after its last NUL byte
// (data + 0 when there is none). Bytes after the last NUL are not part of the chunk.
const uint8_t* UsableEnd(const uint8_t* data, size_t size);

// ANKE payload.
struct FormChunk {
  int requestedWidth = 0;   // 0 = none
  int requestedHeight = 0;  // 0 = none
  int multiple = 0;         // 1 check boxes, 0 option buttons
  int questionId = 0;       // the id character, such as 'a'
  std::string question;
  std::vector<std::string> choices;
};
// False unless exactly as many choice texts as the count byte says were found.
bool ParseFormChunk(const uint8_t* data, size_t size, FormChunk& out);

// Which of `count` choices the answer string checks for one question: after the first
// occurrence of the id character, each digit k (1..9, k <= count) checks choice k; reading
// stops at the first byte that is no digit. An empty answer checks nothing.
std::vector<bool> CheckedChoices(const std::string& answer, int questionId, size_t count);

// Laid-out size of a form: the requested size when both sides are given (the form may
// grow or shrink), else shrunk (never grown) to fit 480 x 320.
void FitFormSize(int naturalWidth, int naturalHeight, int requestedWidth, int requestedHeight,
                 int& width, int& height);

// RSLT payload.
struct ResultChunk {
  int kind = 0;        // 0 bar chart, 1 pie chart
  int questionId = 0;  // 'a', 'b', ...
  std::string title;
  std::vector<std::string> choices;
};
bool ParseResultChunk(const uint8_t* data, size_t size, ResultChunk& out);

// The counts of one question in result data such as "3.5.2/1.0.4" (sections by question
// id from 'a', counts by choice). `counts` keeps its size; entries the data do not cover
// stay 0. A number that is malformed, not followed by '.', '/' or the end, or does not fit
// 32 bits ends the reading. The data end at their first NUL.
void ReadResultCounts(const std::string& data, int questionId, std::vector<uint32_t>& counts);

// Shares of the total (summed in 64 bits), all 0 when the total is 0.
std::vector<float> ResultRatios(const std::vector<uint32_t>& counts);

// Drawing order of a pie chart: larger counts first, chunk order among equal counts.
std::vector<size_t> PieOrder(const std::vector<uint32_t>& counts);

}  // namespace enquete
