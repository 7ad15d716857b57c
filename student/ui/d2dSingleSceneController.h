#pragma once
// The controller slots shared by every controller that hosts exactly one scene, and
// the scene base that paints its background colour before its controls.
#include "student/ui/d2dControllerSuper.h"
#include "student/ui/d2dSceneSuper.h"

// A scene with a background colour, cleared over the whole target before the controls.
class d2dBackgroundScene : public d2dSceneSuper {
public:
  explicit d2dBackgroundScene(const D2D1_COLOR_F& background = D2D1::ColorF(0x606060))
      : m_backgroundColor(background) {}
  void Draw(ID2D1RenderTarget* target, const D2D1_RECT_F* clip) override;

protected:
  D2D1_COLOR_F m_backgroundColor;
};

class d2dSingleSceneController : public d2dControllerSuper {
public:
  // Makes the scene (CreateScene), builds it, and throws when it cannot be built.
  void Initialize() override;
  void SetActiveScene(int index, bool force) override;
  int GetActiveScene() override;
  void DiscardDeviceResources() override;
  void DrawScene() override;

  d2dSceneSuper* GetScene() const { return m_scene.Get(); }

protected:
  // The scene's own class: T::CreateInstance (out, this, 0).
  virtual void CreateScene(ComPtr<d2dSceneSuper>* out) = 0;

  ComPtr<d2dSceneSuper> m_scene;
};

// The usual form: the scene class as a parameter, reachable with its own type.
template <class TScene>
class d2dSingleSceneControllerT : public d2dSingleSceneController {
public:
  TScene* GetTypedScene() const { return static_cast<TScene*>(m_scene.Get()); }

protected:
  void CreateScene(ComPtr<d2dSceneSuper>* out) override {
    ComPtr<TScene> scene;
    TScene::CreateInstance(&scene, this, 0);
    *out = scene;
  }
};

// Texts of the failure box shown when a screen cannot be built.
#include <exception>
#include <string>
constexpr int SceneBuildFailedResult = 3;
std::wstring SceneFailureText(const std::exception& error);
