/*
 * Holds the constant table of creature species and answers questions about it. Each row joins
 * shared pieces, such as state names, bone chains, speeds, posing weights and sound cues, and the
 * lookups hand out pointers or views into that static data. Lists are plain strings of names split
 * by spaces, which words cuts apart and listHas searches. bonePaths and boundBoneCount both read a
 * row's chains and have to agree. The input tables turn held keys into state and idle codes by a
 * scheme or map number, and runCode and jumpCode repeat codes from stateFor, so they must change
 * together.
 */
#include "creatures/Species.h"

#include <string>

#include "vocabulary/Roster.h"

// Rows leave their trailing members to the defaults the structs declare.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace stomp::species {

namespace {

// Takes the weights in the order p, y, r, b. M(0, -1, 0, 1) is thus -1 for y and +1 for b. A
// posing row names a bone chain, its first and last index, and then one such mix for each of the
// axes x, y and z.
constexpr Mix M(float p, float y, float r, float b) { return Mix{p, y, r, b}; }
constexpr Mix kZero{};

// [SECTION] posing rows (the rows' axes: x pitch, y roll, z bend)

constexpr PoseRow kCarnRows[] = {
    {Bone::Spine, 0, 0, M(-1, 0, 0, 0), kZero, kZero},
    {Bone::Spine, 1, 2, M(-1, 0, 0, 0), kZero, M(0, -1, 0, -1)},
    {Bone::Neck, 0, 2, M(-1, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, -1)},
    {Bone::Head, 0, 0, M(-1, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, -1)},
    {Bone::Tail, 1, 6, kZero, kZero, M(0, 0, 0, 1)},
};
// Shared by rap_cs, dilo_cs, ovi_cs and troo_cs, so an edit here changes all four. The index
// ranges end where kRapChains ends: spine 5, neck 3 and tail 11. The tail carries b with the
// opposite sign to the spine and neck, and the two arms take p on different axes.
constexpr PoseRow kRapRows[] = {
    {Bone::Spine, 0, 5, M(-1, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 1)},
    {Bone::Neck, 0, 3, M(-1, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 1)},
    {Bone::Head, 0, 0, M(-1, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 1)},
    {Bone::Tail, 0, 11, kZero, kZero, M(0, 0, 0, -1)},
    {Bone::Arm1, 0, 0, M(8, 0, 0, 0), kZero, kZero},
    {Bone::Arm2, 0, 0, kZero, M(8, 0, 0, 0), kZero},
};
// Equal to kRapRows except for the tail, which stops at 8 because kCompChains has no tail bone
// beyond that.
constexpr PoseRow kCompRows[] = {
    {Bone::Spine, 0, 5, M(-1, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 1)},
    {Bone::Neck, 0, 3, M(-1, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 1)},
    {Bone::Head, 0, 0, M(-1, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 1)},
    {Bone::Tail, 0, 8, kZero, kZero, M(0, 0, 0, -1)},
    {Bone::Arm1, 0, 0, M(8, 0, 0, 0), kZero, kZero},
    {Bone::Arm2, 0, 0, kZero, M(8, 0, 0, 0), kZero},
};
// The bend of the neck is uneven. The p weights from the first neck bone to the head are -10, -4,
// -4, 2 and 1, together -15, so a small p moves the head a long way; galli_cs's row therefore
// limits pitch to 5 either way. There are no arm rows, as kGalliChains leaves the arms flag out.
constexpr PoseRow kGalliRows[] = {
    {Bone::Spine, 0, 5, kZero, kZero, M(0, 0, 0, 1)},
    {Bone::Neck, 0, 0, M(-10, 0, 0, 0), M(0, 0, 1, 0), M(0, -2, 0, 1)},
    {Bone::Neck, 1, 2, M(-4, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 1)},
    {Bone::Neck, 3, 3, M(2, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 1)},
    {Bone::Head, 0, 0, M(1, 0, 0, 0), M(0, 0, 1, 0), M(0, -2, 0, 1)},
    {Bone::Tail, 0, 11, kZero, kZero, M(0, 0, 0, -1)},
};
// kent, anky, steg (tails 0 … 8; anky's chain stops at 5, the extra bones are never bound)
constexpr PoseRow kKentRows[] = {
    {Bone::Neck, 0, 3, M(1, 0, 0, 0), M(0, 0, -1, 0), M(0, -1, 0, 1)},
    {Bone::Head, 0, 0, M(1, 0, 0, 0), M(0, 0, -1, 0), M(0, -1, 0, 1)},
    {Bone::Spine, 0, 2, kZero, kZero, M(0, 0, 0, 1)},
    {Bone::Tail, 0, 8, kZero, kZero, M(0, 0, 0, -1)},
};
// Same weights as kKentRows, but the tail range ends at 5 to match kAnkyChains. steg_cs has the
// longer tail and uses kKentRows.
constexpr PoseRow kAnkyRows[] = {
    {Bone::Neck, 0, 3, M(1, 0, 0, 0), M(0, 0, -1, 0), M(0, -1, 0, 1)},
    {Bone::Head, 0, 0, M(1, 0, 0, 0), M(0, 0, -1, 0), M(0, -1, 0, 1)},
    {Bone::Spine, 0, 2, kZero, kZero, M(0, 0, 0, 1)},
    {Bone::Tail, 0, 5, kZero, kZero, M(0, 0, 0, -1)},
};
// Follows kDimeChains, which has one spine bone more and one neck bone fewer than kKentChains:
// spine 0 to 3 and neck 0 to 2.
constexpr PoseRow kDimeRows[] = {
    {Bone::Neck, 0, 2, M(1, 0, 0, 0), M(0, 0, -1, 0), M(0, -1, 0, 1)},
    {Bone::Head, 0, 0, M(1, 0, 0, 0), M(0, 0, -1, 0), M(0, -1, 0, 1)},
    {Bone::Spine, 0, 3, kZero, kZero, M(0, 0, 0, 1)},
    {Bone::Tail, 0, 8, kZero, kZero, M(0, 0, 0, -1)},
};
// Used by igua_cs and para_cs. Here r also enters the x and z axes, and the y axis takes y instead
// of r, so looking sideways and rolling are blended over all three axes of the neck and head.
constexpr PoseRow kIguaRows[] = {
    {Bone::Neck, 0, 3, M(1, 0, 1, 0), M(0, -1, 0, 0), M(0, -1, 1, 1)},
    {Bone::Head, 0, 0, M(1, 0, 1, 0), M(0, -1, 0, 0), M(0, -1, 1, 1)},
    {Bone::Spine, 0, 2, kZero, kZero, M(0, 0, 0, 1)},
    {Bone::Tail, 0, 8, kZero, kZero, M(0, 0, 0, -1)},
};
// The first three neck bones take nothing on z; the sideways turn by y starts only at neck bone 3
// and goes on in the head. The b weight sits on the y axis in the neck, unlike in the other
// quadrupeds.
constexpr PoseRow kOuraRows[] = {
    {Bone::Neck, 0, 2, M(1, 0, 0, 0), M(0, -1, 0, 1), kZero},
    {Bone::Neck, 3, 3, M(1, 0, 0, 0), M(0, -1, 0, 1), M(0, -1, 0, 0)},
    {Bone::Head, 0, 0, M(1, 0, 0, 0), M(0, -1, 0, 1), M(0, -1, 0, 0)},
    {Bone::Spine, 0, 2, kZero, kZero, M(0, 0, 0, 1)},
    {Bone::Tail, 0, 8, kZero, kZero, M(0, 0, 0, -1)},
};
// Differs from kKentRows only in the sign of r in the neck and head.
constexpr PoseRow kStyraRows[] = {
    {Bone::Neck, 0, 3, M(1, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 1)},
    {Bone::Head, 0, 0, M(1, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 1)},
    {Bone::Spine, 0, 2, kZero, kZero, M(0, 0, 0, 1)},
    {Bone::Tail, 0, 8, kZero, kZero, M(0, 0, 0, -1)},
};
// Differs from kStyraRows only in the sign of p, so the two can't share a table.
constexpr PoseRow kTricRows[] = {
    {Bone::Neck, 0, 3, M(-1, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 1)},
    {Bone::Head, 0, 0, M(-1, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 1)},
    {Bone::Spine, 0, 2, kZero, kZero, M(0, 0, 0, 1)},
    {Bone::Tail, 0, 8, kZero, kZero, M(0, 0, 0, -1)},
};
// The neck, head and tail equal kStyraRows. The spine bends more towards the front of the chain:
// its b weights are 2, 1.5 and 1, a sum of 4.5 where the styra_cs spine has 3.
constexpr PoseRow kProtoRows[] = {
    {Bone::Neck, 0, 3, M(1, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 1)},
    {Bone::Head, 0, 0, M(1, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 1)},
    {Bone::Spine, 0, 0, kZero, kZero, M(0, 0, 0, 2)},
    {Bone::Spine, 1, 1, kZero, kZero, M(0, 0, 0, 1.5f)},
    {Bone::Spine, 2, 2, kZero, kZero, M(0, 0, 0, 1)},
    {Bone::Tail, 0, 8, kZero, kZero, M(0, 0, 0, -1)},
};
// Spreads the motion along 17 neck bones, little at the base and more towards the head. For bone i
// from 0 to 7 the p weight is 1 / (16 - 2i) and the y weight -1 / (8 - i): bone 3 has 1/10 and
// -1/5. From bone 8 on both are full. The b weight joins at bone 7, and r stops after bone 10.
constexpr PoseRow kArgeRows[] = {
    {Bone::Neck, 0, 0, M(1.f / 16, 0, 0, 0), M(0, 0, 1, 0), M(0, -1.f / 8, 0, 0)},
    {Bone::Neck, 1, 1, M(1.f / 14, 0, 0, 0), M(0, 0, 1, 0), M(0, -1.f / 7, 0, 0)},
    {Bone::Neck, 2, 2, M(1.f / 12, 0, 0, 0), M(0, 0, 1, 0), M(0, -1.f / 6, 0, 0)},
    {Bone::Neck, 3, 3, M(1.f / 10, 0, 0, 0), M(0, 0, 1, 0), M(0, -1.f / 5, 0, 0)},
    {Bone::Neck, 4, 4, M(1.f / 8, 0, 0, 0), M(0, 0, 1, 0), M(0, -1.f / 4, 0, 0)},
    {Bone::Neck, 5, 5, M(1.f / 6, 0, 0, 0), M(0, 0, 1, 0), M(0, -1.f / 3, 0, 0)},
    {Bone::Neck, 6, 6, M(1.f / 4, 0, 0, 0), M(0, 0, 1, 0), M(0, -1.f / 2, 0, 0)},
    {Bone::Neck, 7, 7, M(0.5f, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 1)},
    {Bone::Neck, 8, 10, M(1, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 1)},
    {Bone::Neck, 11, 16, M(1, 0, 0, 0), kZero, M(0, -1, 0, 1)},
    {Bone::Head, 0, 0, M(1, 0, 0, 0), kZero, M(0, -1, 0, 1)},
    {Bone::Spine, 0, 2, kZero, kZero, M(0, 0, 0, 1)},
    {Bone::Tail, 0, 8, kZero, kZero, M(0, 0, 0, -1)},
};
// Divides the same 17 neck bones into zones instead of fading the weights: 0 to 3 take everything,
// 4 to 9 only r, 10 to 12 p and y, and 13 to 16 only y. The ranges meet without gap or overlap; an
// overlap would name a bone twice.
constexpr PoseRow kBrachRows[] = {
    {Bone::Neck, 0, 3, M(-1, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 1)},
    {Bone::Neck, 4, 9, kZero, M(0, 0, 1, 0), kZero},
    {Bone::Neck, 10, 12, M(-1, 0, 0, 0), kZero, M(0, -1, 0, 0)},
    {Bone::Neck, 13, 16, kZero, kZero, M(0, -1, 0, 0)},
    {Bone::Head, 0, 0, M(-1, 0, 0, 0), M(0, 0, 1, 0), M(0, -1, 0, 0)},
    {Bone::Spine, 0, 2, kZero, kZero, M(0, 0, 0, 1)},
    {Bone::Tail, 0, 8, kZero, kZero, M(0, 0, 0, -1)},
};
// Flyers pose root, wings, neck and tail in the flight engine (creatures/Flight.cpp).

// [SECTION] sounds

constexpr FixedCue kCarnCues[] = {
    {"Growl", "Carn1|Carn2", "", 1, 1.25f, 1, 1},
    {"Atk", "Carn3|Carn4", "", 1, 1.25f, 1, 1},
    {"Bite", "Bite", "", 0.75f, 1, 0.5f, 0.5f},
    {"Sniff", "Sniff1", "", 1, 1.25f, 0.5f, 0.5f},
    {"Eat", "Swallow", "", 1, 1.25f, 0.1f, 0.1f},
    {"Sleep", "Idlecarn", "", 1, 1.25f, 0.25f, 0.25f},
    {"Step", "Medstep", "Medsplash", 1, 1.25f, 0.5f, 0.75f},
    {"Die", "Largestep", "Largesplash", 1, 1.25f, 1, 1, true},
};
// The same cues as kCarnCues with bary_cs's own calls. A bar separates the clips that belong to
// one cue.
constexpr FixedCue kBaryCues[] = {
    {"Growl", "Bary1|Bary2", "", 1, 1.25f, 1, 1},
    {"Atk", "Bary3|Bary4", "", 1, 1.25f, 1, 1},
    {"Bite", "Bite", "", 0.75f, 1, 0.5f, 0.5f},
    {"Sniff", "Sniff1", "", 1, 1.25f, 0.5f, 0.5f},
    {"Eat", "Swallow", "", 1, 1.25f, 0.1f, 0.1f},
    {"Sleep", "Idlecarn", "", 1, 1.25f, 0.25f, 0.25f},
    {"Step", "Medstep", "Medsplash", 1, 1.25f, 0.5f, 0.75f},
    {"Die", "Largestep", "Largesplash", 1, 1.25f, 1, 1, true},
};
// The first string is the name flightStep passes to PlaySound, so the nine names Step, Sniff,
// Growl, Atk, Bite, Wind, Eat, Sleep and Die all have to be here for both fixed-step flyers. Each
// clip also stands in the row's own sound list, and a new clip has to be added in both places.
constexpr FixedCue kDimoCues[] = {
    {"Growl", "Dimo1|Dimo3", "", 1.5f, 1.75f, 1, 1},
    {"Atk", "Dimo2", "", 1.5f, 1.75f, 1, 1},
    {"Bite", "Bite", "", 1.5f, 1.75f, 0.5f, 0.5f},
    {"Sniff", "Sniff2", "", 1.5f, 1.75f, 0.5f, 0.5f},
    {"Wind", "Wind", "", 1, 1.25f, 0.5f, 0.5f},
    {"Eat", "Swallow", "", 3, 3.25f, 0.1f, 0.1f},
    {"Sleep", "Idlecarn", "", 3, 3.25f, 0.25f, 0.25f},
    {"Step", "Smallstep", "Smallsplash", 1, 1.25f, 0.3f, 0.6f},
    {"Die", "Medstep", "Medsplash", 0.8f, 1, 1, 1, true},
};
// Bite uses Bigstep because quet_cs's sound list holds no Bite clip.
constexpr FixedCue kQuetCues[] = {
    {"Growl", "Quet2", "", 1, 1.25f, 1, 1},
    {"Atk", "Quet1|Quet3", "", 1, 1.25f, 1, 1},
    {"Bite", "Bigstep", "", 1, 1.25f, 0.5f, 0.5f, false, true},
    {"Sniff", "Sniff2", "", 1, 1.25f, 0.5f, 0.5f},
    {"Wind", "Wind", "", 1, 1.25f, 0.5f, 0.5f},
    {"Eat", "Swallow", "", 1, 1.25f, 0.1f, 0.1f},
    {"Sleep", "Idlecarn", "", 1, 1.25f, 0.25f, 0.25f},
    {"Step", "Medstep", "Medsplash", 1, 1.25f, 0.3f, 0.6f},
    {"Die", "Bigstep", "Largesplash", 1, 1.25f, 1, 1, true},
};
// Two growl cues, each with its own pair of calls. There is no Sniff cue, and galli_cs's sound
// list has no sniff clip either.
constexpr FixedCue kGalliCues[] = {
    {"GrowlA", "Galli1|Galli2", "", 1, 1.25f, 1, 1},
    {"GrowlB", "Galli3|Galli4", "", 1, 1.25f, 1, 1},
    {"Bite", "Bite", "", 1, 1.25f, 0.75f, 0.75f},
    {"Eat", "Swallow", "", 3, 3.5f, 0.025f, 0.025f},
    {"Sleep", "Idlecarn", "", 3, 3.5f, 0.025f, 0.025f},
    {"Step", "Smallstep", "Smallsplash", 1, 1.25f, 0.3f, 0.6f},
    {"Die", "Smallstep", "Smallsplash", 0.8f, 1, 1, 1, true},
};
// One clip may serve several cues: Troo6 is in Growl and AtkA, and Troo4 is in AtkB and Call.
constexpr FixedCue kTrooCues[] = {
    {"Growl", "Troo5|Troo6", "", 1, 1.25f, 1, 1},
    {"AtkA", "Troo3|Troo6", "", 1, 1.25f, 1, 1},
    {"AtkB", "Troo1|Troo2|Troo4", "", 1, 1.25f, 1, 1},
    {"Call", "Troo4", "", 0.9f, 1.1f, 1, 1},
    {"Bite", "Bite", "", 1, 1.25f, 0.5f, 0.5f},
    {"Eat", "Swallow", "", 3, 3.5f, 0.025f, 0.025f},
    {"Sleep", "Idlecarn", "", 3, 3.5f, 0.05f, 0.05f},
    {"Step", "Smallstep", "Smallsplash", 1, 1.25f, 0.3f, 0.6f},
    {"Die", "Smallstep", "Smallsplash", 0.8f, 1, 1, 1, true},
};
// Hit and Die share their clips and numbers. The final true on Die makes that cue latch; Hit is
// without it.
constexpr FixedCue kIguaCues[] = {
    {"Growl", "Igua1|Igua2|Igua3", "", 1, 1.25f, 1, 1},
    {"Chew", "Chew", "", 1, 1.25f, 0.1f, 0.1f},
    {"Sniff", "Sniff2", "", 1, 1.25f, 0.5f, 0.5f},
    {"Sleep", "Idleherb", "", 1, 1.25f, 0.25f, 0.25f},
    {"Step", "Medstep", "Medsplash", 1, 1.25f, 0.3f, 0.6f},
    {"Die", "Largestep", "Largesplash", 1, 1.25f, 1, 1, true},
    {"Hit", "Largestep", "Largesplash", 1, 1.25f, 1, 1},
};
constexpr FixedCue kOuraCues[] = {
    {"Growl", "Oura1|Oura2|Oura3", "", 1, 1.25f, 1, 1},
    {"Chew", "Chew", "", 1, 1.25f, 0.1f, 0.1f},
    {"Sniff", "Sniff2", "", 1, 1.25f, 0.5f, 0.5f},
    {"Sleep", "Idleherb", "", 1, 1.25f, 0.25f, 0.25f},
    {"Step", "Medstep", "Medsplash", 1, 1.25f, 0.3f, 0.6f},
    {"Die", "Largestep", "Largesplash", 1, 1.25f, 1, 1, true},
    {"Hit", "Largestep", "Largesplash", 1, 1.25f, 1, 1},
};
constexpr FixedCue kKentCues[] = {
    {"Growl", "Kent1|Kent2|Kent3", "", 1, 1.25f, 1, 1},
    {"Chew", "Chew", "", 1, 1.25f, 0.1f, 0.1f},
    {"Sniff", "Sniff2", "", 1, 1.25f, 0.5f, 0.5f},
    {"Sleep", "Idleherb", "", 1, 1.25f, 0.25f, 0.25f},
    {"Step", "Medstep", "Medsplash", 1, 1.25f, 0.3f, 0.6f},
    {"Die", "Largestep", "Largesplash", 1, 1.25f, 1, 1, true},
};
// Die uses the medium step and splash, as pachy_cs's sound list holds no large ones.
constexpr FixedCue kPachyCues[] = {
    {"Growl", "Pachy1|Pachy3", "", 1, 1.25f, 1, 1},
    {"Atk", "Pachy2|Pachy4", "", 1, 1.25f, 1, 1},
    {"Chew", "Chew", "", 1, 1.25f, 0.1f, 0.1f},
    {"Sniff", "Sniff2", "", 1, 1.25f, 0.5f, 0.5f},
    {"Sleep", "Idleherb", "", 1, 1.25f, 0.25f, 0.25f},
    {"Step", "Medstep", "Medsplash", 1, 1.25f, 0.3f, 0.6f},
    {"Die", "Medstep", "Medsplash", 1, 1.25f, 1, 1, true},
};
// Slip names a clip that styra_cs and tric_cs also list; among the fixed-step cue tables only this
// one and kStyraCues have the cue.
constexpr FixedCue kProtoCues[] = {
    {"Growl", "Proto1|Proto2|Proto3|Proto4", "", 1, 1.25f, 1, 1},
    {"Chew", "Chew", "", 1, 1.25f, 0.1f, 0.1f},
    {"Sniff", "Sniff2", "", 1.2f, 1.5f, 0.25f, 0.25f},
    {"Sleep", "Idleherb", "", 1.5f, 1.75f, 0.5f, 0.5f},
    {"Slip", "Slip", "Largesplash", 1, 1.25f, 0.5f, 0.5f},
    {"Step", "Medstep", "Medsplash", 1, 1.25f, 0.3f, 0.6f},
    {"Die", "Largestep", "Largesplash", 1.5f, 1.75f, 1, 1, true},
};
constexpr FixedCue kStyraCues[] = {
    {"Growl", "Styra1|Styra2|Styra3|Styra4", "", 1, 1.25f, 1, 1},
    {"Chew", "Chew", "", 1, 1.25f, 0.1f, 0.1f},
    {"Sniff", "Sniff2", "", 1.2f, 1.5f, 0.25f, 0.25f},
    {"Sleep", "Idleherb", "", 1.5f, 1.75f, 0.5f, 0.5f},
    {"Slip", "Slip", "Largesplash", 1, 1.25f, 0.5f, 0.5f},
    {"Step", "Medstep", "Medsplash", 1, 1.25f, 0.3f, 0.6f},
    {"Die", "Largestep", "Largesplash", 1.5f, 1.75f, 1, 1, true},
};
// No Sniff cue here, since arge_cs's sound list has no sniff clip. Its footsteps use the large
// clips that other species keep for their fall.
constexpr FixedCue kArgeCues[] = {
    {"Growl", "Arge1|Arge2|Arge3|Arge4", "", 1, 1.25f, 1, 1},
    {"Chew", "Chew", "", 1, 1.25f, 0.1f, 0.1f},
    {"Sleep", "Idleherb", "", 1, 1.25f, 0.25f, 0.25f},
    {"Step", "Largestep", "Largesplash", 1, 1.25f, 0.3f, 0.6f},
    {"Hit", "Largestep", "Largesplash", 1, 1.25f, 1.5f, 1.5f, true},
    // Nothing cues "Hit": the death sound is the one that latches.
    {"Die", "Largestep", "Largesplash", 1, 1.25f, 1, 1, true},
};

// Expands to a list of frame cues for one species. P has to be a string literal, because P "5"
// relies on the joining of neighbouring literals: "Rap" "5" becomes "Rap5". Each cue has three
// frame slots, with -1 in those it doesn't use. A state may appear in several cues, as AttackA
// does with its call on frame 2 and its bite on frame 12. The body has no comma at its end, so the
// braces around the macro stay with the caller.
#define RAP_CALLS(P, SNIFF)                                                               \
  {"StandB", {15, -1, -1}, SNIFF, 1.1f, 1.25f, 0.1f},                           \
      {"StandC", {2, -1, -1}, P "5", 0.9f, 1.1f, 0.75f},                           \
      {"StandD", {1, 8, 16}, P "4", 0.9f, 1.1f, 0.75f},                            \
      {"StandE", {6, 12, 18}, "Bite", 0.9f, 1.1f, 0.25f},                          \
      {"EatA", {16, -1, -1}, "Bite", 1, 1.5f, 0.75f},                              \
      {"StandEat", {3, -1, -1}, "Swallow", 2, 2.5f, 0.5f},                         \
      {"AttackA AttackB", {2, -1, -1}, P "1", 1, 1.25f, 0.75f},                    \
      {"AttackA AttackB", {12, -1, -1}, "Bite", 1, 1.25f, 0.75f},                  \
      {"RunAttackA", {2, -1, -1}, P "2", 1, 1.25f, 0.75f},                         \
      {"RunAttackA", {15, -1, -1}, "Bite", 1, 1.25f, 0.75f},                       \
      {"RunAttackB", {3, -1, -1}, P "1", 1, 1.25f, 0.75f},                         \
      {"RunAttackB", {15, -1, -1}, "Bite", 1, 1.25f, 0.75f},                       \
      {"JumpLoopAttack", {15, -1, -1}, "Bite", 1, 1.25f, 0.5f},                    \
      {"JumpAttack", {3, -1, -1}, P "3", 1, 1.25f, 0.75f},                         \
      {"OnDinoAttack GroundAttack", {3, -1, -1}, P "1", 1, 1.25f, 0.75f},          \
      {"OnDinoAttack GroundAttack", {5, -1, -1}, "Bite", 1, 1.25f, 0.75f},         \
      {"WalkGrowl", {2, -1, -1}, P "6", 1, 1.25f, 0.75f},                          \
      {"Walk WalkGrowl", {10, 25, -1}, "step", 1.1f, 1.25f, 0.25f},                \
      {"WalkToStand StandToWalk RunToStand", {15, 25, -1}, "step", 1.1f, 1.25f, 0.25f}, \
      {"Steps+", {5, 20, -1}, "step", 1.1f, 1.25f, 0.1f},                          \
      {"Steps-", {12, 26, -1}, "step", 1.1f, 1.25f, 0.1f},                         \
      {"Strafe- Strafe+", {12, 26, -1}, "step", 1.1f, 1.25f, 0.25f},               \
      {"StepsGrowl+ StepsGrowl-", {4, -1, -1}, P "5", 1, 1.25f, 0.75f},            \
      {"RunGrowl", {2, -1, -1}, P "6", 1, 1.25f, 0.75f},                           \
      {"Run RunGrowl", {10, 25, -1}, "step", 1.1f, 1.25f, 0.5f},                   \
      {"StandJumpUp RunJumpUp", {4, -1, -1}, SNIFF, 1.5f, 2, 0.5f},             \
      {"StandJumpDown RunJumpDown", {4, -1, -1}, "step", 0.75f, 1, 0.75f},         \
      {"Die", {4, -1, -1}, P "6", 0.75f, 1, 0.75f, true},                          \
      {"Die", {20, -1, -1}, "step", 0, 0, 0.75f, true},                            \
      {"Rise", {1, -1, -1}, P "2", 1, 1.25f, 0.75f}

// The rows the table gives for rap_cs, and the same pattern for the other small bipeds.
constexpr FrameCue kRapCues[] = {RAP_CALLS("Rap", "Sniff1")};
constexpr FrameCue kDiloCues[] = {RAP_CALLS("Dilo", "Sniff1")};
// Passes Idlecarn where the others pass Sniff1, because ovi_cs's sound list has no sniff clip.
constexpr FrameCue kOviCues[] = {RAP_CALLS("Ovi", "Idlecarn")};
#undef RAP_CALLS

// Written out instead of using RAP_CALLS: comp_cs has only five calls, no sniff or swallow clip,
// and no WalkGrowl or Steps states. The numbering of its calls differs too, with Comp2 for the
// death and Comp5 for getting up.
constexpr FrameCue kCompCues[] = {
    {"Walk Walk- Run", {10, 25, -1}, "step", 1.1f, 1.25f, 0.25f},
    {"AttackA AttackB RunAttackA RunAttackB", {2, -1, -1}, "Comp1", 1, 1.25f, 0.75f},
    {"AttackA AttackB RunAttackA RunAttackB", {12, -1, -1}, "Bite", 1, 1.25f, 0.75f},
    {"StandC", {2, -1, -1}, "Comp3", 0.9f, 1.1f, 0.75f},
    {"StandD", {1, 16, -1}, "Comp4", 0.9f, 1.1f, 0.75f},
    {"StandJumpDown RunJumpDown", {4, -1, -1}, "step", 0.75f, 1, 0.75f},
    {"Die", {4, -1, -1}, "Comp2", 0.75f, 1, 0.75f, true},
    {"Rise", {1, -1, -1}, "Comp5", 1, 1.25f, 0.75f},
};

// The large per-frame species: steps on the footfalls of their walk and run, calls on stands
// and attacks. `V` is the species' call clip prefix.
#define BIG_CUES(V, STEP)                                                                  \
  {"Walk Walk- WalkGrowl Step1 Step2 Step1- Step2-", {8, 23, -1}, STEP, 1, 1.25f, 0.5f},   \
      {"Run RunGrowl", {6, 21, -1}, STEP, 1, 1.25f, 0.75f},                               \
      {"Stand1B Stand2C WalkGrowl RunGrowl", {2, -1, -1}, V "1", 1, 1.25f, 1},             \
      {"Stand1Attack Stand2Attack RunAttackA RunAttackB WalkAttack StepAttack1 StepAttack2 " \
       "AttackLoop AttackC",                                                               \
       {4, -1, -1}, V "2", 1, 1.25f, 1},                                                   \
      {"Die Die1 Die2", {3, -1, -1}, V "2", 0.75f, 1, 1, true},                            \
      {"Die Die1 Die2", {20, -1, -1}, STEP, 1, 1.25f, 1, true},                             \
      {"Rise1 Rise2", {3, -1, -1}, V "1", 1, 1.25f, 1}

// BIG_CUES uses only calls 1 and 2 of a species, which is all that rex_cs and spino_cs list. Both
// name Bigstep directly as the step clip.
constexpr FrameCue kRexCues[] = {BIG_CUES("Rex", "Bigstep")};
constexpr FrameCue kSpinoCues[] = {BIG_CUES("Spino", "Bigstep")};
constexpr FrameCue kAnkyCues[] = {BIG_CUES("Anky", "step")};
constexpr FrameCue kStegCues[] = {BIG_CUES("Steg", "step")};
constexpr FrameCue kTricCues[] = {BIG_CUES("Tric", "step")};
constexpr FrameCue kParaCues[] = {BIG_CUES("Para", "step")};
constexpr FrameCue kDimeCues[] = {BIG_CUES("Dime", "step")};
// The reason the macro's death cues list Die next to Die1 and Die2: brach_cs has the single state
// Die, while the other species in this group have the numbered pair.
constexpr FrameCue kBrachCues[] = {BIG_CUES("Brach", "Largestep")};
#undef BIG_CUES

// ptera_cs: the dimo_cs cue pattern on the 30-step counter (frames doubled).
constexpr FrameCue kPteraCues[] = {
    {"Walk Walk- Strafe+ Strafe-", {10, 24, -1}, "step", 1, 1.25f, 0.3f},
    {"Run RunToFlight FlightToRun", {10, 12, -1}, "step", 1, 1.25f, 0.5f},
    {"Takeoff", {10, 12, -1}, "Sniff2", 1, 1.25f, 0.5f},
    {"Landing", {4, 6, -1}, "step", 1, 1.25f, 0.5f},
    {"StationaryGrowl", {10, -1, -1}, "Ptera1", 1, 1.25f, 1},
    {"AttackFly", {4, -1, -1}, "Ptera2", 1, 1.25f, 1},
    {"AttackFly", {16, -1, -1}, "Bite", 1, 1.25f, 0.5f},
    {"Stationary StationaryUp", {10, 12, -1}, "Sniff2", 1, 1.25f, 0.5f},
    {"FlightGrowl GlideGrowl", {12, -1, -1}, "Ptera1", 1, 1.25f, 1},
    {"Flight Dive Glide", {2, -1, -1}, "Wind", 1, 1.25f, 0.5f},
    {"Fall", {2, -1, -1}, "Ptera2", 1, 1.25f, 1},
    {"StandGrowl StandC", {4, -1, -1}, "Ptera1", 1, 1.25f, 1},
    {"SleepLoop", {2, -1, -1}, "Idlecarn", 1, 1.25f, 0.25f},
    {"Die1 Die2", {2, -1, -1}, "Ptera2", 0.75f, 1, 1, true},
    {"Die1 Die2", {22, -1, -1}, "Bigstep", 1, 1.25f, 1, true},
    {"Rise", {2, -1, -1}, "Ptera1", 1, 1.25f, 1},
};

// [SECTION] state vocabularies

constexpr std::string_view kCarnNames =
    "EatA EatB EatC Die1 Die2 SleepLoop Stand2B Stand2D Stand1A Stand2A WalkToStand2 RunToStand1 Step1+ Step2+ "
    "Step2ToStand1C Step2ToEatA Step2ToEatC Step1Attack Step2Attack Walk WalkGrowl Stand1ToWalk Stand2ToWalk Step1- "
    "Step2- Step1ToStand2B Step1ToStand2D Step1ToSleep Run RunGrowl RunAttackA RunAttackB WalkAttackA WalkAttackB "
    "Stand1ToRun Stand2ToRun Strafe1+ Strafe2- Strafe1- Strafe2+ Stand1B Stand1C Stand2C Stand1Attack Stand2Attack "
    "Rise1 Rise2 Stand2ToSleep SleepToStand2";
// Two names here differ only by a sign: StandToSleep and StandToSleep- are separate states. List
// searches compare whole names, so the sign matters.
constexpr std::string_view kPachyNames =
    "EatC Die SleepLoop StandC StandA Walk WalkGrowl Walk- WalkGrowl- Run RunGrowl RunAttack Strafe+ Strafe- EatA "
    "EatB StandB StandD StandAttack Rise StandToSleep StandToSleep-";
constexpr std::string_view kArgeNames =
    "EatB Sleep Die StandA Walk WalkGrowl Walk- WalkGrowl- Strafe+ Strafe- Run RunGrowl EatA SitB StandB RiseGrowl "
    "Rise- Rise Die- Sitting Rising SitA";
// The arge_cs vocabulary with RiseStand and EatC added at its end.
constexpr std::string_view kBrachNames =
    "EatB Sleep Die StandA Walk WalkGrowl Walk- WalkGrowl- Strafe+ Strafe- Run RunGrowl EatA SitB StandB RiseGrowl "
    "Rise- Rise Die- Sitting Rising SitA RiseStand EatC";
constexpr std::string_view kKentNames =
    "Stand2C EatC SleepLoop Die1 Die2 Stand1A Stand2A Walk WalkGrowl Step1 Step2 Step2ToWalk Step2ToEatA "
    "Step2ToEatC Step2ToStand1C Step1- Step2- Step1ToWalk- Walk- Step2-ToSit Step2-ToStand2C Strafe1+ Strafe2- "
    "Strafe1- Strafe2+ Run Step2ToRun RunGrowl Stand1ToAttackA Stand1ToAttackB EatA EatB SitGrowl AttackC "
    "AttackLoopGrowl Stand2ToAttack AttackToStand2 Stand1B Stand1C Stand2B Rise1 Rise2 Sitting+ Sitting- SitLoop";
// Serves anky_cs and steg_cs. Compared with kKentNames it has no AttackToStand2 but adds
// AttackLoop and Step2ToAttackB.
constexpr std::string_view kAnkyNames =
    "Stand2C EatC SleepLoop Die1 Die2 Stand1A Stand2A Walk WalkGrowl Step1 Step2 Step2ToWalk Step2ToEatA "
    "Step2ToEatC Step2ToStand1C Step1- Step2- Step1ToWalk- Walk- Step2-ToSit Step2-ToStand2C Strafe1+ Strafe2- "
    "Strafe1- Strafe2+ Run Step2ToRun RunGrowl Stand1ToAttackA Stand1ToAttackB EatA EatB SitGrowl AttackC "
    "AttackLoopGrowl Stand2ToAttack Stand1B Stand1C Stand2B Rise1 Rise2 Sitting+ Sitting- SitLoop AttackLoop "
    "Step2ToAttackB";
constexpr std::string_view kStyraNames =
    "Stand2C EatC SleepLoop Die1 Die2 Stand1A Stand2A EatA Walk WalkGrowl Step1 Step2 Step2ToWalk Step2ToEatA "
    "Step2ToEatC Step1ToStand2C Walk- WalkGrowl- Step1- Step2- Step1ToWalk- Step2-ToSit Step1-ToStand1C "
    "Step1-ToStand1D Strafe1+ Strafe2+ Strafe1- Strafe2- Run RunGrowl Step2ToRun RunAttackA Step1Attack Step2Attack "
    "RunAttackB EatB SitGrowl Stand1B Stand1C Stand1D Stand2B Stand1Attack Stand2Attack Rise1 Rise2 Sitting+ "
    "Sitting- SitLoop";
constexpr std::string_view kTricNames =
    "Die1 Die2 Rise1 Rise2 Sitting+ Sitting- SitLoop SitGrowl SleepLoop EatC Stand1A Stand2A EatA Walk Step2ToWalk "
    "WalkGrowl Step1 Step2 Step2ToEat Step1ToStand2C Step1- Step2- Step1ToWalk- Walk- Step2-ToSit Step1-ToStand1C "
    "Step1Attack Step2Attack Strafe1+ Strafe2- Strafe1- Strafe2+ Run Step2ToRun RunAttackA RunGrowl RunAttackB "
    "Stand1Attack Stand2Attack EatB Stand1B Stand1C Stand2B Stand2C";
constexpr std::string_view kProtoNames =
    "StandB EatC SleepLoop Die StandA EatA Walk WalkGrowl WalkAttack Walk- WalkGrowl- Strafe+ Strafe- Run "
    "RunAttackA RunGrowl RunAttackB EatB SitGrowl StandC StandD StandE Rise Sitting+ Sitting- SitLoop";
constexpr std::string_view kIguaNames =
    "Stand1D EatC Rise1 Rise2 Rise1- Rise2- Die1 Die2 Stand1A Rise1Stand Rise2Stand Walk WalkGrowl Step2ToWalk Step1 "
    "Step2 Rise1Step+ Rise2Step+ Step2ToEatA Step2ToEatC Walk- Step1ToWalk- Step1ToStand1D Step2-ToSit Rise1Step- "
    "Rise2Step- Step1- Step2- Strafe1+ Strafe2- Strafe1- Strafe2+ Run Step2ToRun RunGrowl EatA EatB SleepLoop "
    "SitGrowl Stand1B Stand1C Stand2B Stand2C Rise1Growl Rise2Growl Die1- Die2- Sitting+ Sitting- SitLoop";
// The igua_cs vocabulary plus Stand2A. It contains both Rise1 and Die1-, which mean different
// things here; isGetUp tells them apart by the row's attack kind.
constexpr std::string_view kParaNames =
    "Stand1D EatC Rise1 Rise2 Rise1- Rise2- Die1 Die2 Stand1A Rise1Stand Rise2Stand Walk WalkGrowl Step2ToWalk Step1 "
    "Step2 Rise1Step+ Rise2Step+ Step2ToEatA Step2ToEatC Walk- Step1ToWalk- Step1ToStand1D Step2-ToSit Rise1Step- "
    "Rise2Step- Step1- Step2- Strafe1+ Strafe2- Strafe1- Strafe2+ Run Step2ToRun RunGrowl EatA EatB SleepLoop "
    "SitGrowl Stand1B Stand1C Stand2B Stand2C Rise1Growl Rise2Growl Die1- Die2- Sitting+ Sitting- SitLoop Stand2A";
constexpr std::string_view kDimeNames =
    "Die1 Die2 Rise1 Rise2 Stand2ToSleep Stand2ToSleep- SleepLoop EatA EatB EatC Stand2C Step1 Step2 Step2ToStand1 "
    "Step2ToWalk Walk WalkGrowl Stand1A Stand2A Step1- Step2- Step1ToWalk- Step2ToWalk- Step1ToSleep Step1ToStand2 "
    "Step2ToEatA Step2ToEatC Walk- Strafe1- Strafe2+ Strafe1+ Strafe2- Run WalkAttack Step2ToRun RunGrowl "
    "StepAttack1 StepAttack2 Stand1B Stand2B Stand1C";
constexpr std::string_view kRapNames =
    "SleepLoop Sleep+ Sleep- Die StandJumpUp RunJumpUp JumpLoop JumpLoopAttack StandE EatA EatB StandEat "
    "GroundAttack Walk WalkGrowl WalkToStand RunToStand StandToWalk Steps+ StepsGrowl+ Steps- StepsGrowl- Strafe- "
    "Strafe+ Run RunGrowl RunAttackB JumpAttack RunAttackA OnDinoStand OnDinoAttack StandJumpDown RunJumpDown StandA "
    "StepsStand StandB StandC StandD AttackA AttackB Rise";
// The rap_cs vocabulary without OnDinoStand, OnDinoAttack, StandA, StepsStand and StandB.
constexpr std::string_view kTrooNames =
    "SleepLoop Sleep+ Sleep- Die StandJumpUp RunJumpUp JumpLoop JumpLoopAttack StandE EatA EatB StandEat "
    "GroundAttack Walk WalkGrowl WalkToStand RunToStand StandToWalk Steps+ StepsGrowl+ Steps- StepsGrowl- Strafe- "
    "Strafe+ Run RunGrowl RunAttackB JumpAttack RunAttackA StandJumpDown RunJumpDown StandC StandD AttackA AttackB "
    "Rise";
constexpr std::string_view kCompNames =
    "SleepLoop Sleep+ Sleep- Die StandJumpUp RunJumpUp JumpLoop JumpLoopAttack StandE EatA EatB StandEat "
    "GroundAttack Walk StandA Walk- Run RunGrowl RunAttackA RunAttackB Strafe- Strafe+ JumpAttack OnDinoStand "
    "OnDinoAttack StandJumpDown RunJumpDown StandB StandC StandD AttackA AttackB Rise";
constexpr std::string_view kGalliNames =
    "SleepLoop Die EatA EatB EatC Walk WalkGrowl StandToWalk WalkToStand Walk- Run RunGrowl RunJumpDown RunJumpUp "
    "Strafe- Strafe+ StandJumpUp JumpLoop RunToStand StandJumpDown SitGrowl StandC StandD Rise SitLoop Sitting+ "
    "Sitting-";
// Serves dimo_cs and quet_cs. Flight.cpp compares these names as text in its branches, in hovering
// and in cruising, so a renamed state would fall through to the branch that stops the body.
constexpr std::string_view kDimoNames =
    "EatA EatB EatC StandB SleepLoop Fall Die1 Die2 StandA Landing Walk Walk- Strafe+ Strafe- Run StandC AtkTakeoff "
    "Atk RunToFlight FlightToRun Takeoff Stationary StationaryUp StationaryGrowl AttackFly Dive Flight FlightGrowl "
    "Glide GlideGrowl StandGrowl Rise StandToSleep SleepToStand";
// Has the flight states of kDimoNames, but not EatA, EatB, EatC, AtkTakeoff or Atk.
constexpr std::string_view kPteraNames =
    "Die1 Die2 StandToSleep SleepToStand Rise SleepLoop Takeoff Landing RunToFlight StationaryUp Stationary "
    "StationaryGrowl Dive Glide GlideGrowl Flight FlightGrowl AttackFly Fall StandB Walk Walk- Strafe+ Strafe- Run "
    "FlightToRun StandA StandGrowl StandC";

// [SECTION] shared rows

constexpr std::string_view kCarnRest = "Die1 Die2 Rise1 Rise2 Stand2ToSleep SleepToStand2 SleepLoop";
// Shared by arge_cs and brach_cs. Die- is their way back up from death, as isGetUp shows.
constexpr std::string_view kSauroRest = "Sitting Rising SitA SitB Sleep Die Die-";
constexpr std::string_view kKentRest = "Die1 Die2 Rise1 Rise2 Sitting+ Sitting- SitLoop SitGrowl SleepLoop";
// Contains the get-up states Die1- and Die2- as well as the deaths. Rise1 and Rise2 stay out,
// since in these species they aren't the way up from death.
constexpr std::string_view kIguaRest = "Die1 Die2 Die1- Die2- Sitting+ Sitting- SitLoop SitGrowl SleepLoop";
constexpr std::string_view kRapRest = "SleepLoop Sleep+ Sleep- Die";
constexpr std::string_view kFlyRest = "Die1 Die2 StandToSleep SleepToStand Rise SleepLoop";
// The airborne states of the small bipeds. galli_cs writes its own shorter list, because its
// vocabulary has no JumpLoopAttack.
constexpr std::string_view kJumpNoSnap = "StandJumpUp RunJumpUp JumpLoop JumpLoopAttack";

// Positional: first and last bound spine, number of spines in the model, last neck, first and last
// tail, then the flags for arms, wings and the low-spine tail. All indices are inclusive. The
// model may have more spines than are bound: here 0 to 2 are bound, yet the neck hangs under
// spine3.
constexpr Chains kCarnChains{0, 2, 4, 2, 1, 6};
// Used by eight species, from kent_cs to para_cs, so a change has to fit all their skeletons.
constexpr Chains kKentChains{0, 2, 5, 3, 0, 8};
constexpr Chains kAnkyChains{0, 2, 5, 3, 0, 5};
// The 16 also identifies the two long-necked species in isGetUp, which tests for a last neck index
// of at least 10. Cutting this chain below that would change which state counts as getting up.
constexpr Chains kArgeChains{0, 2, 5, 16, 0, 8};
constexpr Chains kDimeChains{0, 3, 5, 2, 0, 8};
constexpr Chains kRapChains{0, 5, 6, 3, 0, 11, true};
constexpr Chains kCompChains{0, 5, 6, 3, 0, 8, true};
constexpr Chains kGalliChains{0, 5, 6, 3, 0, 11};
// A last index of -1 makes a chain empty, so no spine bones are bound for a flyer. The last flag
// sends the tail through the low spine and pelvis.
constexpr Chains kDimoChains{0, -1, 3, 3, 0, 5, false, true, true};
// Also used by ptera_cs. The tail is empty as well, so bonePaths returns no tail for either
// species.
constexpr Chains kQuetChains{0, -1, 3, 6, 0, -1, false, true};

constexpr Speeds kCarnSpeeds{{0.3f, 0.1f}, {-0.3f, 0.1f}, {0.5f, 0.1f}, {0.01f, 0.1f}, 0.5f, 0.1f};
constexpr Speeds kPachySpeeds{{0.2f, 0.1f}, {-0.175f, 0.1f}, {0.45f, 0.5f}, {0.001f, 0.1f}, 0.5f, 0.1f};
constexpr Speeds kArgeSpeeds{{0.085f, 0.1f}, {-0.085f, 0.1f}, {0.3f, 0.1f}, {0.01f, 0.1f}, 0.1f, 0.1f};
constexpr Speeds kKentSpeeds{{0.05f, 0.1f}, {-0.05f, 0.1f}, {0.2f, 0.1f}, {0.001f, 0.1f}, 0.1f, 0.1f};
constexpr Speeds kIguaSpeeds{{0.05f, 0.1f}, {-0.05f, 0.1f}, {0.4f, 0.1f}, {0.001f, 0.1f}, 0.1f, 0.1f};
// The only speeds that set a seventh value; the other sets leave that member at its default.
constexpr Speeds kStyraSpeeds{{0.05f, 0.25f}, {-0.05f, 0.1f}, {0.4f, 0.1f}, {0.001f, 0.1f}, 0.25f, 0.1f, 0.5f};
constexpr Speeds kProtoSpeeds{{0.05f, 0.1f}, {-0.05f, 0.1f}, {0.4f, 0.1f}, {0.001f, 0.1f}, 0.25f, 0.1f};
// Shared by galli_cs and troo_cs, the two fixed-step species among the jumpers.
constexpr Speeds kGalliSpeeds{{0.2f, 0.1f}, {-0.2f, 0.1f}, {0.8f, 0.15f}, {0.001f, 0.1f}, 0.1f, 0.1f};
// The per-frame series reaches these targets at rates per second (the rap pattern).
constexpr Speeds kRapSpeeds{{0.2f, 0.25f}, {-0.1f, 1.0f}, {0.75f, 1.0f}, {0.01f, 1.0f}, 0.0f, 0.0f};
constexpr Speeds kBigSpeeds{{0.3f, 0.25f}, {-0.3f, 0.25f}, {0.5f, 0.5f}, {0.01f, 1.0f}, 0.0f, 0.0f};
// Shared by the five per-frame quadrupeds other than brach_cs, which has its own set below.
constexpr Speeds kQuadSpeeds{{0.05f, 0.1f}, {-0.05f, 0.1f}, {0.3f, 0.4f}, {0.001f, 1.0f}, 0.0f, 0.0f};
constexpr Speeds kSauroSpeeds{{0.085f, 0.1f}, {-0.085f, 0.1f}, {0.3f, 0.3f}, {0.01f, 1.0f}, 0.0f, 0.0f};
// The flyers' flightStep doesn't read this set. It takes its speeds from flight::Numbers or from
// constants in its own branches, so changing a walk speed here doesn't change the walk there.
constexpr Speeds kFlySpeeds{{0.1f, 0.25f}, {-0.1f, 0.25f}, {0.4f, 0.5f}, {0.01f, 1.0f}, 0.5f, 0.1f};

// The parameters come in a different order from the members they fill: mass is given first but
// stored last. Yaw is limited to 25 either way and pitch to 12. pachy_cs uses this too, with a
// mass of 12 and its own rest list.
constexpr Posing carnPosing(float mass, std::string_view rest, float slide) {
  return {-25, 25, -12, 12, 8, 0.05f, 1.0f / 24, true, kCarnRows, rest, slide, mass};
}
// The rows are kept as a view, so the array passed in has to live as long as the table, as the
// static arrays above do. The snap value is 0.1 unless given; comp_cs passes 0.25.
constexpr Posing rapPosing(std::span<const PoseRow> rows, float slide, float snap = 0.1f) {
  return {-16, 16, -9, 9, -4, 0.05f, 1.0f / 24, false, rows, kRapRest, slide, 8, snap, kJumpNoSnap};
}
// Holds the hovering and cruising names of Flight.cpp plus Takeoff, Landing, RunToFlight and Fall.
// A new flight state has to be entered in each list that concerns it, because nothing links them.
constexpr std::string_view kFlyNoSnap =
    "Takeoff Landing RunToFlight StationaryUp Stationary StationaryGrowl Dive Glide GlideGrowl Flight FlightGrowl "
    "AttackFly Fall";
// Yaw and pitch become limits of equal size both ways: 20 and 15 give -20 to 20 and -15 to 15. The
// posing rows stay empty because poseFlyer turns the bones in code.
constexpr Posing flyPosing(float yaw, float pitch, float slide, float snap) {
  return {-yaw, yaw, -pitch, pitch, 16, 0.05f, 1.0f / 24, true, {}, kFlyRest, slide, 2, snap, kFlyNoSnap};
}

using S = Series;
using L = Layout;
using A = AttackParam;
using G = Ground;

// clang-format off
const Row kRows[] = {
  {"Carn", "carn_cs", S::FixedStep, L::ShortTail, kCarnChains, "Carnotaurus",
   "Medstep Medsplash Largestep Largesplash Idlecarn Bite Swallow Sniff1 Carn1 Carn2 Carn3 Carn4", kCarnNames,
   1, {2, 0.05f, 0.05f}, 1, false, A::Attack, "EatA EatB EatC Die1 Die2 SleepLoop Stand2B Stand2D",
   carnPosing(20, kCarnRest, 0.05f), G::Walker, kCarnSpeeds, kCarnCues, {}, "Medstep", "Medsplash"},
  {"Bary", "bary_cs", S::FixedStep, L::ShortTail, kCarnChains, "Baryonyx",
   "Medstep Medsplash Largestep Largesplash Idlecarn Bite Swallow Sniff1 Bary1 Bary2 Bary3 Bary4", kCarnNames,
   1, {2, 0.05f, 0.05f}, 1, false, A::Attack, "EatA EatB EatC Die1 Die2 SleepLoop Stand2B Stand2D",
   carnPosing(20, kCarnRest, 0.05f), G::Walker, kCarnSpeeds, kBaryCues, {}, "Medstep", "Medsplash"},
  {"Rex", "rex_cs", S::PerFrame, L::ShortTail, kCarnChains, "Tyrannosaurus Rex",
   "Bigstep Largesplash Idlecarn Carngrowl1 Carngrowl2 Bite Swallow Sniff1 Rex1 Rex2", kCarnNames,
   1, {2, 0.05f, 0.05f}, 1, false, A::Attack, "EatA EatB EatC Die1 Die2 SleepLoop Stand2B Stand2D",
   carnPosing(20, kCarnRest, 0.025f), G::Walker, kBigSpeeds, {}, kRexCues, "Bigstep", "Largesplash"},
  {"Spino", "spino_cs", S::PerFrame, L::ShortTail, kCarnChains, "Spinosaurus",
   "Bigstep Largesplash Idlecarn Carngrowl1 Carngrowl2 Bite Swallow Sniff1 Spino1 Spino2", kCarnNames,
   1, {2, 0.05f, 0.05f}, 1, false, A::Attack, "EatA EatB EatC Die1 Die2 SleepLoop Stand2B Stand2D",
   carnPosing(20, kCarnRest, 0.025f), G::Walker, kBigSpeeds, {}, kSpinoCues, "Bigstep", "Largesplash"},
  {"Pachy", "pachy_cs", S::FixedStep, L::ShortTail, kCarnChains, "Pachycephalosaurus",
   "Medstep Medsplash Sniff2 Chew Idleherb Pachy1 Pachy2 Pachy3 Pachy4", kPachyNames,
   8, {2, 0.05f, 0.05f}, 5, false, A::AttackInt, "EatC Die SleepLoop StandC",
   carnPosing(12, "StandToSleep SleepLoop StandToSleep- Die Rise", 0.05f), G::Walker, kPachySpeeds, kPachyCues, {},
   "Medstep", "Medsplash"},
  {"Arge", "arge_cs", S::FixedStep, L::PelvisTail, kArgeChains, "Argentinosaurus",
   "Largestep Largesplash Idleherb Chew Arge1 Arge2 Arge3 Arge4", kArgeNames,
   7, {0.5f, 0.025f, 0.025f}, 7, false, A::None, "EatB Sleep Die",
   {-12, 12, -10, 5, -16, 0.01f, 1.0f / 32, true, kArgeRows, kSauroRest, 0.05f, 20}, G::Walker, kArgeSpeeds,
   kArgeCues, {}, "Largestep", "Largesplash"},
  {"Brach", "brach_cs", S::PerFrame, L::PelvisTail, kArgeChains, "Brachiosaurus",
   "Largestep Largesplash Idleherb Chew Brach1 Brach2 Brach3 Brach4", kBrachNames,
   7, {0.5f, 0.025f, 0.025f}, 8, false, A::None, "EatB",
   {-15, 15, -5, 20, -32, 0.01f, 1.0f / 16, true, kBrachRows, kSauroRest, 0.025f, 20}, G::Walker, kSauroSpeeds,
   {}, kBrachCues, "Largestep", "Largesplash"},
  {"Kent", "kent_cs", S::FixedStep, L::PelvisTail, kKentChains, "Kentrosaurus",
   "Medstep Medsplash Sniff2 Chew Largestep Largesplash Idleherb Kent1 Kent2 Kent3", kKentNames,
   5, {1, 0.05f, 0.05f}, 4, false, A::Attack, "Stand2C EatC SleepLoop Die1 Die2",
   {-30, 30, -10, 15, -8, 0.05f, 1.0f / 32, false, kKentRows, kKentRest, 0.05f, 20}, G::Walker, kKentSpeeds,
   kKentCues, {}, "Medstep", "Medsplash"},
  {"Anky", "anky_cs", S::PerFrame, L::PelvisTail, kAnkyChains, "Ankylosaurus",
   "Medstep Medsplash Idleherb Sniff1 Chew Largestep Largesplash Anky1 Anky2 Anky3 Anky4", kAnkyNames,
   5, {1, 0.05f, 0.05f}, 4, false, A::Attack, "EatC",
   {-25, 25, -10, 15, -8, 0.05f, 1.0f / 32, false, kAnkyRows, kKentRest, 0.025f, 20}, G::Walker, kQuadSpeeds,
   {}, kAnkyCues, "Medstep", "Medsplash"},
  {"Steg", "steg_cs", S::PerFrame, L::PelvisTail, kKentChains, "Stegosaurus",
   "Medstep Medsplash Sniff2 Chew Largestep Largesplash Idleherb Steg1 Steg2 Steg3", kAnkyNames,
   5, {1, 0.05f, 0.05f}, 4, false, A::Attack, "EatC",
   {-30, 30, -10, 15, -8, 0.05f, 1.0f / 32, false, kKentRows, kKentRest, 0.025f, 20}, G::Walker, kQuadSpeeds,
   {}, kStegCues, "Medstep", "Medsplash"},
  {"Styra", "styra_cs", S::FixedStep, L::PelvisTail, kKentChains, "Styracosaurus",
   "Medstep Medsplash Sniff2 Chew Slip Largestep Largesplash Idleherb Styra1 Styra2 Styra3 Styra4", kStyraNames,
   6, {1.5f, 0.025f, 0.025f}, 1, false, A::Attack, "Stand2C EatC SleepLoop Die1 Die2",
   {-20, 20, -15, 15, -4, 0.05f, 1.0f / 16, false, kStyraRows, kKentRest, 0.05f, 20}, G::Walker, kStyraSpeeds,
   kStyraCues, {}, "Medstep", "Medsplash"},
  {"Tric", "tric_cs", S::PerFrame, L::PelvisTail, kKentChains, "Triceratops",
   "Medstep Medsplash Sniff2 Chew Slip Largestep Largesplash Idleherb Tric1 Tric2 Tric3 Tric4", kTricNames,
   6, {1.5f, 0.025f, 0.025f}, 4, false, A::Attack, "EatC",
   {-20, 20, -15, 15, -4, 0.05f, 1.0f / 16, false, kTricRows, kKentRest, 0.025f, 20}, G::Walker, kQuadSpeeds,
   {}, kTricCues, "Medstep", "Medsplash"},
  {"Proto", "proto_cs", S::FixedStep, L::PelvisTail, kKentChains, "Protoceratops",
   "Medstep Medsplash Sniff2 Chew Slip Largestep Largesplash Idleherb Proto1 Proto2 Proto3 Proto4", kProtoNames,
   7, {2, 0.05f, 0.1f}, 2, false, A::Attack, "StandB EatC SleepLoop Die",
   {-20, 20, -15, 15, -4, 0.05f, 1.0f / 16, false, kProtoRows, "Die Rise Sitting+ Sitting- SitLoop SitGrowl SleepLoop",
    0.05f, 10}, G::Walker, kProtoSpeeds, kProtoCues, {}, "Medstep", "Medsplash"},
  {"Igua", "igua_cs", S::FixedStep, L::PelvisTail, kKentChains, "Iguanodon",
   "Medstep Medsplash Chew Largestep Largesplash Sniff2 Idleherb Igua1 Igua2 Igua3", kIguaNames,
   6, {1, 0.05f, 0.05f}, 4, false, A::Rise, "Stand1D EatC Rise1 Rise2 Rise1- Rise2- Die1 Die2",
   {-30, 30, -15, 20, -8, 0.05f, 1.0f / 64, false, kIguaRows, kIguaRest, 0.05f, 20}, G::Walker, kIguaSpeeds,
   kIguaCues, {}, "Medstep", "Medsplash"},
  {"Oura", "oura_cs", S::FixedStep, L::PelvisTail, kKentChains, "Ouranosaurus",
   "Medstep Medsplash Chew Largestep Largesplash Sniff2 Idleherb Oura1 Oura2 Oura3", kIguaNames,
   6, {1, 0.05f, 0.05f}, 4, false, A::Rise, "Stand1D EatC Rise1 Rise2 Rise1- Rise2- Die1 Die2",
   {-30, 30, -15, 20, -8, 0.05f, 0.0f, false, kOuraRows, kIguaRest, 0.05f, 20}, G::Walker, kIguaSpeeds,
   kOuraCues, {}, "Medstep", "Medsplash"},
  {"Para", "para_cs", S::PerFrame, L::PelvisTail, kKentChains, "Parasaurolophus",
   "Medstep Medsplash Chew Largestep Largesplash Sniff2 Idleherb Para1 Para2 Para3 Para4", kParaNames,
   6, {1, 0.05f, 0.05f}, 4, false, A::Rise, "Stand1D EatC Rise1 Rise2 Rise1-",
   {-20, 20, -15, 15, -8, 0.05f, 1.0f / 64, false, kIguaRows, kIguaRest, 0.025f, 20}, G::Walker, kQuadSpeeds,
   {}, kParaCues, "Medstep", "Medsplash"},
  {"Dime", "dime_cs", S::PerFrame, L::PelvisTail, kDimeChains, "Dimetrodon",
   "Medstep Medsplash Sniff2 Bite Swallow Largestep Largesplash Idlecarn Dime1 Dime2 Dime3", kDimeNames,
   6, {1.5f, 0.05f, 0.1f}, 4, false, A::Attack, "EatA EatB EatC Stand2C Stand2ToSleep",
   {-30, 30, -15, 20, -4, 0.05f, 1.0f / 32, false, kDimeRows,
    "Die1 Die2 Rise1 Rise2 Stand2ToSleep Stand2ToSleep- SleepLoop", 0.025f, 6}, G::Walker, kQuadSpeeds,
   {}, kDimeCues, "Medstep", "Medsplash"},
  {"Rap", "rap_cs", S::PerFrame, L::PelvisTail, kRapChains, "Velociraptor",
   "Smallstep Smallsplash Swallow Sniff1 Bite Rap1 Rap2 Rap3 Rap4 Rap5 Rap6", kRapNames,
   2, {2, 0.05f, 0.05f}, 2, true, A::Attack, "SleepLoop Die StandE EatA EatB StandEat GroundAttack",
   rapPosing(kRapRows, 0.5f), G::Jumper, kRapSpeeds, {}, kRapCues, "Smallstep", "Smallsplash"},
  {"Dilo", "dilo_cs", S::PerFrame, L::PelvisTail, kRapChains, "Dilophosaurus",
   "Smallstep Smallsplash Swallow Sniff1 Bite Dilo1 Dilo2 Dilo3 Dilo4 Dilo5 Dilo6", kRapNames,
   2, {2, 0.05f, 0.05f}, 2, true, A::Attack, "SleepLoop Die StandE EatA EatB StandEat GroundAttack",
   rapPosing(kRapRows, 0.5f), G::Jumper, kRapSpeeds, {}, kDiloCues, "Smallstep", "Smallsplash"},
  {"Ovi", "ovi_cs", S::PerFrame, L::PelvisTail, kRapChains, "Oviraptor",
   "Smallstep Smallsplash Swallow Idlecarn Bite Ovi1 Ovi2 Ovi3 Ovi4 Ovi5 Ovi6", kRapNames,
   2, {2, 0.05f, 0.05f}, 2, true, A::Attack, "SleepLoop Die StandE EatA EatB StandEat GroundAttack",
   rapPosing(kRapRows, 0.5f), G::Jumper, kRapSpeeds, {}, kOviCues, "Smallstep", "Smallsplash"},
  {"Troo", "troo_cs", S::FixedStep, L::PelvisTail, kRapChains, "Troodon",
   "Smallstep Smallsplash Swallow Idlecarn Bite Troo1 Troo2 Troo3 Troo4 Troo5 Troo6", kTrooNames,
   2, {2, 0.05f, 0.05f}, 2, true, A::Attack, "SleepLoop Die StandE EatA EatB StandEat GroundAttack",
   rapPosing(kRapRows, 0.05f), G::Jumper, kGalliSpeeds, kTrooCues, {}, "Smallstep", "Smallsplash"},
  {"Comp", "comp_cs", S::PerFrame, L::PelvisTail, kCompChains, "Compsognathus",
   "Smallstep Smallsplash Bite Comp1 Comp2 Comp3 Comp4 Comp5", kCompNames,
   4, {4, 0.025f, 0.05f}, 3, true, A::Attack, "SleepLoop Die StandE EatA EatB StandEat GroundAttack",
   rapPosing(kCompRows, 0.5f, 0.25f), G::Jumper, kRapSpeeds, {}, kCompCues, "Smallstep", "Smallsplash"},
  {"Galli", "galli_cs", S::FixedStep, L::PelvisTail, kGalliChains, "Gallimimus",
   "Smallstep Smallsplash Swallow Idlecarn Bite Galli1 Galli2 Galli3 Galli4", kGalliNames,
   3, {2, 0.1f, 0.05f}, 6, true, A::None, "SleepLoop Die EatA EatB EatC",
   {-16, 16, -5, 5, -4, 0.05f, 1.0f / 24, false, kGalliRows, "SleepLoop SitGrowl SitLoop Sitting+ Sitting- Die",
    0.05f, 8, 0.1f, "StandJumpUp RunJumpUp JumpLoop"}, G::Jumper, kGalliSpeeds, kGalliCues, {},
   "Smallstep", "Smallsplash"},
  {"Dimo", "dimo_cs", S::FixedStep, L::Flyer, kDimoChains, "Dimorphodon",
   "Smallstep Smallsplash Idlecarn Bite Sniff2 Swallow Wind Medstep Medsplash Dimo1 Dimo2 Dimo3", kDimoNames,
   9, {2, 0.05f, 0.05f}, 5, false, A::Attack, "EatA EatB EatC StandB SleepLoop Fall Die1 Die2",
   flyPosing(20, 15, 0.05f, 1.0f), G::Flyer, kFlySpeeds, kDimoCues, {}, "Smallstep", "Smallsplash"},
  {"Quet", "quet_cs", S::FixedStep, L::Flyer, kQuetChains, "Quetzalcoatlus",
   "Medstep Medsplash Swallow Idlecarn Sniff2 Wind Bigstep Largesplash Quet1 Quet2 Quet3", kDimoNames,
   9, {2, 0.05f, 0.05f}, 5, false, A::Attack, "EatA EatB EatC StandB SleepLoop Fall Die1 Die2",
   flyPosing(15, 12, 0.05f, 0.1f), G::Flyer, kFlySpeeds, kQuetCues, {}, "Medstep", "Medsplash"},
  {"Ptera", "ptera_cs", S::PerFrame, L::Flyer, kQuetChains, "Pteranodon",
   "Smallstep Smallsplash Idlecarn Bite Sniff2 Wind Bigstep Largesplash Ptera1 Ptera2", kPteraNames,
   9, {2, 0.05f, 0.05f}, 5, false, A::Attack, "StandB",
   flyPosing(15, 12, 0.5f, 0.1f), G::Flyer, kFlySpeeds, {}, kPteraCues, "Smallstep", "Smallsplash"},
};
// clang-format on

}  // namespace

