#include "teacher/app/log.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

std::string g_logFile;
std::map<std::string, std::string> g_logSettings;
std::mutex g_logLock;

namespace {

std::string (*g_loginIdSource)() = nullptr;
std::mutex g_secretLock;  // secrets change on login, from the UI thread only
std::vector<std::string> g_secrets;

int LevelOfName(const std::string& name) {
  if (name == "INFO") return LOG_LEVEL_INFO;
  if (name == "DEBUG") return LOG_LEVEL_DEBUG;
  if (name == "WARN") return LOG_LEVEL_WARN;
  if (name == "ERROR") return LOG_LEVEL_ERROR;
  return LOG_LEVEL_OTHER;
}

// Characters that cannot continue a secret where it stands whole: blanks, quotes, the
// separators of key-value texts and query strings, brackets and line breaks.
bool EndsSecret(char c) { return c != '\0' && strchr(" \t\r\n\"'=:,&()[]{}<>", c) != nullptr; }

std::string Masked(std::string text) {
  std::lock_guard<std::mutex> hold(g_secretLock);
  for (const std::string& secret : g_secrets) text = MaskSecret(text, secret);
  return text;
}

}  // namespace

void InitLog(std::string levelName, std::string workFolder) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  g_logFile = FormatStdString("%slog\\tavlumora_%4d-%02d-%02d.log", workFolder.c_str(), now.wYear,
                              now.wMonth, now.wDay);
  g_logSettings["LOG_LEVEL"] = levelName.empty() ? "LOG" : levelName;
}

bool IsLogLevelEnabled(int level) {
  auto it = g_logSettings.find("LOG_LEVEL");
  if (it == g_logSettings.end()) return false;
  return level >= LevelOfName(it->second);
}

void LogInfo(std::string message, std::string file, std::string function) {
  if (IsLogLevelEnabled(LOG_LEVEL_INFO)) WriteLogLine(LOG_LEVEL_INFO, file, function, message);
}

void LogWarn(std::string message, std::string file, std::string function) {
  if (IsLogLevelEnabled(LOG_LEVEL_WARN)) WriteLogLine(LOG_LEVEL_WARN, file, function, message);
}

void LogTrace(std::string tag, std::string target, std::string result) {
  WriteLogLine(LOG_LEVEL_OTHER, tag, target, result);
}

void WriteLogLine(int level, const std::string& first, const std::string& second,
                  const std::string& third) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char stamp[256];
  snprintf(stamp, sizeof stamp, "%4d/%02d/%02d_%02d:%02d:%02d", now.wYear, now.wMonth, now.wDay,
           now.wHour, now.wMinute, now.wSecond);

  // Secrets are masked in the caller's fields only: the time stamp, the level and the
  // login id stay readable however short a secret is, even one equal to the login id.
  const std::string a = Masked(first), b = Masked(second), c = Masked(third);
  std::string line;
  if (level == LOG_LEVEL_OTHER) {
    // Trace: tag, target, result. The login id is copied here, before the log's lock
    // is taken, so the log's lock stays innermost.
    std::string loginId = g_loginIdSource ? g_loginIdSource() : std::string();
    line = FormatStdString("%s [%s] (%s) %s -> %s\n", stamp, a.c_str(), loginId.c_str(), b.c_str(), c.c_str());
  } else {
    const char* levelText = level == LOG_LEVEL_INFO ? "INFO " : level == LOG_LEVEL_WARN ? "WARN " : "";
    line = FormatStdString("%s [%s] %s#%s - %s\n", stamp, levelText, a.c_str(), b.c_str(), c.c_str());
  }

  std::lock_guard<std::mutex> hold(g_logLock);
  FILE* file = fopen(g_logFile.c_str(), "at");
  if (!file) return;  // a log that cannot be opened loses this line only
  fputs(line.c_str(), file);
  fclose(file);
}

std::string FormatStdString(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  int needed = vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (needed >= 0 && needed < static_cast<int>(sizeof buffer)) return std::string(buffer, needed);

  if (needed >= 0) {
    std::vector<char> large(static_cast<size_t>(needed) + 1);
    va_start(args, format);
    int written = vsnprintf(large.data(), large.size(), format, args);
    va_end(args);
    if (written == needed) return std::string(large.data(), written);
  }
  throw std::runtime_error(std::string("FormatStdString: ") + format);
}

void SetLogLoginIdSource(std::string (*source)()) { g_loginIdSource = source; }

void AddLogSecret(const std::string& secret) {
  if (secret.empty()) return;
  std::lock_guard<std::mutex> hold(g_secretLock);
  g_secrets.push_back(secret);
}

void ClearLogSecrets() {
  std::lock_guard<std::mutex> hold(g_secretLock);
  g_secrets.clear();
}

std::string MaskSecret(const std::string& text, const std::string& secret) {
  if (secret.empty()) return text;
  std::string out = text;
  for (size_t at = text.find(secret); at != std::string::npos;) {
    const size_t end = at + secret.size();
    // Only where it stands whole: a short password must not star out parts of words.
    if ((at == 0 || EndsSecret(text[at - 1])) && (end == text.size() || EndsSecret(text[end]))) {
      out.replace(at, secret.size(), secret.size(), '*');
      at = text.find(secret, end);
    } else {
      at = text.find(secret, at + 1);
    }
  }
  return out;
}
