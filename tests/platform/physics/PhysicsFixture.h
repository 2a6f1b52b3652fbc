/*
 * Frames run by steps() may call back into a ContactLog, which turns each callback it overrides
 * into one line of text in the fixture's journal; tests then count lines or compare their
 * positions. The log keeps a bare pointer to the journal, so the journal has to live longer than
 * the logs. A test makes its objects, attaches logs to the ones that should listen, and steps
 * after that. An object without a log writes no lines, but can still be named in the lines of
 * others.
 */
#pragma once
// Shared set-up for the physics tests: a runtime with a physics system, helpers to make
// bodies, and a component that writes every contact it receives into a journal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collision.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace stomp::testing {

struct ContactJournal {
  std::vector<std::string> events;
  // Compares whole lines, so counting "zone trigger-enter ball" does not pick up "zone
  // trigger-enter ball0".
  int count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
  // Gives the first match, or -1 when the event never came, which sorts before any real position.
  int indexOf(const std::string& e) const {
    auto it = std::find(events.begin(), events.end(), e);
    return it == events.end() ? -1 : static_cast<int>(it - events.begin());
  }
};

// Records "<receiver> <kind> <other object>" for every contact callback.
class ContactLog : public Component {
  STOMP_COMPONENT(ContactLog)
 public:
  explicit ContactLog(ContactJournal* j) : j_(j) {}
  void onTriggerEnter(Collider& o) override { add("trigger-enter", o); }
  void onTriggerStay(Collider& o) override { add("trigger-stay", o); }
  void onTriggerExit(Collider& o) override { add("trigger-exit", o); }
  void onCollisionEnter(Collision& c) override {
    add("collision-enter", *c.collider);
    // Copied so that a test can look at the contact after the callback has returned; a later enter
    // overwrites it.
    lastEnter = c;
  }
  void onCollisionExit(Collision& c) override { add("collision-exit", *c.collider); }
  Collision lastEnter;

 private:
  void add(const char* kind, Collider& o) { j_->events.push_back(gameObject().name() + " " + kind + " " + o.gameObject().name()); }
  ContactJournal* j_;
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() { physics = rt.addSystem<PhysicsSystem>(); }

  GameObject* make(const std::string& name, const Vec3& pos) {
    GameObject* o = rt.createObject(name);
    o->transform().setPosition(pos);
    return o;
  }
  GameObject* staticBox(const std::string& name, const Vec3& pos, const Vec3& size, bool trigger = false) {
    GameObject* o = make(name, pos);
    o->addComponent<BoxCollider>(size)->isTrigger = trigger;
    return o;
  }
  // The box is one unit thick and centred half a unit down, so y is its top face: floor(-10) spans
  // -11 to -10.
  GameObject* floor(float y = 0.0f) { return staticBox("floor", Vec3(0, y - 0.5f, 0), Vec3(100, 1, 100)); }
  GameObject* ball(const std::string& name, const Vec3& pos, float radius = 0.5f, bool kinematic = false) {
    GameObject* o = make(name, pos);
    o->addComponent<SphereCollider>(radius);
    o->addComponent<Rigidbody>()->setKinematic(kinematic);
    return o;
  }
  ContactLog* log(GameObject* o) { return o->addComponent<ContactLog>(&journal); }
  // A frame of 0.02 s is as long as one fixed step, so n frames give n steps and stay counts can
  // be compared with n.
  void steps(int n) {
    for (int i = 0; i < n; ++i) rt.frame(0.02f);
  }

  ContactJournal journal;  // outlives the runtime, whose teardown may still report
  Runtime rt;
  PhysicsSystem* physics = nullptr;
};

}  // namespace stomp::testing
