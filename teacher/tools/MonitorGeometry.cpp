#include "teacher/tools/MonitorGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

int Round(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

MonitorSize MonitorBaseWindow(const MonitorFrame& f) {
  return {kMonitorPageWidth + f.frameWidth, kMonitorPageHeight + f.buttonRowHeight + f.frameHeight};
}

int MonitorTargetHeight(int windowSize, int workHeight, int baseHeight) {
  switch (windowSize) {
    case 1: return workHeight / 2;
    case 2: return workHeight * 2 / 3;
    case 3: return workHeight * 5 / 6;
    case 4: return workHeight;
    default: return baseHeight;
  }
}

MonitorOpening ComputeMonitorOpening(int workWidth, int workHeight, const MonitorFrame& f, int windowSize) {
  MonitorOpening out;
  MonitorSize base = MonitorBaseWindow(f);
  double fit = std::min(static_cast<double>(workWidth) / base.width, static_cast<double>(workHeight) / base.height);
  out.maxWindow = {Round(base.width * fit), Round(base.height * fit)};
  int target = MonitorTargetHeight(windowSize, workHeight, base.height);
  double scale = std::min(static_cast<double>(workWidth) / base.width, static_cast<double>(target) / base.height);
  if (scale < 1.0) {
    out.shrunk = true;
    out.window = {Round(base.width * scale), Round(base.height * scale)};
    out.clientWidth = out.window.width - f.frameWidth;
    out.chartHeight = out.window.height - f.frameHeight - f.buttonRowHeight;
  } else {
    out.window = base;
    out.clientWidth = kMonitorPageWidth;
    out.chartHeight = kMonitorPageHeight;
  }
  return out;
}

int MonitorZoomPercent(int dpiPercent, int chartHeight, int clientWidth) {
  double ratio = std::min(static_cast<double>(chartHeight) / kMonitorPageHeight,
                          static_cast<double>(clientWidth) / kMonitorPageWidth);
  return Round(dpiPercent * ratio);
}

MonitorClientCut CutClientToWork(int clientWidth, int clientHeight, int workWidth, int workHeight,
                                 const MonitorFrame& f) {
  MonitorClientCut cut;
  double width = clientWidth, height = clientHeight;
  int widest = workWidth - f.frameWidth, highest = workHeight - f.frameHeight;
  if (width > widest && width > 0) {
    height = height * widest / width;
    width = widest;
    cut.resize = true;
  }
  if (height > highest && height > 0) {
    width = width * highest / height;
    height = highest;
    cut.resize = true;
  }
  cut.width = Round(width);
  cut.height = Round(height);
  return cut;
}

int PlaceOnAxis(int position, int size, int workStart, int workSize) {
  int at = std::max(position, workStart);
  if (at + size > workStart + workSize) at = workStart + (workSize - size) / 2;
  return at;
}

int KeepEndInside(int position, int size, int workStart, int workSize) {
  if (position + size > workStart + workSize) return workStart + workSize - size;
  return position;
}

MonitorSize FitAspect(int width, int height, int workWidth, int workHeight) {
  if (width <= 0 || height <= 0) return {width, height};
  double s = std::min(static_cast<double>(workWidth) / width, static_cast<double>(workHeight) / height);
  return {Round(width * s), Round(height * s)};
}

MonitorSize ClampWindowSize(int width, int height, const MonitorSize& largest) {
  return {std::min(width, largest.width), std::min(height, largest.height)};
}
