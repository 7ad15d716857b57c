#pragma once
// The homework screen's controller: asks the school server which transfer the task wants,
// queues it on its scene, and posts the scene's outcome to the dialog as a HomeworkResult.
#include <stdexcept>
#include <string>

#include "student/app/d2dSceneHomework.h"

// A screen that cannot start, with the text its failure box shows (empty: none).
class HomeworkStartError : public std::runtime_error {
 public:
  explicit HomeworkStartError(const std::wstring& text) : std::runtime_error("homework"), m_text(text) {}
  const std::wstring& Text() const { return m_text; }

 private:
  std::wstring m_text;
};

class d2dControllerHomework : public d2dSingleSceneControllerT<d2dSceneHomework> {
 public:
  D2D_DECLARE_CREATEINSTANCE(d2dControllerHomework)
  ~d2dControllerHomework() override;

  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override;
  void Initialize() override;

  void SetEncId(const std::wstring& encId) { m_encId = encId; }
  void PostResult(bool ok, const std::wstring& message);

 private:
  void FetchAndQueueJob();

  std::wstring m_encId;
};
