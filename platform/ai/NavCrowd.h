#pragma once
// The navigation surface of a scene and the crowd that walks it: every NavAgent in the scene
// joins this crowd, which steers them around each other each fixed step. The crowd steps
// before the physics world, so a knocked body's new place is read back into its agent.
#include <memory>
#include <vector>

#include "platform/ai/NavMesh.h"
#include "platform/core/Component.h"

class dtCrowd;

namespace stomp {

class NavAgent;

/// The crowd the agents of one surface walk in, stepped once a frame with local avoidance.
class NavCrowd : public Component {
  STOMP_COMPONENT(NavCrowd)
 public:
  /// An empty crowd with no surface yet.
  NavCrowd();
  ~NavCrowd() override;

  /// Most agents one crowd holds.
  static constexpr int kMaxAgents = 256;

  /// Binds the surface; agents already in the crowd are dropped and join again.
  void setMesh(std::shared_ptr<NavMesh> mesh);
  /// The surface it walks on.
  const std::shared_ptr<NavMesh>& mesh() const { return mesh_; }
  /// The underlying Detour crowd; null before a surface is set.
  dtCrowd* crowd() const { return crowd_; }
  /// Agents in the crowd now.
  int agentCount() const { return static_cast<int>(agents_.size()) - free_; }

  /// Steps the crowd by dt (fixedUpdate does this each fixed step).
  void step(float dt);
  void fixedUpdate() override;

 private:
  friend class NavAgent;
  int join(NavAgent& agent);
  void leave(int index);

  std::shared_ptr<NavMesh> mesh_;
  dtCrowd* crowd_ = nullptr;
  std::vector<NavAgent*> agents_;  // by crowd index; null where free
  int free_ = 0;
};

}  // namespace stomp