// The view covers static storage, so it and pointers to its rows stay valid for the whole run.
// Iteration follows the table's order.
std::span<const Row> rows() { return kRows; }

// Exact and case-sensitive match on the short name, such as "Rap". An unknown prefix gives null,
// so callers have to test the result unless the name surely comes from the table.
const Row* byPrefix(std::string_view prefix) {
  for (const Row& r : kRows)
    if (r.prefix == prefix) return &r;
  return nullptr;
}

// Same search by component class name, "rap_cs" for the row that byPrefix finds under "Rap". Null
// when no row has the name.
const Row* byClass(std::string_view className) {
  for (const Row& r : kRows)
    if (r.className == className) return &r;
  return nullptr;
}

// The returned views point into the characters of the list, so that text has to outlive the
// result. Runs of spaces count as one separator, and an empty list gives an empty vector.
std::vector<std::string_view> words(std::string_view list) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && list[i] == ' ') ++i;
    size_t j = i;
    while (j < list.size() && list[j] != ' ') ++j;
    // After spaces at the end of the list i and j are equal; the test keeps an empty word out of
    // the result.
    if (j > i) out.push_back(list.substr(i, j - i));
    i = j;
  }
  return out;
}

// Compares the full name, so Die- and Die1-, the states that lead back up, don't count as deaths.
bool isDeath(std::string_view state) { return state == "Die" || state == "Die1" || state == "Die2"; }

