#pragma once
// A scene object: name, tag, layer, active flag, parent and children, a transform and
// components. Created and destroyed only through the Runtime.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Transform.h"

namespace stomp {

class Runtime;
struct Scene;

/// A scene object: a name, tag, layer, active flag, a transform and its components.
class GameObject {
 public:
  /// Made by Runtime::createObject only.
  GameObject(Runtime& rt, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  /// The runtime that owns it.
  Runtime& runtime() const { return *runtime_; }
  /// Its generational handle: resolves to null once it is destroyed.
  ObjectHandle handle() const { return handle_; }
  /// The scene it belongs to (its root's).
  Scene* scene() const { return scene_; }

  /// Its name ("Carn", "House").
  const std::string& name() const { return name_; }
  /// Renames it.
  void setName(std::string n) { name_ = std::move(n); }
  /// Its tag ("Player", "Untagged" by default).
  const std::string& tag() const { return tag_; }
  /// Retags it.
  void setTag(std::string t);
  /// Its tag is exactly `t`.
  bool compareTag(std::string_view t) const { return tag_ == t; }
  /// Its layer (0 … 31), for physics filters and camera masks.
  int layer() const { return layer_; }
  /// Moves it to another layer.
  void setLayer(int l) { layer_ = l; }

  /// Its own active flag.
  bool activeSelf() const { return activeSelf_; }
  /// Active, and every parent active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Switches its own flag; children follow in the hierarchy (safe from their callbacks).
  void setActive(bool on);
  /// Destroyed (its memory lasts until the end of the frame).
  bool destroyed() const { return destroyed_; }

  /// Its position, rotation and scale.
  Transform& transform() { return transform_; }
  /// The same, read-only.
  const Transform& transform() const { return transform_; }
  /// Its parent, or null for a root.
  GameObject* parent() const { return parent_; }
  /// Its children in the order they were added.
  const std::vector<GameObject*>& children() const { return children_; }
  /// Keeps the world pose when worldPositionStays, else keeps the local pose.
  void setParent(GameObject* parent, bool worldPositionStays = true);

  /// Name of the template that builds a copy of this object (Runtime::instantiate(object)).
  const std::string& templateName() const { return templateName_; }
  /// Names the template that builds a copy of it.
  void setTemplateName(std::string n) { templateName_ = std::move(n); }

  /// Makes and attaches a T; its awake and onEnable run now, or when the build ends.
  template <class T, class... A>
  T* addComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    raw->callbacks_ = callbacksOf<T>();
    attach(std::move(c));
    return raw;
  }
  /// Its first live component that is a T, or null.
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = as<T>(c.get())) return t;
    return nullptr;
  }
  /// All its live components that are a T.
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = as<T>(c.get())) out.push_back(t);
    return out;
  }
  /// Depth first, this object first; inactive children only when includeInactive.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (GameObject* ch : children_)
      if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  /// Every T on it and below it, depth first; inactive ones only when includeInactive.
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  /// The first T on it or on one of its parents, nearest first.
  template <class T>
  T* getComponentInParent() {
    for (GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  /// Its first live component of this type name ("PlayerDamage"), or null.
  Component* getComponent(std::string_view typeName) const;
  /// All its components in the order they were added, destroyed ones until the end of the frame.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Runtime;
  // A final class is matched by its exact type, much cheaper than a cast through the tree
  // (physics asks every contact for its rigid body).
  template <class T>
  static T* as(Component* c) {
    if constexpr (std::is_final_v<T>) return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else return dynamic_cast<T*>(c);
  }
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto* t : getComponents<T>()) out.push_back(t);
    for (GameObject* ch : children_) ch->collectInChildren<T>(out, includeInactive);
  }
  void attach(std::unique_ptr<Component> c);
  void refreshActive(bool parentActive);

  Runtime* runtime_;
  ObjectHandle handle_;
  Scene* scene_ = nullptr;
  std::string name_;
  std::string tag_ = "Untagged";
  uint64_t seq_ = 0;  // creation order, for the runtime's lists by tag
  std::string templateName_;
  int layer_ = 0;
  bool activeSelf_ = true;
  // activeSelf_ combined with the flags of the ancestors; refreshActive keeps it up to date.
  bool activeInHierarchy_ = true;
  // Set by Runtime::runDestroy, which keeps the memory until the end of the frame, so code still
  // holding the pointer can test it.
  bool destroyed_ = false;
  bool everActive_ = false;
  Transform transform_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  // Held by pointer so that the Runtime's raw component pointers stay valid when this vector
  // grows.
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace stomp
