/*
 * Parses a file through its mapped view, and empties the set when mapping fails.
 */
#include "stroke/FileMap.h"
#include "stroke/StrokeSet.h"

namespace libstroke {

bool StrokeSet::Open(const wchar_t* path) {
  FileMap map;
  if (!map.Open(path)) {
    Clear();
    return false;
  }
  return Parse(map.m_view, map.m_size);
}

}  // namespace libstroke
