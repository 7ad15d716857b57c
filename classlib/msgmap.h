#pragma once
// Run-time class information and message maps.
//
// A message map is a static table per class, chained to its base class's table. Each
// entry carries a small function, written by the entry macro inside the class's own
// BEGIN_MESSAGE_MAP, that unpacks wParam/lParam and calls the handler through a member
// pointer of the exact type the macro expects: a handler with another signature does
// not compile. Adding a message is one macro line built on CLASSLIB_MSG_ENTRY.
//
// Handlers that take a CPoint or a CDC* are expanded in the user's file, so only that
// file needs classlib/gdi.h.
#include <windows.h>

#include <type_traits>

class CObject;
class CCmdTarget;
class CWnd;

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();
  CRuntimeClass* m_pBaseClass;

  // A new object of the class, or null when the class has no DECLARE_DYNCREATE.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name) \
 public:                            \
  static CRuntimeClass class##class_name; \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define CLASSLIB_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew)                   \
  CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), \
                                                 0xFFFF, pfnNew, RUNTIME_CLASS(base_class_name)}; \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  CLASSLIB_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)               \
  CObject* class_name::CreateObject() { return new class_name; }      \
  CLASSLIB_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, class_name::CreateObject)

class CObject {
 public:
  virtual ~CObject() = default;
  virtual CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* pClass) const;

  static CRuntimeClass classCObject;

 protected:
  CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

// One message-map entry. nMessage..nLastMessage is the message range (WM_COMMAND and
// WM_NOTIFY entries also match nCode and the id range nID..nLastID); an entry for a
// registered message names the variable holding its number in pnRegistered.
typedef BOOL (*CMsgThunk)(CCmdTarget* target, UINT message, WPARAM wParam, LPARAM lParam,
                          LRESULT* pResult);
struct CMsgMapEntry {
  UINT nMessage;
  UINT nLastMessage;
  UINT nCode;
  UINT nID;
  UINT nLastID;
  const UINT* pnRegistered;
  CMsgThunk pfn;
};
struct CMsgMap {
  const CMsgMap* (*pfnGetBaseMap)();
  const CMsgMapEntry* lpEntries;
};

// Notification code of a menu or accelerator command (and of BN_CLICKED).
#ifndef CN_COMMAND
#define CN_COMMAND 0
#endif

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;

  // Routes a WM_COMMAND (nCode = notification code, CN_COMMAND for menus) through
  // the message map; TRUE when a handler ran. pExtra and pHandlerInfo are unused.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

  // The first entry of the map chain that takes the message (with code and id for
  // WM_COMMAND and WM_NOTIFY), or null.
  static const CMsgMapEntry* FindMessageEntry(const CMsgMap* pMap, UINT nMessage, UINT nCode,
                                              UINT nID);

 protected:
  static const CMsgMap* GetThisMessageMap();
  virtual const CMsgMap* GetMessageMap() const;
};

#define DECLARE_MESSAGE_MAP()                      \
 protected:                                        \
  static const CMsgMap* GetThisMessageMap();       \
  const CMsgMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const CMsgMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const CMsgMap* theClass::GetThisMessageMap() {                                   \
    typedef theClass ThisClass;                                                    \
    typedef baseClass TheBaseClass;                                                \
    static const CMsgMapEntry _messageEntries[] = {

// The map chains to a base of its own class: any other class's handlers would be called
// on an object that is not of that class.
#define END_MESSAGE_MAP()                                                        \
    {0, 0, 0, 0, 0, nullptr, nullptr}};                                          \
    static_assert(std::is_base_of<TheBaseClass, ThisClass>::value,               \
                  "BEGIN_MESSAGE_MAP names a class that is not a base");         \
    static const CMsgMap messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                          \
  }