// The state that ends a death differs by species, and the same name can mean something else
// elsewhere, so the row has to decide which names to accept.
bool isGetUp(const Row& r, std::string_view state) {
  // igua_cs, oura_cs and para_cs use Rise1 and Rise2 as ordinary rearing states. Accepting those
  // here would take a living creature for one getting up.
  if (r.attack == AttackParam::Rise) return state == "Die1-" || state == "Die2-";
  // Selects arge_cs and brach_cs, whose last neck index is 16; the highest among the other rows is
  // 6. They also have a plain Rise state, so this test has to come before the general one.
  if (r.layout == Layout::PelvisTail && r.chains.neckLast >= 10) return state == "Die-";
  return state == "Rise" || state == "Rise1" || state == "Rise2";
}

// Searches whole words without building a vector, so Walk isn't found in a list that only has
// WalkGrowl. An empty list gives false.
bool listHas(std::string_view list, std::string_view word) {
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && list[i] == ' ') ++i;
    size_t j = i;
    while (j < list.size() && list[j] != ' ') ++j;
    // When i has reached the end, substr still gives an empty view and doesn't throw. An empty
    // word would therefore match only a list that ends in a space.
    if (list.substr(i, j - i) == word) return true;
    i = j;
  }
  return false;
}

namespace {

// Counts an inclusive range: 1 to 6 gives 6. A last index below the first, as in 0 to -1 for an
// empty chain, gives 0.
int span(int first, int last) { return last >= first ? last - first + 1 : 0; }

// Each spine is the child of the one before, so a path has to name them all. For Carn and 2 it is
// Carn/root/spine0/spine1/spine2; with -1 it stops at the root.
std::string spinePath(const Row& r, int upTo) {
  std::string p = std::string(r.prefix) + "/root";
  for (int i = 0; i <= upTo; ++i) p += "/spine" + std::to_string(i);
  return p;
}

// Where the neck hangs: under the last model spine (flyers: under spine2).
std::string neckBase(const Row& r) {
  // Carn has four model spines, so its neck starts under spine3, although only spines 0 to 2 are
  // bound.
  return spinePath(r, r.layout == Layout::Flyer ? 2 : r.chains.modelSpines - 1);
}

}  // namespace

