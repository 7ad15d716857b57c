#pragma once
// Root of every object on a native screen: reference counted, linked upwards by a
// non-owning parent pointer, and talking to that parent through one operation.
#include <windows.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

// Requests that travel upwards with source -1.
enum BridgeRequest {
  BridgeRequestWindow = 1,        // -> the host window's handle
  BridgeRequestRenderTarget = 2,  // param: ID2D1HwndRenderTarget** (one reference added)
  BridgeRequestInvalidate = 3,    // param: non-zero paints at once
  BridgeRequestRenderClip = 4,    // param: const D2D1_RECT_F* or null
  BridgeRequestSetFocus = 5,      // param: a control id or -1
};

class IEventBridge : public IUnknown {
public:
  IEventBridge() = default;
  IEventBridge(const IEventBridge&) = delete;
  IEventBridge& operator=(const IEventBridge&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  virtual ~IEventBridge();
  virtual LONG_PTR Notify(int source, int code, LONG_PTR param, void* data);

  void SetParent(IEventBridge* parent) { m_parent = parent; }
  IEventBridge* GetParent() const { return m_parent; }
  void SetId(int id) { m_id = id; }
  int GetId() const { return m_id; }

  LONG_PTR RequestParent(int code, LONG_PTR param = 0, void* data = nullptr);
  LONG_PTR ReportToParent(int code, LONG_PTR param = 0, void* data = nullptr);

private:
  volatile LONG m_refCount = 0;
  IEventBridge* m_parent = nullptr;  // never counted: a child must not keep its parent alive
  int m_id = -1;
};

// Hands a reference the caller already owns to a counted pointer. (MinGW's
// ComPtr::Attach adds a reference of its own, so it is not used for this.)
template <class T, class U>
void AdoptReference(ComPtr<T>* out, U* object) {
  *out = object;
  if (object) object->Release();
}

// The one way framework objects are made: new object, one reference, parent and id,
// adopted by the caller's counted pointer. Every class's CreateInstance forwards here.
template <class T>
void CreateBridgeInstance(ComPtr<T>* out, IEventBridge* parent, int id) {
  T* object = new T();
  object->AddRef();
  object->SetParent(parent);
  object->SetId(id);
  AdoptReference(out, object);
}

#define D2D_DECLARE_CREATEINSTANCE(T)                                   \
  static void CreateInstance(ComPtr<T>* out, IEventBridge* parent, int id) { \
    CreateBridgeInstance<T>(out, parent, id);                           \
  }