// The building block of every entry: `...` is the body of the handler call, with
// `_p` (ThisClass*), `_m` (message), `_w`, `_l` and `_r` (LRESULT*, starts at 0).
#define CLASSLIB_ENTRY(msg, lastMsg, code, id, lastId, reg, ...)                           \
  {static_cast<UINT>(msg), static_cast<UINT>(lastMsg), static_cast<UINT>(code),             \
   static_cast<UINT>(id), static_cast<UINT>(lastId), reg,                                   \
   [](CCmdTarget* _t, UINT _m, WPARAM _w, LPARAM _l, LRESULT* _r) -> BOOL {                 \
     ThisClass* _p = static_cast<ThisClass*>(_t);                                          \
     (void)_p; (void)_m; (void)_w; (void)_l; (void)_r;                                      \
     __VA_ARGS__;                                                                           \
     return TRUE;                                                                           \
   }},
#define CLASSLIB_MSG_ENTRY(msg, ...) CLASSLIB_ENTRY(msg, msg, 0, 0, 0, nullptr, __VA_ARGS__)
// Calls handler `fn` of exact member type `type` (a typedef name) with the arguments.
#define CLASSLIB_CALL(type, fn) (_p->*static_cast<type>(&ThisClass::fn))
#define CLASSLIB_LOX(l) static_cast<int>(static_cast<short>(LOWORD(l)))
#define CLASSLIB_HIX(l) static_cast<int>(static_cast<short>(HIWORD(l)))
#define CLASSLIB_PT(l) CPoint(CLASSLIB_LOX(l), CLASSLIB_HIX(l))
#define CLASSLIB_WND(h) CWnd::FromHandle(reinterpret_cast<HWND>(h))

// Commands and notifications.
#define ON_COMMAND(id, memberFxn)                                         \
  CLASSLIB_ENTRY(WM_COMMAND, WM_COMMAND, CN_COMMAND, id, id, nullptr,     \
                 using F = void (ThisClass::*)(); CLASSLIB_CALL(F, memberFxn)())
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                           \
  CLASSLIB_ENTRY(WM_COMMAND, WM_COMMAND, CN_COMMAND, id, idLast, nullptr, \
                 using F = void (ThisClass::*)(UINT); CLASSLIB_CALL(F, memberFxn)(LOWORD(_w)))
#define ON_CONTROL(wNotifyCode, id, memberFxn)                            \
  CLASSLIB_ENTRY(WM_COMMAND, WM_COMMAND, wNotifyCode, id, id, nullptr,    \
                 using F = void (ThisClass::*)(); CLASSLIB_CALL(F, memberFxn)())
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)              \
  CLASSLIB_ENTRY(WM_COMMAND, WM_COMMAND, wNotifyCode, id, idLast, nullptr, \
                 using F = void (ThisClass::*)(UINT); CLASSLIB_CALL(F, memberFxn)(LOWORD(_w)))
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// void memberFxn(NMHDR*, LRESULT*); the range form gets the control id first.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                   \
  CLASSLIB_ENTRY(WM_NOTIFY, WM_NOTIFY, wNotifyCode, id, id, nullptr,            \
                 using F = void (ThisClass::*)(NMHDR*, LRESULT*);               \
                 CLASSLIB_CALL(F, memberFxn)(reinterpret_cast<NMHDR*>(_l), _r))
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                     \
  CLASSLIB_ENTRY(WM_NOTIFY, WM_NOTIFY, wNotifyCode, id, idLast, nullptr,        \
                 using F = void (ThisClass::*)(UINT, NMHDR*, LRESULT*);         \
                 CLASSLIB_CALL(F, memberFxn)(static_cast<UINT>(reinterpret_cast<NMHDR*>(_l)->idFrom), \
                                             reinterpret_cast<NMHDR*>(_l), _r))

// LRESULT memberFxn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                  \
  CLASSLIB_MSG_ENTRY(message, using F = LRESULT (ThisClass::*)(WPARAM, LPARAM); \
                     *_r = CLASSLIB_CALL(F, memberFxn)(_w, _l))
