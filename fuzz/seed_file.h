#pragma once
// The seed makers' one way to write a seed: the whole file, or a failure the maker reports.
#include <cstdio>
#include <string>

inline bool SaveSeed(const std::string& folder, const char* name, const void* bytes, size_t size) {
  const std::string path = folder + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}
