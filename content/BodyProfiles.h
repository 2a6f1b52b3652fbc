#pragma once
// The look of each species' body, one row per species in the order of the species table:
// the girth of its torso, the taper of neck and tail, the head and jaw, the limbs, its colours
// and the features that tell it from the others at a glance. Sizes are in body widths (the
// model builder's width of the species' torso), half-sizes where they name a width or height.
#include <span>
#include <string_view>

#include "platform/core/Math.h"

namespace stomp::body {

enum class Pattern : uint8_t { Plain, Stripes, Spots };

struct BodyProfile {
  std::string_view prefix;
  // Torso: half width and height at the hips, mid-belly (which hangs by bellyDrop) and chest.
  float hipWidth, hipHeight;
  float bellyWidth, bellyHeight, bellyDrop;
  float chestWidth, chestHeight;
  // Neck radius where it leaves the chest and under the head.
  float neckBase, neckTop;
  // Head: half width and height at the skull, length to the snout's tip, the snout's size as a
  // share of the skull, the jaw's half depth.
  float headWidth, headHeight, headLength, snout, jawDepth;
  // Tail radius at its root and at its tip, and how far the tip reaches past the last bone.
  float tailBase, tailTip, tailReach;
  // Limbs: thigh, shin and foot radius of the hind legs, the fore limbs' radius, digits.
  float thigh, shin, foot, arm;
  int toes, fingers;
  float square;  // superellipse exponent of the torso (2 an ellipse, more a boxier belly)
  Vec3 back, belly, markings, keratin;
  Pattern pattern;
  // Features, zero when absent; heights in body widths.
  float sail = 0;         // a fin along the back
  float plates = 0;       // two rows of plates along back and tail
  float tailSpikes = 0;   // spikes on the tail's end
  float shoulderSpikes = 0;
  float armour = 0;       // a studded shell over the back
  float club = 0;         // a bony club at the tail's tip
  float frill = 0;        // a shield behind the skull
  float frillSpikes = 0;  // spikes round the frill's rim
  float browHorns = 0;    // a pair over the eyes
  float noseHorn = 0;
  float eyeHorns = 0;     // short horns over the eyes, pointing up and out
  float tubeCrest = 0;    // a tube swept back from the skull
  float twinCrests = 0;   // two thin blades along the skull
  float crest = 0;        // one blade on the skull (forward share in crestForward)
  float crestBack = 0;    // a blade swept back past the skull
  float dome = 0;         // a thick bony dome on the skull
  float beak = 0;         // a keratin beak on the snout
  float wings = 0;        // membranes on the wing bones
  float noseBump = 0;     // a raised nose
};

// All rows, in the species table's order.
std::span<const BodyProfile> profiles();
// The row of a species prefix; the first row (with a logged error) when there is none.
const BodyProfile& profileFor(std::string_view prefix);

}  // namespace stomp::body