// nMessageVariable: a UINT variable holding the number RegisterWindowMessage gave.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                           \
  CLASSLIB_ENTRY(0xC000, 0xC000, 0, 0, 0, &nMessageVariable,                         \
                 using F = LRESULT (ThisClass::*)(WPARAM, LPARAM);                   \
                 *_r = CLASSLIB_CALL(F, memberFxn)(_w, _l))
// Thread messages of a CWinThread: void memberFxn(WPARAM, LPARAM).
#define ON_THREAD_MESSAGE(message, memberFxn)                           \
  CLASSLIB_MSG_ENTRY(message, using F = void (ThisClass::*)(WPARAM, LPARAM); \
                     CLASSLIB_CALL(F, memberFxn)(_w, _l))
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn)                    \
  CLASSLIB_ENTRY(0xC000, 0xC000, 0, 0, 0, &nMessageVariable,                         \
                 using F = void (ThisClass::*)(WPARAM, LPARAM);                      \
                 CLASSLIB_CALL(F, memberFxn)(_w, _l))

// Window messages, handler names and signatures fixed per message.
#define CLASSLIB_ON_VOID(msg, fn) \
  CLASSLIB_MSG_ENTRY(msg, using F = void (ThisClass::*)(); CLASSLIB_CALL(F, fn)())
#define CLASSLIB_ON_MOUSE(msg, fn)                                   \
  CLASSLIB_MSG_ENTRY(msg, using F = void (ThisClass::*)(UINT, CPoint); \
                     CLASSLIB_CALL(F, fn)(static_cast<UINT>(_w), CLASSLIB_PT(_l)))
#define CLASSLIB_ON_KEY(msg, fn)                                          \
  CLASSLIB_MSG_ENTRY(msg, using F = void (ThisClass::*)(UINT, UINT, UINT); \
                     CLASSLIB_CALL(F, fn)(static_cast<UINT>(_w), LOWORD(_l), HIWORD(_l)))
#define CLASSLIB_ON_FOCUS(msg, fn)                               \
  CLASSLIB_MSG_ENTRY(msg, using F = void (ThisClass::*)(CWnd*);  \
                     CLASSLIB_CALL(F, fn)(CLASSLIB_WND(_w)))
#define CLASSLIB_ON_SCROLL(msg, fn)                                                 \
  CLASSLIB_MSG_ENTRY(msg, using F = void (ThisClass::*)(UINT, UINT, CScrollBar*);    \
                     CLASSLIB_CALL(F, fn)(LOWORD(_w), HIWORD(_w),                    \
                                          reinterpret_cast<CScrollBar*>(_l ? CLASSLIB_WND(_l) : nullptr)))

#define ON_WM_CREATE()                                                            \
  CLASSLIB_MSG_ENTRY(WM_CREATE, using F = int (ThisClass::*)(LPCREATESTRUCT);     \
                     *_r = CLASSLIB_CALL(F, OnCreate)(reinterpret_cast<LPCREATESTRUCT>(_l)))
#define ON_WM_DESTROY() CLASSLIB_ON_VOID(WM_DESTROY, OnDestroy)
#define ON_WM_NCDESTROY() CLASSLIB_ON_VOID(WM_NCDESTROY, OnNcDestroy)
#define ON_WM_PAINT() CLASSLIB_ON_VOID(WM_PAINT, OnPaint)
#define ON_WM_CLOSE() CLASSLIB_ON_VOID(WM_CLOSE, OnClose)
#define ON_WM_TIMER()                                                         \
  CLASSLIB_MSG_ENTRY(WM_TIMER, using F = void (ThisClass::*)(UINT_PTR);       \
                     CLASSLIB_CALL(F, OnTimer)(static_cast<UINT_PTR>(_w)))
#define ON_WM_SIZE()                                                           \
  CLASSLIB_MSG_ENTRY(WM_SIZE, using F = void (ThisClass::*)(UINT, int, int);   \
                     CLASSLIB_CALL(F, OnSize)(static_cast<UINT>(_w), CLASSLIB_LOX(_l), CLASSLIB_HIX(_l)))
