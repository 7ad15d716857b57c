#pragma once
// The teacher program's daily log: information and warning lines with their source,
// and trace lines of network traffic. Both the user-interface thread and the board
// server thread write; each line is opened, written and closed under one lock.
#include <map>
#include <mutex>
#include <string>

enum LogLevel {
  LOG_LEVEL_INFO = 40,
  LOG_LEVEL_DEBUG = 50,
  LOG_LEVEL_WARN = 60,
  LOG_LEVEL_ERROR = 70,
  LOG_LEVEL_OTHER = 80,  // any other name, and the level of trace lines
};

extern std::string g_logFile;
extern std::map<std::string, std::string> g_logSettings;
extern std::mutex g_logLock;  // always the innermost lock

void InitLog(std::string levelName, std::string workFolder);
void LogInfo(std::string message, std::string file, std::string function);
void LogWarn(std::string message, std::string file, std::string function);
void LogTrace(std::string tag, std::string target, std::string result);
bool IsLogLevelEnabled(int level);
void WriteLogLine(int level, const std::string& first, const std::string& second,
                  const std::string& third);
std::string FormatStdString(const char* format, ...)
    __attribute__((format(gnu_printf, 1, 2)));

// Trace lines carry the login id; the application registers where to read it (it
// copies the id under its own lock, which is taken before the log's lock).
void SetLogLoginIdSource(std::string (*source)());

// Secrets that must never reach the log: every occurrence of a registered text that
// stands whole in a caller's field of a line (bounded by the field's ends or by a blank,
// quote, "=", ":", ",", "&", bracket or line break) is written as asterisks of the same
// length. Time stamp, level and login id are never masked.
void AddLogSecret(const std::string& secret);
void ClearLogSecrets();
std::string MaskSecret(const std::string& text, const std::string& secret);
