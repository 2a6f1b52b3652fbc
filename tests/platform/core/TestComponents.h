/*
 * Gives tests a component whose methods are registered under string names, so that a call made by
 * name leaves a trace in public fields or in the object's position.
 */
#pragma once
// Small components shared by the runtime tests.
#include <string>
#include <vector>

#include "platform/core/Runtime.h"

namespace stomp::testing {

// Counts calls of its operations and remembers their arguments.
class Counter : public Component {
  STOMP_COMPONENT(Counter)
 public:
  static void registerOperations(OperationBuilder<Counter>& ops) {
    ops.add("tick", &Counter::tick)
        .add("add", &Counter::add)
        .add("scale", &Counter::scale)
        .add("say", &Counter::say)
        .add("flag", &Counter::flag)
        .add("moveTo", &Counter::moveTo)
        .add("ApplyDamage", &Counter::ApplyDamage);
  }
  void tick() {
    ++ticks;
    // Keeps the runtime's time of each call, so a test can check when ticks came as well as how
    // many.
    tickTimes.push_back(runtime().time().time);
  }
  void add(int v) { total += v; }
  void scale(float f) { factor *= f; }
  void say(std::string s) { said.push_back(s); }
  void flag(bool b) { flags.push_back(b); }
  void moveTo(Vec3 p) { transform().setPosition(p); }
  void ApplyDamage(float d) { damage += d; }

  int ticks = 0;
  std::vector<double> tickTimes;
  int total = 0;
  // Starts at 1 because scale() multiplies into it.
  float factor = 1.0f;
  float damage = 0.0f;
  std::vector<std::string> said;
  std::vector<bool> flags;
};

}  // namespace stomp::testing
