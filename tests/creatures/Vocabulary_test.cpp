// Every state of every species' vocabulary is played from the keyboard and mouse. For each
// species a breadth-first search over its animator graph finds, for each state, a chain of
// transitions from the rest stance and, for each link, keys that satisfy its conditions
// through the species' own input tables; the chain is then played on a live creature, with
// those keys held, until the state plays.
#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "creatures/CreatureFixture.h"
#include "platform/animation/AnimatorController.h"

using namespace stomp;
using stomp::test::animOf;
using stomp::test::CreatureWorld;

namespace {

// What a player holds: keys, the left button, and whether a rider has set "Idle" to 100.
struct Hold {
  species::Keys keys;
  bool left = false;
  bool ride = false;
  std::string text;
};

std::vector<Hold> candidates() {
  struct Move {
    const char* text;
    bool W, S, A, D, Space, Shift, Ctrl;
  };
  static constexpr Move moves[] = {
      {"", 0, 0, 0, 0, 0, 0, 0},         {"W", 1, 0, 0, 0, 0, 0, 0},          {"S", 0, 1, 0, 0, 0, 0, 0},
      {"A", 0, 0, 1, 0, 0, 0, 0},        {"D", 0, 0, 0, 1, 0, 0, 0},          {"Space", 0, 0, 0, 0, 1, 0, 0},
      {"Left Shift", 0, 0, 0, 0, 0, 1, 0}, {"Left Ctrl", 0, 0, 0, 0, 0, 0, 1}, {"Space+W", 1, 0, 0, 0, 1, 0, 0},
      {"Space+S", 0, 1, 0, 0, 1, 0, 0},  {"Left Shift+W", 1, 0, 0, 0, 0, 1, 0}, {"Left Ctrl+W", 1, 0, 0, 0, 0, 0, 1},
      {"Left Shift+Space+W", 1, 0, 0, 0, 1, 1, 0},
  };
  std::vector<Hold> out;
  for (int ride = 0; ride <= 1; ++ride)
    for (int left = 0; left <= 1; ++left)
      for (int idle = 0; idle <= 9; ++idle)  // 9: E
        for (const Move& m : moves) {
          if (ride && (idle || m.text[0])) continue;  // a rider's 100 holds only with no key
          Hold h;
          h.keys.W = m.W, h.keys.S = m.S, h.keys.A = m.A, h.keys.D = m.D;
          h.keys.Space = m.Space, h.keys.Shift = m.Shift, h.keys.Ctrl = m.Ctrl;
          std::string t = m.text;
          auto join = [&](const std::string& k) { t = t.empty() ? k : t + "+" + k; };
          if (idle == 9) h.keys.E = true, join("E");
          else if (idle > 0) h.keys.digit[idle] = true, join(std::to_string(idle));
          h.left = left;
          if (left) join("left mouse");
          h.ride = ride;
          if (ride) join("Idle 100 by a rider");
          h.text = t.empty() ? "nothing" : t;
          out.push_back(h);
        }
  return out;
}

// The parameters that input writes (the controller's own input mapping tables).
struct Params {
  float State, Idle, Attack, Rise;
};
Params paramsOf(const species::Row& r, const Hold& h) {
  Params p{};
  p.State = static_cast<float>(species::stateFor(r.scheme, h.keys));
  const int idle = species::idleFor(r.idleMap, h.keys);
  p.Idle = h.ride ? 100.0f : idle == species::kNoIdleKey ? 0.0f : static_cast<float>(idle);
  const bool attack = r.attack == species::AttackParam::Attack || r.attack == species::AttackParam::AttackInt;
  p.Attack = attack && h.left ? 1.0f : 0.0f;
  p.Rise = r.attack == species::AttackParam::Rise && h.left ? 1.0f : 0.0f;
  return p;
}

// Whether a held input satisfies a transition's conditions. "Onground" follows the body and is
// met by waiting; the town's "run" and "attack" are no keyboard input.
bool satisfies(const AnimatorTransition& t, const Params& p) {
  for (const TransitionCondition& c : t.conditions) {
    float v;
    if (c.parameterName == "State") v = p.State;
    else if (c.parameterName == "Idle") v = p.Idle;
    else if (c.parameterName == "Attack") v = p.Attack;
    else if (c.parameterName == "Rise") v = p.Rise;
    else if (c.parameterName == "Onground") continue;
    else v = 0.0f;
    if (!c.holds(v)) return false;
  }
  return true;
}

bool keyFree(const AnimatorTransition& t) {
  for (const TransitionCondition& c : t.conditions)
    if (c.parameterName != "Onground") return false;
  return true;
}

struct Link {
  int to;
  int hold;  // index into candidates; -1: keep holding what the last link held
};

void apply(CreatureWorld& w, Creature* c, const Hold& h) {
  Input& in = w.input();
  in.setKey("W", h.keys.W);
  in.setKey("S", h.keys.S);
  in.setKey("A", h.keys.A);
  in.setKey("D", h.keys.D);
  in.setKey("Space", h.keys.Space);
  in.setKey("Left Shift", h.keys.Shift);
  in.setKey("Left Ctrl", h.keys.Ctrl);
  in.setKey("E", h.keys.E);
  for (int d = 1; d <= 8; ++d) in.setKey(std::to_string(d), h.keys.digit[d]);
  in.setMouseButton(MouseButton::Left, h.left);
  if (h.ride) animOf(c).setInteger("Idle", 100);
}

}  // namespace