// Builds the paths of one chain from the base outwards. A chain the species doesn't have gives an
// empty vector. The paths have to match the model's hierarchy name by name, including the spaces
// in names such as "left arm0".
std::vector<std::string> bonePaths(const Row& r, Bone b) {
  const Chains& c = r.chains;
  std::vector<std::string> out;
  switch (b) {
    case Bone::Spine:
      // The path is built anew for each bone and includes the spines before it, even when the
      // bound chain starts later.
      for (int i = c.spineFirst; i <= c.spineLast; ++i) out.push_back(spinePath(r, i));
      break;
    case Bone::Neck: {
      std::string p = neckBase(r);
      // The string grows with each bone and the vector takes a copy of its current state. For Carn
      // the second entry thus ends in /spine3/neck0/neck1.
      for (int i = 0; i <= c.neckLast; ++i) out.push_back(p += "/neck" + std::to_string(i));
      break;
    }
    case Bone::Head: {
      std::string p = neckBase(r);
      // Walks the whole neck only to reach its end, since the head is the child of the last neck
      // bone.
      for (int i = 0; i <= c.neckLast; ++i) p += "/neck" + std::to_string(i);
      out.push_back(p + "/head");
      break;
    }
    case Bone::Tail: {
      std::string p = std::string(r.prefix) + "/root";
      // The tail's parent depends on the species: Kent/root/pelvis for this layout, Carn/root for
      // the short tails. Dimo has the flyer layout, so only the next line applies and gives
      // Dimo/root/low spine0/low spine1/pelvis.
      if (r.layout == Layout::PelvisTail) p += "/pelvis";
      if (c.lowSpineTail) p += "/low spine0/low spine1/pelvis";
      // Starts at 0 even if the bound tail starts later, because the skipped bones are still
      // parents. For Carn the first path returned ends in /tail0/tail1.
      for (int i = 0; i <= c.tailLast; ++i) {
        p += "/tail" + std::to_string(i);
        if (i >= c.tailFirst) out.push_back(p);
      }
      break;
    }
    case Bone::Arm1:
    case Bone::Arm2:
      // Both arms hang on the last model spine, spine5 for Rap. Each case gives at most one path,
      // the upper bone of its side.
      if (c.arms) out.push_back(spinePath(r, c.modelSpines - 1) + (b == Bone::Arm1 ? "/left arm0" : "/right arm0"));
      break;
    case Bone::Root:
      // The root is returned only for winged species, which are the ones that tilt it in flight.
      if (c.wings) out.push_back(std::string(r.prefix) + "/root");
      break;
    case Bone::WingR:
    case Bone::WingL:
      if (c.wings) out.push_back(spinePath(r, 2) + (b == Bone::WingR ? "/right wing0" : "/left wing0"));
      break;
  }
  return out;
}

