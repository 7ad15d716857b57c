// Native fuzzer of the board link's readers: request framing fed in pieces, code and
// payload, the stop test, the password mask, the three records, the countdown state and the tool bar's countdown block; a
// taken record must read back the same after it is written again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "teacher/connect/BoardProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  BoardRequestReader reader;
  size_t step = size ? 1 + data[0] % 7 : 1;
  for (size_t at = 0; at < size; at += step) {
    reader.Feed(bytes.data() + at, std::min(step, size - at));
    if (reader.state() == BoardRequestReader::Complete) {
      if (reader.Text().size() > kBoardRequestMax) abort();
      BoardRequest request = ParseBoardRequest(reader.Text());
      if (request.code < 0 || request.code > 999) abort();
      IsBoardStopRequest(reader.Raw());
      if (MaskBoardRequest(reader.Text()).size() != reader.Text().size()) abort();
      reader.Next();
    }
    if (reader.state() == BoardRequestReader::TooLong) break;
  }
  reader.Finish();
  BoardReplyText(bytes.data(), size);
  BoardReplyComplete(bytes.data(), size);

  ScreenStateRecord state;
  if (ParseScreenState(bytes, state) == RecordResult::Taken) {
    if (!state.lessonName.empty() && !IsRelativeLessonName(state.lessonName)) abort();
    bool repaired = false;
    std::vector<int> kinds = ChainKinds(state.chain, &repaired);
    if (kinds.empty() || kinds.front() != 0) abort();
    // Written again and read back, the record gives the same values.
    ScreenStateRecord again;
    state.boardState = state.boardState.find(',') == std::string::npos ? state.boardState : "";
    if (state.chain.find(',') != std::string::npos) state.chain.clear();
    std::string text = FormatScreenState(state);
    if (text.size() + 3 <= 2047 && ParseScreenState(text, again) == RecordResult::Taken) {
      if (again.activity != state.activity || again.lessonName != state.lessonName ||
          again.paintboardId != state.paintboardId || again.playbackPos != state.playbackPos)
        abort();
    }
  }
  ActivityRecordValues activity;
  for (int notify : {0, 1})
    if (ParseActivityRecord(bytes, notify, activity) && !activity.lessonName.empty() &&
        !IsRelativeLessonName(activity.lessonName))
      abort();
  TimerStateValues timer;
  if (ParseTimerState(bytes, timer)) {
    // A taken countdown state reads back the same after it is written again.
    TimerStateValues again;
    if (!ParseTimerState(FormatTimerState(timer.remaining, timer.firstBell, timer.secondBell, timer.endBell,
                                          timer.background, timer.firstColor, timer.secondColor),
                         again))
      abort();
    if (again.remaining != timer.remaining || again.firstBell != timer.firstBell ||
        again.secondBell != timer.secondBell || again.endBell != timer.endBell ||
        again.background != timer.background || again.firstColor != timer.firstColor ||
        again.secondColor != timer.secondColor)
      abort();
  }
  // The tool bar's countdown block: never read past 1023 bytes or its first NUL.
  if (ParseBoardTimerBlock(bytes.data(), size, timer)) {
    const size_t read = std::min<size_t>(size, 1023);
    const std::string text(bytes.data(), read);
    // Split at every comma byte: the block holds digits and hex only, so no lead byte of a
    // double-byte character can hide one.
    const std::string fields = text.substr(0, text.find('\0'));
    if (std::count(fields.begin(), fields.end(), ',') < 6) abort();
  }
  ConnectPayloadValues connect;
  ParseConnectPayload(bytes, connect);
  CountSubstring(bytes, ",");
  IsSlideExtension(bytes);
  // Only the exact reply "ok" opens the slide-show remote; nothing is empty text.
  SlideShowReply show = ReadSlideShowReply(bytes.data(), size);
  if ((show == SlideShowReply::Started) != (BoardReplyText(bytes.data(), size) == "ok")) abort();
  if ((show == SlideShowReply::Silent) != BoardReplyText(bytes.data(), size).empty()) abort();
  return 0;
}
