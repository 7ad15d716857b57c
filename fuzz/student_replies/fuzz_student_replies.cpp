// Feeds arbitrary reply bytes to every reader of the student program's server replies
// and page addresses: the string finder, the JSON members and marks, the homework
// order, the query splitter and the navigation decisions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "student/app/MainBrowserRules.h"
#include "student/app/ServerReplies.h"

namespace {

std::wstring AsWide(const uint8_t* data, size_t size) {
  std::wstring text;
  replies::DecodeUtf8(std::string(reinterpret_cast<const char*>(data), size), &text);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each reader gets exactly the bytes given (a copy without spare room behind it).
  std::vector<uint8_t> bytes(data, data + size);
  const uint8_t* p = bytes.empty() ? nullptr : bytes.data();
  std::string out;
  for (const char* key : {"\"confirmUri\"", "\"deliveryText\"", "\"type\"", "\"k\""}) {
    if (replies::FindJsonString(p, size, key, &out)) {
      std::wstring text;
      replies::DecodeUtf8(out, &text);
      if (replies::EncodeUtf8(text).empty()) abort();  // a found value is never empty
    }
  }
  replies::JsonObjectReader reader(p, size);
  reader.Text("distributionImgPath", &out);
  std::vector<std::string> marks;
  replies::ParseMarksArray(p, size, &marks);
  replies::HomeworkOrder order;
  replies::HomeworkResult result = replies::ReadHomeworkReply(p, size, L"C:\\data\\", L"http://s/", &order);
  if (result == replies::HomeworkResult::Ok) {
    // An accepted client path never leaves the data folder.
    if (order.clientPath.compare(0, 8, L"C:\\data\\") != 0) abort();
    // No component is "..", and nothing but the folder holds a drive colon.
    std::wstring rest = order.clientPath.substr(8);
    size_t start = 0;
    while (start <= rest.size()) {
      size_t end = rest.find(L'\\', start);
      if (end == std::wstring::npos) end = rest.size();
      if (rest.compare(start, end - start, L"..") == 0) abort();
      start = end + 1;
    }
    if (rest.find(L':') != std::wstring::npos) abort();
  }

  std::wstring wide = AsWide(data, size);
  std::map<std::wstring, std::wstring> query;
  replies::ParseQueryString(wide, &query);
  std::wstring name = replies::LastPathComponent(wide);
  if (replies::IsPlainFileName(name) && name.find_first_of(L"\\/:") != std::wstring::npos) abort();
  browser_rules::DecideBeforeNavigate(wide, wide);
  browser_rules::DecideAfterNavigate(wide, wide, L"");
  browser_rules::ProcRelationTarget(wide);
  browser_rules::IsDownloadFileName(wide);
  return 0;
}