// The number of paths bonePaths gives over all chains, found without building them. The single 1
// is the head, the 2 the arms, and the 3 the root and both wings. Carn has 3 + 3 + 1 + 6 = 13, Rap
// 6 + 4 + 1 + 12 + 2 = 25 and Dimo 0 + 4 + 1 + 6 + 3 = 14. A new kind of bone has to be added in
// both functions.
int boundBoneCount(const Row& r) {
  const Chains& c = r.chains;
  return span(c.spineFirst, c.spineLast) + (c.neckLast + 1) + 1 + span(c.tailFirst, c.tailLast) +
         (c.arms ? 2 : 0) + (c.wings ? 3 : 0);
}

// [SECTION] input tables

int stateFor(int scheme, const Keys& k) {
  // In each scheme the first match wins, so key pairs have to stand before their single keys;
  // otherwise Shift with W would stop at plain W. Forward beats back, back beats sideways, and
  // left beats right. No key gives 0.
  const bool W = k.W, S = k.S, A = k.A, D = k.D, Sp = k.Space, Sh = k.Shift, C = k.Ctrl;
  switch (scheme) {
    // The only scheme in which plain S gives -2; the others give -1.
    case 1: return Sp ? 2 : Sh && W ? 3 : W ? 1 : S ? -2 : A ? 10 : D ? -10 : 0;
    // Ctrl alone is tested last, so it gives -4 only when no movement key is held. Shift with W
    // runs with 4, Ctrl with W gives 3, and Space overrides them all.
    case 2: return Sp ? 2 : Sh && W ? 4 : C && W ? 3 : W ? 1 : S ? -1 : A ? 10 : D ? -10 : C ? -4 : 0;
    case 3: return Sp ? 2 : Sh && W ? 4 : C && W ? 3 : W ? 1 : S ? -1 : A ? 10 : D ? -10 : 0;
    case 4: return Sp ? 2 : Sh && W ? 3 : W ? 1 : S ? -1 : A ? 10 : D ? -10 : 0;
    case 5:
      // Space and Ctrl have codes of their own, 100 and -100, but only when no movement key is
      // held: Space with W gives 2 and Space with S gives -2, while Ctrl with A is just 10.
      return Sp && W ? 2 : Sh && W ? 3 : W ? 1 : Sp && S ? -2 : S ? -1 : A ? 10 : D ? -10 : Sp ? 100 : C ? -100 : 0;
    case 6: return Sp && W ? 2 : Sh && W ? 3 : W ? 1 : Sp && S ? -2 : S ? -1 : A ? 10 : D ? -10 : 0;
    case 7: return Sh && W ? 3 : W ? 1 : S ? -1 : A ? 10 : D ? -10 : 0;
    // Uses smaller codes than the rest: 2 for the run and 4 or -4 sideways. runCode repeats that
    // 2.
    case 8: return Sh && W ? 2 : W ? 1 : S ? -1 : A ? 4 : D ? -4 : 0;
    // The flyers' scheme, whose codes flightStep reads: 2 climbs, -3 sinks, 1 and -1 drift. The
    // triple comes first, or Shift with W would hide the Space. Shift with Space but without W
    // sinks, as Shift is tested before Space.
    case 9: return Sh && Sp && W ? 2 : Sh && W ? 3 : Sh ? -3 : Sp ? 2 : W ? 1 : S ? -1 : A ? 10 : D ? -10 : 0;
    default: return 0;
  }
}

