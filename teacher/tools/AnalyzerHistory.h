#pragma once
// The quiz history: "Analyzer.ini" in the current lesson folder ([lesson] max, one section
// [l_%04d] per quiz shown from the collection board), written and read with the system's
// private-profile functions in the ANSI code page; and the text "id,date,index" of the
// history entry an open result monitor shows (appTavLumora::m_analyzerHistory).
#include "classlib/cstring.h"
#include "teacher/tools/AnalyzerHistoryText.h"

// "%sAnalyzer.ini" with the lesson folder; false when it does not fit the 256-byte name
// (such a file is neither read nor written).
bool AnalyzerHistoryPath(CString& path);
// [lesson] max; 0 when the file or the key is missing.
int GetAnalyzerHistoryCount();
// Appends entry max + 1 (date, id, group, teacher, choiceid, number) and raises max; returns
// the result of flushing the file (write failures are not reported otherwise).
int AppendAnalyzerHistory(int practiceId, int choiceCount);
// Entry n: its id (0 when missing) and date (at most 127 bytes, empty when missing); false
// when n lies outside 1 to max.
bool ReadAnalyzerHistory(int entry, int& id, CString& date);

// appTavLumora::m_analyzerHistory, written and read under the application lock.
void SetOpenAnalyzerHistory(const AnalyzerHistoryEntry& entry);
void ClearOpenAnalyzerHistory();
// False when no entry is open (the text is empty or holds no comma).
bool GetOpenAnalyzerHistory(AnalyzerHistoryEntry& entry);
