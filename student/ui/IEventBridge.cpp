/*
 * Counts references and carries messages from child to parent. With the base Notify, a request
 * climbs with source -1 to the topmost object, which answers 0, while a report carries the
 * sender's id and ends at its direct parent.
 */
#include "student/ui/IEventBridge.h"

STDMETHODIMP IEventBridge::QueryInterface(REFIID, void** out) {
  if (out) *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) IEventBridge::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refCount)); }

STDMETHODIMP_(ULONG) IEventBridge::Release() {
  LONG count = InterlockedDecrement(&m_refCount);
  if (count == 0) delete this;
  // The local copy is returned because the object may already be deleted.
  return static_cast<ULONG>(count);
}

IEventBridge::~IEventBridge() = default;

LONG_PTR IEventBridge::Notify(int source, int code, LONG_PTR param, void* data) {
  // Requests pass on upwards; events of children are of no interest here.
  if (source == -1) return RequestParent(code, param, data);
  return 0;
}

LONG_PTR IEventBridge::RequestParent(int code, LONG_PTR param, void* data) {
  return m_parent ? m_parent->Notify(-1, code, param, data) : 0;
}

LONG_PTR IEventBridge::ReportToParent(int code, LONG_PTR param, void* data) {
  return m_parent ? m_parent->Notify(m_id, code, param, data) : 0;
}