#define ON_WM_MOVE()                                                           \
  CLASSLIB_MSG_ENTRY(WM_MOVE, using F = void (ThisClass::*)(int, int);         \
                     CLASSLIB_CALL(F, OnMove)(CLASSLIB_LOX(_l), CLASSLIB_HIX(_l)))
#define ON_WM_ERASEBKGND()                                                          \
  CLASSLIB_MSG_ENTRY(WM_ERASEBKGND, using F = BOOL (ThisClass::*)(CDC*);            \
                     *_r = CLASSLIB_CALL(F, OnEraseBkgnd)(CDC::FromHandle(reinterpret_cast<HDC>(_w))))
// Every WM_CTLCOLOR* message; nCtlColor is CTLCOLOR_MSGBOX .. CTLCOLOR_STATIC.
#define ON_WM_CTLCOLOR()                                                                   \
  CLASSLIB_ENTRY(WM_CTLCOLORMSGBOX, WM_CTLCOLORSTATIC, 0, 0, 0, nullptr,                   \
                 using F = HBRUSH (ThisClass::*)(CDC*, CWnd*, UINT);                       \
                 *_r = reinterpret_cast<LRESULT>(CLASSLIB_CALL(F, OnCtlColor)(             \
                     CDC::FromHandle(reinterpret_cast<HDC>(_w)), CLASSLIB_WND(_l), _m - WM_CTLCOLORMSGBOX)))
#define ON_WM_LBUTTONDOWN() CLASSLIB_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() CLASSLIB_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() CLASSLIB_ON_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() CLASSLIB_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() CLASSLIB_ON_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() CLASSLIB_ON_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() CLASSLIB_ON_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() CLASSLIB_ON_MOUSE(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEMOVE() CLASSLIB_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
// zDelta is signed; the point is in screen coordinates as the message gives it.
#define ON_WM_MOUSEWHEEL()                                                               \
  CLASSLIB_MSG_ENTRY(WM_MOUSEWHEEL, using F = BOOL (ThisClass::*)(UINT, short, CPoint);  \
                     *_r = CLASSLIB_CALL(F, OnMouseWheel)(GET_KEYSTATE_WPARAM(_w),       \
                                                          GET_WHEEL_DELTA_WPARAM(_w), CLASSLIB_PT(_l)))
#define ON_WM_MOUSEHWHEEL()                                                               \
  CLASSLIB_MSG_ENTRY(WM_MOUSEHWHEEL, using F = void (ThisClass::*)(UINT, short, CPoint);  \
                     CLASSLIB_CALL(F, OnMouseHWheel)(GET_KEYSTATE_WPARAM(_w),             \
                                                     GET_WHEEL_DELTA_WPARAM(_w), CLASSLIB_PT(_l)))
#define ON_WM_KEYDOWN() CLASSLIB_ON_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() CLASSLIB_ON_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_SYSKEYDOWN() CLASSLIB_ON_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() CLASSLIB_ON_KEY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_CHAR() CLASSLIB_ON_KEY(WM_CHAR, OnChar)
#define ON_WM_SETCURSOR()                                                                \
  CLASSLIB_MSG_ENTRY(WM_SETCURSOR, using F = BOOL (ThisClass::*)(CWnd*, UINT, UINT);     \
                     *_r = CLASSLIB_CALL(F, OnSetCursor)(CLASSLIB_WND(_w), LOWORD(_l), HIWORD(_l)))
#define ON_WM_ACTIVATE()                                                                 \
  CLASSLIB_MSG_ENTRY(WM_ACTIVATE, using F = void (ThisClass::*)(UINT, CWnd*, BOOL);      \
                     CLASSLIB_CALL(F, OnActivate)(LOWORD(_w), CLASSLIB_WND(_l), HIWORD(_w) != 0))
#define ON_WM_ACTIVATEAPP()                                                              \
  CLASSLIB_MSG_ENTRY(WM_ACTIVATEAPP, using F = void (ThisClass::*)(BOOL, DWORD);         \
                     CLASSLIB_CALL(F, OnActivateApp)(static_cast<BOOL>(_w), static_cast<DWORD>(_l)))