int idleFor(int map, const Keys& k) {
  // Per map: the key whose code is the map's last (-1), and which code E (or Space) doubles.
  struct MapRow { int lastKey; int eCode; bool spaceIs4; };
  // Entry 0 is an unused filler, so the map numbers 1 to 8 are the indices. In {8, 2, false} key 8
  // gives -1 and E acts as key 2; the true in map 7 lets Space act as key 4.
  static constexpr MapRow maps[9] = {{}, {8, 1, false}, {8, 2, false}, {8, 3, false}, {7, 1, false},
                                     {7, 3, false}, {7, 2, false}, {6, 1, true}, {6, 1, false}};
  // Guards the array access below and also makes an unknown map behave as if no key were held.
  if (map < 1 || map > 8) return kNoIdleKey;
  const MapRow& m = maps[map];
  // Goes upwards, so the lowest held key wins. With E and 2 held, map 1 gives 1 because E stands
  // for key 1 there. Digits above the map's last key are ignored.
  for (int key = 1; key <= m.lastKey; ++key) {
    const bool held = k.digit[key] || (key == m.eCode && k.E) || (m.spaceIs4 && key == 4 && k.Space);
    if (held) return key == m.lastKey ? -1 : key;
  }
  return kNoIdleKey;
}

// Has to equal what stateFor gives for Shift with W in the same scheme: 4 in schemes 2 and 3, 2 in
// scheme 8 and 3 in the others.
int runCode(int scheme) { return scheme == 2 || scheme == 3 ? 4 : scheme == 8 ? 2 : 3; }
// Schemes 2 to 4 belong to the species with jumper ground handling, where Space gives 2. Elsewhere
// 2 can mean other things, such as the run in scheme 8, so those schemes get 0.
int jumpCode(int scheme) { return scheme >= 2 && scheme <= 4 ? 2 : 0; }

// Arguments follow the posing rows: pitch, roll, bend. A bend of 10 becomes a yaw of -10, which is
// to the left. The flyers' own order swaps the first two, and flyerEuler in Flight.cpp swaps them
// back before calling this.
Quat partEuler(float x, float y, float z) {
  // Rows bend positive z towards the creature's left and roll positive y clockwise seen from
  // behind; our bones yaw about Y (positive to the right) and roll about Z.
  return eulerToQuat(Vec3(x, -z, y));
}

// An index outside the roster falls back to entry 0 and doesn't fail. The pointer from byPrefix is
// used without a test, so each name in kRosterSpecies has to be the prefix of a row in this table.
const Row& rowForRoster(int rosterIndex) {
  const int i = rosterIndex >= 0 && rosterIndex < kRosterSize ? rosterIndex : 0;
  return *byPrefix(kRosterSpecies[static_cast<size_t>(i)]);
}

}  // namespace stomp::species
