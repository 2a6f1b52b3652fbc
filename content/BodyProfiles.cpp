/*
 * Holds the table of body proportions, features and colours for 26 species and looks rows up by
 * prefix. Shared shape functions fill a whole profile, makeRows copies one per species, sets its
 * colours and pattern, then overrides single fields. The table is built once, on the first call of
 * profiles, and is read-only after that. profileFor searches it in order and falls back to the
 * first row, so the order of the rows matters.
 */
#include "content/BodyProfiles.h"

#include <array>

#include "platform/core/Log.h"

namespace stomp::body {

namespace {

// Turns 0..255 channels into 0..1, so 225 becomes about 0.88.
constexpr Vec3 rgb(int r, int g, int b) { return Vec3(r / 255.0f, g / 255.0f, b / 255.0f); }

// Shapes that many rows share, adjusted per species below.
BodyProfile theropod(std::string_view prefix) {
  // The empty braces give every field its default first, so features that are not set here or in a
  // row keep that default.
  BodyProfile p{};
  p.prefix = prefix;
  p.hipWidth = 0.5f, p.hipHeight = 0.68f;
  p.bellyWidth = 0.62f, p.bellyHeight = 0.85f, p.bellyDrop = 0.18f;
  p.chestWidth = 0.52f, p.chestHeight = 0.7f;
  p.neckBase = 0.42f, p.neckTop = 0.27f;
  p.headWidth = 0.3f, p.headHeight = 0.34f, p.headLength = 1.25f, p.snout = 0.62f, p.jawDepth = 0.14f;
  p.tailBase = 0.45f, p.tailTip = 0.04f, p.tailReach = 0.0f;
  p.thigh = 0.34f, p.shin = 0.16f, p.foot = 0.13f, p.arm = 0.09f;
  p.toes = 3, p.fingers = 2;
  p.square = 2.2f;
  p.keratin = rgb(225, 215, 190);
  // Only a starting value: add overwrites the pattern for each row, so changing it in a shape
  // function does not alter the table.
  p.pattern = Pattern::Stripes;
  return p;
}

// A lighter build for the small, quick bipeds.
BodyProfile slender(std::string_view prefix) {
  // Keeps theropod's head, arms, toes, fingers, tail tip and ring exponent; only the trunk, neck,
  // tail base and legs get thinner.
  BodyProfile p = theropod(prefix);
  p.hipWidth = 0.4f, p.hipHeight = 0.52f;
  p.bellyWidth = 0.48f, p.bellyHeight = 0.64f, p.bellyDrop = 0.12f;
  p.chestWidth = 0.42f, p.chestHeight = 0.54f;
  p.neckBase = 0.34f, p.neckTop = 0.22f;
  p.tailBase = 0.36f;
  p.thigh = 0.28f, p.shin = 0.13f, p.foot = 0.11f;
  return p;
}

// Replaces nearly all of theropod's numbers, arm going from 0.09 to 0.22 and fingers from 2 to 4.
// Only tailReach and the keratin colour come through, so edits to those two in theropod reach
// these rows as well.
BodyProfile quadruped(std::string_view prefix) {
  BodyProfile p = theropod(prefix);
  p.hipWidth = 0.58f, p.hipHeight = 0.66f;
  p.bellyWidth = 0.72f, p.bellyHeight = 0.75f, p.bellyDrop = 0.2f;
  p.chestWidth = 0.6f, p.chestHeight = 0.62f;
  p.neckBase = 0.4f, p.neckTop = 0.28f;
  p.headWidth = 0.3f, p.headHeight = 0.3f, p.headLength = 1.0f, p.snout = 0.6f, p.jawDepth = 0.12f;
  p.tailBase = 0.42f, p.tailTip = 0.04f;
  p.thigh = 0.3f, p.shin = 0.17f, p.foot = 0.15f, p.arm = 0.22f;
  p.toes = 4, p.fingers = 4;
  p.square = 2.4f;
  p.pattern = Pattern::Spots;
  return p;
}

// Built on quadruped, from which just the ring exponent of 2.4 and the keratin colour remain. The
// neck narrows from 0.42 to 0.16, where quadruped goes from 0.4 to 0.28.
BodyProfile sauropod(std::string_view prefix) {
  BodyProfile p = quadruped(prefix);
  p.hipWidth = 0.6f, p.hipHeight = 0.65f;
  p.bellyWidth = 0.72f, p.bellyHeight = 0.78f, p.bellyDrop = 0.15f;
  p.chestWidth = 0.64f, p.chestHeight = 0.72f;
  p.neckBase = 0.42f, p.neckTop = 0.16f;
  p.headWidth = 0.18f, p.headHeight = 0.18f, p.headLength = 0.7f, p.snout = 0.75f, p.jawDepth = 0.07f;
  p.tailBase = 0.42f, p.tailTip = 0.03f, p.tailReach = 0.6f;
  p.thigh = 0.27f, p.shin = 0.2f, p.foot = 0.19f, p.arm = 0.21f;
  p.toes = 3, p.fingers = 1;
  p.pattern = Pattern::Plain;
  return p;
}

// Takes only the keratin colour from theropod. It is the one shape that sets wings, so rows built
// on it get them without asking.
BodyProfile flyer(std::string_view prefix) {
  BodyProfile p = theropod(prefix);
  p.hipWidth = 0.34f, p.hipHeight = 0.34f;
  p.bellyWidth = 0.44f, p.bellyHeight = 0.44f, p.bellyDrop = 0.06f;
  p.chestWidth = 0.44f, p.chestHeight = 0.44f;
  p.neckBase = 0.22f, p.neckTop = 0.15f;
  p.headWidth = 0.2f, p.headHeight = 0.25f, p.headLength = 1.5f, p.snout = 0.25f, p.jawDepth = 0.08f;
  p.tailBase = 0.12f, p.tailTip = 0.02f, p.tailReach = 0.2f;
  p.thigh = 0.14f, p.shin = 0.07f, p.foot = 0.07f, p.arm = 0.07f;
  p.toes = 3, p.fingers = 3;
  p.square = 2.0f;
  p.wings = 1.0f;
  p.pattern = Pattern::Plain;
  return p;
}

std::array<BodyProfile, 26> makeRows() {
  // The size must match the number of add calls below, now 26, and the array in profiles. One call
  // too many would write past the end; one too few would leave a default row at the back.
  std::array<BodyProfile, 26> r{};
  size_t n = 0;
  // Takes the profile by value, stores it in the next slot and returns a reference to that slot.
  // The edits after each call therefore change the table itself; the array never reallocates, so
  // the reference stays good.
  auto add = [&](BodyProfile p, Vec3 back, Vec3 belly, Vec3 marks, Pattern pattern) -> BodyProfile& {
    p.back = back, p.belly = belly, p.markings = marks, p.pattern = pattern;
    r[n] = p;
    return r[n++];
  };
  {  // a horned hunter
    BodyProfile& p = add(theropod("Carn"), rgb(150, 48, 38), rgb(225, 190, 150), rgb(70, 25, 20), Pattern::Stripes);
    // As the first row, this is also what profileFor returns for an unknown prefix, so moving it
    // changes that fallback.
    p.headLength = 1.05f, p.snout = 0.72f, p.headHeight = 0.4f, p.eyeHorns = 0.4f, p.arm = 0.08f;
  }
  {  // a long crocodile snout
    BodyProfile& p = add(theropod("Bary"), rgb(95, 110, 70), rgb(215, 205, 160), rgb(50, 60, 35), Pattern::Spots);
    // Compared with theropod the head is longer (1.6 for 1.25) but lower (0.27 for 0.34), and the
    // snout value drops from 0.62 to 0.42.
    p.headLength = 1.6f, p.snout = 0.42f, p.headHeight = 0.27f, p.headWidth = 0.26f, p.arm = 0.13f, p.fingers = 3;
  }
  {  // the king: a huge head, tiny arms
    BodyProfile& p = add(theropod("Rex"), rgb(110, 85, 60), rgb(220, 200, 165), rgb(60, 40, 28), Pattern::Stripes);
    p.headWidth = 0.48f, p.headHeight = 0.58f, p.headLength = 1.7f, p.snout = 0.72f, p.jawDepth = 0.24f;
    // The neck is widened along with the head, its top from 0.27 to 0.42, while arm falls from
    // 0.09 to 0.07.
    p.neckBase = 0.52f, p.neckTop = 0.42f, p.thigh = 0.42f, p.shin = 0.2f, p.foot = 0.16f, p.arm = 0.07f;
    p.bellyWidth = 0.7f, p.bellyHeight = 0.92f;
  }
  {  // a sail and a long snout
    BodyProfile& p = add(theropod("Spino"), rgb(70, 95, 110), rgb(210, 200, 175), rgb(170, 70, 50), Pattern::Stripes);
    // Shares its snout, head width and arm values with the Bary row; the sail of 2.0 is the
    // largest in the table.
    p.sail = 2.0f, p.headLength = 1.7f, p.snout = 0.42f, p.headHeight = 0.28f, p.headWidth = 0.26f, p.arm = 0.13f, p.fingers = 3, p.noseBump = 0.08f;
  }
  {  // a thick dome on the skull
    BodyProfile& p = add(theropod("Pachy"), rgb(120, 110, 60), rgb(225, 215, 170), rgb(90, 60, 30), Pattern::Spots);
    p.dome = 0.45f, p.headLength = 0.85f, p.snout = 0.55f, p.headWidth = 0.34f, p.headHeight = 0.36f, p.arm = 0.1f, p.fingers = 3;
    // Repeats theropod's thigh of 0.34, so a change to the shared value would leave this row as it
    // is.
    p.thigh = 0.34f, p.beak = 0.2f;
  }
  {  // a vast long-necked giant
    BodyProfile& p = add(sauropod("Arge"), rgb(115, 105, 95), rgb(200, 190, 170), rgb(80, 70, 60), Pattern::Stripes);
    // Only the belly and hips grow; the chest stays at sauropod's 0.64. The stripes come from the
    // add call, as sauropod itself is plain.
    p.bellyWidth = 0.8f, p.hipWidth = 0.66f;
  }
  {  // shoulders high, a bump on the nose
    BodyProfile& p = add(sauropod("Brach"), rgb(90, 120, 100), rgb(205, 205, 175), rgb(60, 80, 65), Pattern::Plain);
    // The chest height of 0.8 now exceeds both the hips (0.65) and the belly (0.78), which puts
    // the bulk at the front.
    p.noseBump = 0.14f, p.chestHeight = 0.8f, p.chestWidth = 0.7f;
  }
  {  // plates in front, spikes behind
    BodyProfile& p = add(quadruped("Kent"), rgb(150, 120, 60), rgb(225, 210, 160), rgb(90, 60, 30), Pattern::Stripes);
    // The only row with shoulderSpikes. Its plates value of 0.7 is under half of the Steg row's
    // 1.5.
    p.plates = 0.7f, p.tailSpikes = 1.2f, p.shoulderSpikes = 1.0f, p.beak = 0.2f, p.headLength = 0.8f, p.headWidth = 0.24f, p.headHeight = 0.24f;
  }
  {  // an armoured tank with a club
    BodyProfile& p = add(quadruped("Anky"), rgb(125, 100, 70), rgb(200, 180, 140), rgb(80, 60, 40), Pattern::Spots);
    // Widths go up and heights down together, so the belly turns from nearly round (0.72 by 0.75)
    // to broad and flat (0.98 by 0.6).
    p.hipWidth = 0.82f, p.bellyWidth = 0.98f, p.chestWidth = 0.82f, p.hipHeight = 0.55f, p.bellyHeight = 0.6f, p.chestHeight = 0.52f;
    p.armour = 0.25f, p.club = 0.55f, p.headWidth = 0.4f, p.headHeight = 0.32f, p.headLength = 0.85f, p.snout = 0.8f, p.beak = 0.15f;
    // A higher exponent than quadruped's 2.4 makes the cross-section boxier, and the tail ends
    // thicker, at 0.09 for 0.04.
    p.tailBase = 0.34f, p.tailTip = 0.09f, p.eyeHorns = 0.2f, p.square = 3.0f;
  }
  {  // two rows of tall plates, a spiked tail
    BodyProfile& p = add(quadruped("Steg"), rgb(110, 125, 70), rgb(215, 210, 160), rgb(150, 80, 40), Pattern::Stripes);
    // Head width and height both drop from 0.3 to 0.17, while the next line raises the hips from
    // 0.66 to 0.82.
    p.plates = 1.5f, p.tailSpikes = 1.3f, p.headLength = 0.75f, p.snout = 0.55f, p.headWidth = 0.17f, p.headHeight = 0.17f, p.jawDepth = 0.07f;
    p.beak = 0.2f, p.hipHeight = 0.82f, p.bellyHeight = 0.82f;
  }
  {  // a frill crowned with spikes and a tall nose horn
    BodyProfile& p = add(quadruped("Styra"), rgb(160, 110, 60), rgb(230, 210, 170), rgb(100, 60, 30), Pattern::Stripes);
    // The only row with frillSpikes. Its noseHorn of 0.9 compares with 0.35 in the Tric row, which
    // has browHorns instead.
    p.frill = 0.85f, p.frillSpikes = 1.0f, p.noseHorn = 0.9f, p.beak = 0.25f, p.headWidth = 0.36f, p.headHeight = 0.36f, p.headLength = 1.1f;
  }
  {  // three horns and a wide frill
    BodyProfile& p = add(quadruped("Tric"), rgb(80, 110, 120), rgb(210, 205, 180), rgb(40, 60, 70), Pattern::Spots);
    p.frill = 1.1f, p.browHorns = 1.2f, p.noseHorn = 0.35f, p.beak = 0.25f, p.headWidth = 0.38f, p.headHeight = 0.38f, p.headLength = 1.2f;
  }
  {  // a small frill and a parrot's beak
    BodyProfile& p = add(quadruped("Proto"), rgb(170, 150, 90), rgb(235, 225, 190), rgb(120, 90, 50), Pattern::Spots);
    // Head length is not set, so it stays at quadruped's 1.0; the frill is the smallest of the
    // three rows that have one.
    p.frill = 0.65f, p.beak = 0.32f, p.headWidth = 0.32f, p.headHeight = 0.34f;
  }
  {  // a beaked plant-eater on its hind legs
    BodyProfile& p = add(theropod("Igua"), rgb(85, 120, 70), rgb(215, 215, 170), rgb(50, 75, 40), Pattern::Stripes);
    // Starts from theropod, not quadruped, and so keeps its leg values; only arm and fingers are
    // raised, to 0.14 and 4.
    p.beak = 0.3f, p.headLength = 1.1f, p.snout = 0.6f, p.arm = 0.14f, p.fingers = 4, p.bellyWidth = 0.7f;
  }
  {  // a low sail along back and tail
    BodyProfile& p = add(theropod("Oura"), rgb(140, 90, 110), rgb(225, 205, 195), rgb(90, 50, 70), Pattern::Stripes);
    p.sail = 0.8f, p.beak = 0.25f, p.headLength = 1.1f, p.arm = 0.13f, p.fingers = 4, p.noseBump = 0.1f;
  }
  {  // a long hollow crest
    BodyProfile& p = add(theropod("Para"), rgb(70, 100, 130), rgb(215, 210, 190), rgb(200, 150, 60), Pattern::Stripes);
    // The only row with tubeCrest. Beak, arm and fingers stay close to the Oura row's, without its
    // sail.
    p.tubeCrest = 1.9f, p.beak = 0.28f, p.headLength = 1.1f, p.arm = 0.13f, p.fingers = 4;
  }
  {  // a great fin-backed reptile
    BodyProfile& p = add(quadruped("Dime"), rgb(120, 70, 90), rgb(210, 185, 170), rgb(200, 140, 60), Pattern::Stripes);
    p.sail = 1.9f, p.headLength = 1.1f, p.snout = 0.7f, p.headHeight = 0.34f, p.toes = 5, p.fingers = 5;
    // Heights fall below quadruped's while the widths stay, so the trunk is wider than tall: 0.72
    // by 0.55 at the belly.
    p.hipHeight = 0.5f, p.bellyHeight = 0.55f, p.chestHeight = 0.5f, p.bellyDrop = 0.12f;
  }
  {  // a feathered hunter with killing claws
    BodyProfile& p = add(slender("Rap"), rgb(170, 120, 60), rgb(235, 220, 180), rgb(90, 55, 25), Pattern::Stripes);
    p.headLength = 1.1f, p.snout = 0.55f, p.arm = 0.14f, p.fingers = 3, p.thigh = 0.3f, p.tailTip = 0.07f;
  }
  {  // twin crests on the skull
    BodyProfile& p = add(slender("Dilo"), rgb(120, 130, 60), rgb(225, 220, 170), rgb(180, 60, 40), Pattern::Spots);
    // Apart from twinCrests, colours and pattern, this row has the same numbers as Comp, so tune
    // the two together if they should stay alike.
    p.twinCrests = 0.42f, p.headLength = 1.1f, p.snout = 0.55f, p.arm = 0.12f, p.fingers = 3;
  }
  {  // a toothless beak and a crest
    BodyProfile& p = add(slender("Ovi"), rgb(90, 110, 140), rgb(225, 225, 210), rgb(60, 70, 100), Pattern::Plain);
    p.crest = 0.4f, p.beak = 0.45f, p.headLength = 0.75f, p.snout = 0.6f, p.arm = 0.14f, p.fingers = 3;
  }
  {  // big eyes, a slim runner
    BodyProfile& p = add(slender("Troo"), rgb(110, 90, 70), rgb(225, 210, 190), rgb(60, 45, 35), Pattern::Spots);
    // The head is made taller than the 0.34 that slender passes on from theropod.
    p.headLength = 1.05f, p.snout = 0.5f, p.arm = 0.12f, p.fingers = 3, p.headHeight = 0.38f;
  }
  {  // a small quick hunter
    BodyProfile& p = add(slender("Comp"), rgb(100, 130, 70), rgb(225, 225, 180), rgb(60, 80, 40), Pattern::Stripes);
    p.headLength = 1.1f, p.snout = 0.55f, p.arm = 0.12f, p.fingers = 3;
  }
  {  // an ostrich on a long neck
    BodyProfile& p = add(theropod("Galli"), rgb(150, 130, 100), rgb(235, 225, 205), rgb(100, 80, 60), Pattern::Plain);
    // Uses theropod rather than slender, so the trunk stays heavier, yet the neck ends up thinner
    // than slender's: 0.32 to 0.2 against 0.34 to 0.22.
    p.beak = 0.4f, p.headLength = 0.9f, p.snout = 0.5f, p.neckBase = 0.32f, p.neckTop = 0.2f, p.arm = 0.12f, p.fingers = 3;
    p.headWidth = 0.24f, p.headHeight = 0.26f;
  }
  {  // a flyer with a big toothy head
    BodyProfile& p = add(flyer("Dimo"), rgb(60, 70, 90), rgb(200, 195, 180), rgb(200, 110, 40), Pattern::Stripes);
    // Undoes part of flyer's long, narrow head: length 1.5 becomes 1.0 and snout 0.25 becomes
    // 0.55.
    p.headLength = 1.0f, p.snout = 0.55f, p.headHeight = 0.34f, p.headWidth = 0.24f;
  }
  {  // a giant flyer with a tall crest
    BodyProfile& p = add(flyer("Quet"), rgb(130, 130, 125), rgb(230, 230, 220), rgb(190, 60, 50), Pattern::Plain);
    // The longest head and the largest beak value in the table; the snout stays at flyer's 0.25.
    p.crest = 0.55f, p.beak = 0.6f, p.headLength = 1.9f;
  }
  {  // a flyer with a crest swept back
    BodyProfile& p = add(flyer("Ptera"), rgb(150, 100, 70), rgb(235, 220, 200), rgb(90, 55, 35), Pattern::Plain);
    // Uses crestBack, a separate field from the crest of the Quet and Ovi rows, and is the only
    // row to do so.
    p.crestBack = 1.0f, p.beak = 0.55f, p.headLength = 1.6f;
  }
  return r;
}

}  // namespace

std::span<const BodyProfile> profiles() {
  // A function-local static is built on first use, once even with several threads, and lasts until
  // the program ends, so the span and references into it stay valid.
  static const std::array<BodyProfile, 26> rows = makeRows();
  return rows;
}

const BodyProfile& profileFor(std::string_view prefix) {
  // The match is exact and case-sensitive: "Rex" is found, "rex" or a longer name is not. With a
  // repeated prefix the earlier row would win.
  for (const BodyProfile& p : profiles())
    if (p.prefix == prefix) return p;
  // An unknown species is logged on every call but still gets a usable body, so callers need no
  // check for a missing profile.
  Log::error("no body profile for species " + std::string(prefix) + ", drawn as the first");
  return profiles()[0];
}

}  // namespace stomp::body