#define ON_WM_MOUSEACTIVATE()                                                            \
  CLASSLIB_MSG_ENTRY(WM_MOUSEACTIVATE, using F = int (ThisClass::*)(CWnd*, UINT, UINT);  \
                     *_r = CLASSLIB_CALL(F, OnMouseActivate)(CLASSLIB_WND(_w), LOWORD(_l), HIWORD(_l)))
#define ON_WM_ENABLE()                                                    \
  CLASSLIB_MSG_ENTRY(WM_ENABLE, using F = void (ThisClass::*)(BOOL);      \
                     CLASSLIB_CALL(F, OnEnable)(static_cast<BOOL>(_w)))
#define ON_WM_SHOWWINDOW()                                                       \
  CLASSLIB_MSG_ENTRY(WM_SHOWWINDOW, using F = void (ThisClass::*)(BOOL, UINT);   \
                     CLASSLIB_CALL(F, OnShowWindow)(static_cast<BOOL>(_w), static_cast<UINT>(_l)))
#define ON_WM_WINDOWPOSCHANGING()                                                   \
  CLASSLIB_MSG_ENTRY(WM_WINDOWPOSCHANGING, using F = void (ThisClass::*)(WINDOWPOS*); \
                     CLASSLIB_CALL(F, OnWindowPosChanging)(reinterpret_cast<WINDOWPOS*>(_l)))
#define ON_WM_WINDOWPOSCHANGED()                                                    \
  CLASSLIB_MSG_ENTRY(WM_WINDOWPOSCHANGED, using F = void (ThisClass::*)(WINDOWPOS*); \
                     CLASSLIB_CALL(F, OnWindowPosChanged)(reinterpret_cast<WINDOWPOS*>(_l)))
#define ON_WM_DRAWITEM()                                                               \
  CLASSLIB_MSG_ENTRY(WM_DRAWITEM, using F = void (ThisClass::*)(int, LPDRAWITEMSTRUCT); \
                     CLASSLIB_CALL(F, OnDrawItem)(static_cast<int>(_w), reinterpret_cast<LPDRAWITEMSTRUCT>(_l)); \
                     *_r = TRUE)
#define ON_WM_MEASUREITEM()                                                                  \
  CLASSLIB_MSG_ENTRY(WM_MEASUREITEM, using F = void (ThisClass::*)(int, LPMEASUREITEMSTRUCT); \
                     CLASSLIB_CALL(F, OnMeasureItem)(static_cast<int>(_w), reinterpret_cast<LPMEASUREITEMSTRUCT>(_l)); \
                     *_r = TRUE)
#define ON_WM_HSCROLL() CLASSLIB_ON_SCROLL(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() CLASSLIB_ON_SCROLL(WM_VSCROLL, OnVScroll)
#define ON_WM_SYSCOMMAND()                                                      \
  CLASSLIB_MSG_ENTRY(WM_SYSCOMMAND, using F = void (ThisClass::*)(UINT, LPARAM); \
                     CLASSLIB_CALL(F, OnSysCommand)(static_cast<UINT>(_w), _l))
#define ON_WM_NCHITTEST()                                                     \
  CLASSLIB_MSG_ENTRY(WM_NCHITTEST, using F = LRESULT (ThisClass::*)(CPoint);  \
                     *_r = CLASSLIB_CALL(F, OnNcHitTest)(CLASSLIB_PT(_l)))
#define ON_WM_GETMINMAXINFO()                                                      \
  CLASSLIB_MSG_ENTRY(WM_GETMINMAXINFO, using F = void (ThisClass::*)(MINMAXINFO*); \
                     CLASSLIB_CALL(F, OnGetMinMaxInfo)(reinterpret_cast<MINMAXINFO*>(_l)))
