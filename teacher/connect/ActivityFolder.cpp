/*
 * Ties a lesson folder to the running activity by number: one function scans a path for its last
 * numbered part, the other compares that number with the activity state. The state is copied under
 * m_stateLock first, so the parsing and comparing work on one consistent snapshot without holding
 * the lock.
 */
#include "teacher/connect/ActivityFolder.h"

#include <climits>

#include "teacher/app/appTavLumora.h"

namespace {

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

int LastPathNumber(const std::string& path) {
  int result = -1;
  int partIndex = 0;
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '\\') ++i;
    if (i >= path.size()) break;
    size_t start = i;
    // A backslash byte inside a double-byte character does not end the part.
    while (i < path.size() && path[i] != '\\') i += IsLeadByte(static_cast<unsigned char>(path[i])) ? 2 : 1;
    if (partIndex++ == 0) continue;
    long long value = 0;
    // A lead byte at the very end carries i past the path, hence the second bound on k.
    for (size_t k = start; k < i && k < path.size() && path[k] >= '0' && path[k] <= '9'; ++k) {
      value = value * 10 + (path[k] - '0');
      // Clamped at each digit, so value * 10 stays inside long long.
      if (value > INT_MAX) value = INT_MAX;
    }
    if (value != 0) result = static_cast<int>(value);
  }
  return result;
}

bool IsActivityFolder() {
  CString session, folder;
  int textMode, activity, activityNumber;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    session = theApp.m_sessionId;
    folder = theApp.m_lessonFolder;
    textMode = theApp.m_textMode;
    activity = theApp.m_activity;
    activityNumber = theApp.m_activityNumber;
  }
  if (session.IsEmpty()) return false;
  int number = LastPathNumber(folder.GetString());
  if (number == -1) return true;
  if (textMode == 1) return (activity == ActTextMarking || activity == ActTextSharing) && number == activityNumber;
  return activity == ActPaintboard && number == activityNumber;
}
