#pragma once
// An owned heap block; pictures keep their packed DIBs in one.
#include <cstddef>
#include <cstdint>

struct HDC__;  // the device-context handle type, without the Windows headers

class MemBuffer {
 public:
  MemBuffer() = default;
  virtual ~MemBuffer();
  MemBuffer(const MemBuffer&) = delete;
  MemBuffer& operator=(const MemBuffer&) = delete;

  // Keeps the block when it is large enough (contents stay), else replaces it with a
  // new one of n bytes (contents lost). False, and everything zero, when that fails.
  bool Resize(size_t n);
  // Frees the block.
  void Free();

  // An area of a device context as a packed DIB of 16, 24 or 32 bits; a width or
  // height below 0 takes the whole bitmap selected into the context. (Windows only.)
  bool CaptureDC(int bitCount, HDC__* dc, int x, int y, int width, int height);
  // A part of a packed DIB scaled to width x height by nearest-neighbour sampling;
  // a negative srcWidth or srcHeight means to the source's edge.
  bool ScaleDib(int width, int height, const void* source, int srcX, int srcY, int srcWidth,
                int srcHeight);

  uint8_t* m_data = nullptr;
  size_t m_capacity = 0;
  size_t m_size = 0;
};
