#pragma once
// The network shares of the lesson data and the blackboard PC's folder: the share name
// of a path and the Windows networking calls behind a small interface, so tests put
// answers of their own in (no share answers here).
#include <windows.h>
#include <winnetwk.h>

#include <string>

// "\\server\share" of a path that goes on below the share; empty when nothing follows
// the share name.
std::string ShareNameOf(const std::string& path);

class ShareApi {
 public:
  virtual ~ShareApi() = default;
  virtual DWORD GetResourceInformation(NETRESOURCEA* resource, void* buffer, DWORD* size) = 0;
  virtual DWORD AddConnection(NETRESOURCEA* resource, DWORD flags) = 0;
  virtual DWORD CancelConnection(const char* name, BOOL force) = 0;
};

// The API in use (Windows networking unless a test set another); returns the previous.
ShareApi* SetShareApi(ShareApi* api);
ShareApi& CurrentShareApi();