TEST(Vocabulary, EveryStateOfEverySpeciesIsPlayedFromInput) {
  const std::vector<Hold> holds = candidates();
  int reachedTotal = 0;
  for (const species::Row& r : species::rows()) {
    const AnimatorLayer& l = creatureController(r)->layer(0);
    const std::string pre = std::string(r.prefix) + "|";
    std::vector<Params> params;
    for (const Hold& h : holds) params.push_back(paramsOf(r, h));

    // Search: the first way to each state, links chosen with the simplest input that works.
    const int start = l.defaultState;
    std::vector<int> from(l.states.size(), -2);
    std::vector<Link> via(l.states.size(), {-1, -1});
    from[static_cast<size_t>(start)] = -1;
    std::deque<int> queue{start};
    while (!queue.empty()) {
      const int s = queue.front();
      queue.pop_front();
      const std::vector<int>& out = l.state(s).transitions;
      for (size_t oi = 0; oi < out.size(); ++oi) {
        const AnimatorTransition& t = l.transitions[static_cast<size_t>(out[oi])];
        if (from[static_cast<size_t>(t.to)] != -2) continue;
        int hold = -1;
        bool contested = !keyFree(t);
        for (size_t e = 0; e < oi; ++e) {
          const AnimatorTransition& before = l.transitions[static_cast<size_t>(out[e])];
          contested = contested || (!before.hasExitTime && !keyFree(before));
        }
        if (contested) {
          // The input must make this transition the first of the state's to fire.
          auto first = [&](const Params& p) {
            if (!satisfies(t, p)) return false;
            for (size_t e = 0; e < oi; ++e) {
              const AnimatorTransition& before = l.transitions[static_cast<size_t>(out[e])];
              if (!before.hasExitTime && !keyFree(before) && satisfies(before, p)) return false;
            }
            return true;
          };
          for (size_t i = 0; i < holds.size() && hold < 0; ++i)
            if (first(params[i])) hold = static_cast<int>(i);
          if (hold < 0) continue;
        }
        from[static_cast<size_t>(t.to)] = s;
        via[static_cast<size_t>(t.to)] = {t.to, hold};
        queue.push_back(t.to);
      }
    }

    CreatureWorld w;
    Creature* c = w.make(r.className);
    const float dt = 1.0f / 50;
    for (std::string_view n : species::words(r.vocabulary)) {
      const std::string full = pre + std::string(n);
      const int target = l.findState(full);
      ASSERT_GE(target, 0) << full << " is not in the graph";
      if (from[static_cast<size_t>(target)] == -2) {
        ADD_FAILURE() << full << ": no transition chain from " << l.state(start).name << " answers input";
        continue;
      }
      std::vector<Link> chain;
      for (int s = target; s != start; s = from[static_cast<size_t>(s)]) chain.insert(chain.begin(), via[static_cast<size_t>(s)]);

      // Back to the rest stance, standing still on the ground, nothing held.
      apply(w, c, Hold{});
      Animator& a = animOf(c);
      a.setInteger("Idle", 0);
      a.play(l.state(start).name);
      c->transform().setPosition(Vec3(0.0f));
      c->transform().setRotation(Quat(1, 0, 0, 0));
      c->velZ = c->velY = c->ang = 0;
      c->isdead = false;
      w.frames(2, dt);

      std::ostringstream path;
      path << l.state(start).name;
      int held = -1;
      bool ok = true;
      for (const Link& k : chain) {
        if (k.hold >= 0) held = k.hold;
        const Hold& h = held >= 0 ? holds[static_cast<size_t>(held)] : Hold{};
        path << " -[" << h.text << "]-> " << l.state(k.to).name;
        bool there = false;
        for (int i = 0; i < 600 && !there; ++i) {
          apply(w, c, h);
          w.rt.frame(dt);
          const std::string_view cur = a.currentStateInfo().name, next = a.nextStateInfo().name;
          there = cur == l.state(k.to).name || next == l.state(k.to).name;
        }
        if (!there) {
          ok = false;
          break;
        }
      }
      EXPECT_TRUE(ok) << full << " not played along " << path.str() << " (playing "
                      << a.currentStateInfo().name << ")";
      reachedTotal += ok;
    }
  }
  EXPECT_GT(reachedTotal, 26 * 20);
}
