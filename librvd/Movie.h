#pragma once
// The first frame of a movie file, through a DirectShow graph with a sample grabber.
// The COM objects are made on the calling thread, which must have COM initialised.
#include <windows.h>

#include <string>

#include "picture/membuffer.h"

struct IBaseFilter;
struct IPin;
struct IGraphBuilder;
struct _AMMediaType;

class Movie {
 public:
  Movie();
  virtual ~Movie();
  Movie(const Movie&) = delete;
  Movie& operator=(const Movie&) = delete;

  // Grabs the first frame of the file (ANSI path) into m_frame as a packed DIB.
  bool GrabFrame(const char* path);
  bool BuildGrabberGraph();
  bool BuildRendererGraph();
  // The first pin of the direction (offering the major type when one is given).
  static IPin* FindPin(IBaseFilter* filter, int direction, const GUID* majorType);

  std::wstring m_fileName;
  MemBuffer m_frame;
  HANDLE m_doneEvent = nullptr;

 private:
  // Runs a connected graph until the grabber took its sample and copies it out.
  bool RunAndFetch(IGraphBuilder* graph, struct ISampleGrabber* grabber);
};

// How long a graph may run before the grab counts as failed.
constexpr DWORD kMovieGraphTimeoutMs = 10000;

// The frame grab that documents use: a Movie by default; tests put their own in place.
using FrameGrabFunction = bool (*)(const char* path, MemBuffer* frame);
extern FrameGrabFunction g_frameGrabber;
bool GrabFrameWithMovie(const char* path, MemBuffer* frame);
