// Homework download speed: 20 MB from the in-process stand-in school server by HttpGetToFile
// (streamed into a temporary file, flushed and moved into place) against a bare WinINet
// read of the same reply into memory and one raw write of it with the same flush. The
// streaming must cost little over the bare work: within 1.3x.
#include <benchmark/benchmark.h>

#include <windows.h>
#include <wininet.h>

#include <string>
#include <vector>

#include "standin/schoolserver/SchoolServer.h"
#include "student/app/SchoolClient.h"

namespace {

standin::SchoolServer& Server() {
  static standin::SchoolServer server;
  static bool started = server.Start(0);
  (void)started;
  return server;
}

std::wstring Url() {
  return L"http://127.0.0.1:" + std::to_wstring(Server().Port()) + L"/slatehouse/files/large.bin";
}

std::wstring Target(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

void BM_HttpGetToFile(benchmark::State& state) {
  const std::wstring url = Url(), path = Target(L"bench_homework_stream.bin");
  for (auto _ : state) {
    CString error;
    if (!HttpGetToFile(url.c_str(), path.c_str(), &error)) state.SkipWithError("download failed");
  }
  DeleteFileW(path.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 20 * 1024 * 1024);
}
BENCHMARK(BM_HttpGetToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareReadAndOneWrite(benchmark::State& state) {
  const std::wstring url = Url(), path = Target(L"bench_homework_bare.bin");
  for (auto _ : state) {
    HINTERNET session = InternetOpenW(L"bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET request = InternetOpenUrlW(session, url.c_str(), nullptr, 0,
                                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
    std::vector<char> body;
    char block[64 * 1024];
    DWORD got = 0;
    while (request && InternetReadFile(request, block, sizeof block, &got) && got > 0)
      body.insert(body.end(), block, block + got);
    if (request) InternetCloseHandle(request);
    InternetCloseHandle(session);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, body.data(), static_cast<DWORD>(body.size()), &written, nullptr);
    FlushFileBuffers(file);
    CloseHandle(file);
    if (body.empty()) state.SkipWithError("download failed");
  }
  DeleteFileW(path.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 20 * 1024 * 1024);
}
BENCHMARK(BM_BareReadAndOneWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