#define ON_WM_SETFOCUS() CLASSLIB_ON_FOCUS(WM_SETFOCUS, OnSetFocus)
#define ON_WM_KILLFOCUS() CLASSLIB_ON_FOCUS(WM_KILLFOCUS, OnKillFocus)
#define ON_WM_CAPTURECHANGED()                                               \
  CLASSLIB_MSG_ENTRY(WM_CAPTURECHANGED, using F = void (ThisClass::*)(CWnd*); \
                     CLASSLIB_CALL(F, OnCaptureChanged)(CLASSLIB_WND(_l)))
// nImageDepth = bits per pixel, then the new screen size.
#define ON_WM_DISPLAYCHANGE()                                                            \
  CLASSLIB_MSG_ENTRY(WM_DISPLAYCHANGE, using F = void (ThisClass::*)(UINT, int, int);    \
                     CLASSLIB_CALL(F, OnDisplayChange)(static_cast<UINT>(_w), LOWORD(_l), HIWORD(_l)))
#define ON_WM_COPYDATA()                                                                  \
  CLASSLIB_MSG_ENTRY(WM_COPYDATA, using F = BOOL (ThisClass::*)(CWnd*, COPYDATASTRUCT*);  \
                     *_r = CLASSLIB_CALL(F, OnCopyData)(CLASSLIB_WND(_w), reinterpret_cast<COPYDATASTRUCT*>(_l)))
// The point is in screen coordinates, (-1, -1) when opened from the keyboard.
#define ON_WM_CONTEXTMENU()                                                        \
  CLASSLIB_MSG_ENTRY(WM_CONTEXTMENU, using F = void (ThisClass::*)(CWnd*, CPoint); \
                     CLASSLIB_CALL(F, OnContextMenu)(CLASSLIB_WND(_w), CLASSLIB_PT(_l)))
#define ON_WM_GETDLGCODE()                                                 \
  CLASSLIB_MSG_ENTRY(WM_GETDLGCODE, using F = UINT (ThisClass::*)();       \
                     *_r = CLASSLIB_CALL(F, OnGetDlgCode)())
#define ON_WM_QUERYDRAGICON()                                                  \
  CLASSLIB_MSG_ENTRY(WM_QUERYDRAGICON, using F = HCURSOR (ThisClass::*)();     \
                     *_r = reinterpret_cast<LRESULT>(CLASSLIB_CALL(F, OnQueryDragIcon)()))
#define ON_WM_SETTINGCHANGE()                                                      \
  CLASSLIB_MSG_ENTRY(WM_SETTINGCHANGE, using F = void (ThisClass::*)(UINT, LPCTSTR); \
                     CLASSLIB_CALL(F, OnSettingChange)(static_cast<UINT>(_w), reinterpret_cast<LPCTSTR>(_l)))
#define ON_WM_DEVICECHANGE()                                                          \
  CLASSLIB_MSG_ENTRY(WM_DEVICECHANGE, using F = BOOL (ThisClass::*)(UINT, DWORD_PTR); \
                     *_r = CLASSLIB_CALL(F, OnDeviceChange)(static_cast<UINT>(_w), static_cast<DWORD_PTR>(_l)))
#define ON_WM_POWERBROADCAST()                                                        \
  CLASSLIB_MSG_ENTRY(WM_POWERBROADCAST, using F = UINT (ThisClass::*)(UINT, LPARAM);  \
                     *_r = CLASSLIB_CALL(F, OnPowerBroadcast)(static_cast<UINT>(_w), _l))
#define ON_WM_QUERYENDSESSION()                                              \
  CLASSLIB_MSG_ENTRY(WM_QUERYENDSESSION, using F = BOOL (ThisClass::*)();    \
                     *_r = CLASSLIB_CALL(F, OnQueryEndSession)())
#define ON_WM_ENDSESSION()                                                   \
  CLASSLIB_MSG_ENTRY(WM_ENDSESSION, using F = void (ThisClass::*)(BOOL);     \
                     CLASSLIB_CALL(F, OnEndSession)(static_cast<BOOL>(_w)))
