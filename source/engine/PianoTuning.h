#pragma once

// The numbers that voice the piano, stage by stage, from the key going down to the voice ending.
// A sound designer changes the instrument here. Each value keeps the precision its formula uses,
// so the sound does not move when a number is only renamed.
//
// v is the note's velocity (0..1), d the "dynamics" control, c "character", t "tightness" and k
// the key's position from A0 (0) to C8 (1).

namespace tesk::tuning
{

// How a key's velocity arrives.
namespace velocity
{
inline constexpr float silentAtOrBelow = 0.0001f; // a note-on this soft is a note-off
inline constexpr float softest = 0.02f;           // softer strikes play as this
inline constexpr float softPedalFactor = 0.62f;   // una corda: every strike is softer
} // namespace velocity

// Voice gain: atNoVelocity + range × v^(exponent − dynamicsFlattening × d). Higher dynamics
// flatten the curve; full velocity always gives 1.
namespace gain
{
inline constexpr double atNoVelocity = 0.035;
inline constexpr double range = 0.965;
inline constexpr double exponent = 2.05;
inline constexpr double dynamicsFlattening = 0.7;
} // namespace gain

// Soft-to-hard layer blend: (atNoDynamics + dynamicsShare × d) × v^exponent, limited to 0..1, then
// an equal-power cross-fade.
namespace layerBlend
{
inline constexpr double atNoDynamics = 0.45;
inline constexpr double dynamicsShare = 0.55;
inline constexpr double exponent = 1.25;
} // namespace layerBlend

// A root with more than two layers: the strike's place from the softest layer (0) to the loudest
// (1) is (atNoDynamics + dynamicsShare × d) × v^exponent, limited to 0..1, and the two layers
// around it play with an equal-power cross-fade. At the "Original" dynamics (0.54) full velocity
// reaches the loudest layer.
namespace layerAxis
{
inline constexpr double atNoDynamics = 0.703;
inline constexpr double dynamicsShare = 0.55;
inline constexpr double exponent = 1.0;
} // namespace layerAxis

// Tightness skips the start of the recorded attack: (atNoVelocity + velocityShare × v) × t of
// the longest skip.
namespace startSkip
{
inline constexpr double atNoVelocity = 0.5;
inline constexpr double velocityShare = 0.5;
inline constexpr double longestSeconds = 0.015;
} // namespace startSkip

// Fade-in: voicing's attack time + seconds × (1 − tightnessShortening × t)
//                                          × (atNoVelocity − velocityShortening × v).
namespace attack
{
inline constexpr double seconds = 0.016;
inline constexpr double tightnessShortening = 0.93;
inline constexpr double atNoVelocity = 1.35;
inline constexpr double velocityShortening = 0.75;
inline constexpr double shortestSamples = 4.0;
} // namespace attack

// Natural decay while a note is held: time constant (secondsAtA0 − shorteningToC8 × k) × the
// voicing's decay scale, never under shortestSeconds. The voice ends below
// `endsBelow`.
namespace decay
{
inline constexpr double secondsAtA0 = 10.5;
inline constexpr double shorteningToC8 = 6.8; // 3.7 s at C8
inline constexpr double shortestSeconds = 0.4;
inline constexpr float endsBelow = 0.0001f;
} // namespace decay

// Release after the key and the pedals let go: time constant (secondsAtA0 − shorteningToC8 × k)
// × the voicing's decay scale limited to lowestScale..highestScale. The voice ends below `endsBelow`;
// the sustain pedal still catches a release above `catchableAbove`.
namespace release
{
inline constexpr double secondsAtA0 = 0.34;
inline constexpr double shorteningToC8 = 0.18; // 0.16 s at C8
inline constexpr double lowestScale = 0.6;
inline constexpr double highestScale = 1.4;
inline constexpr float endsBelow = 0.00015f;
inline constexpr float catchableAbove = 0.15f;
} // namespace release

// A re-struck key damps its earlier sound with a linear fade instead of cutting it.
namespace repeatedNote
{
inline constexpr double fadeSeconds = 0.014;
inline constexpr double shortestFadeSamples = 32.0;
} // namespace repeatedNote

// A voice whose streamed frames come too late to play (a disk that cannot keep up, a file that
// vanished) fades out over this time instead of stopping dead or playing stale frames.
namespace lateStream
{
inline constexpr double fadeSeconds = 0.003;
} // namespace lateStream

// Tone: a two-stage low-pass at (baseHz + velocityHz × v^velocityExponent + dynamicsHz × d
// − characterHz × c + keyHz × k) × the voicing's brightness, kept between lowestHz and
// highestOfRate × the sample rate. Harder, higher and more dynamic notes are brighter;
// character darkens.
namespace tone
{
inline constexpr double baseHz = 290.0;
inline constexpr double velocityHz = 5200.0;
inline constexpr double velocityExponent = 1.75;
inline constexpr double dynamicsHz = 1800.0;
inline constexpr double manyLayersDynamicsExponent = 1.0; // dynamicsHz × v^this with many layers
inline constexpr double characterHz = 750.0;
inline constexpr double keyHz = 950.0;
inline constexpr double lowestHz = 240.0;
inline constexpr double highestOfRate = 0.44;
} // namespace tone

// Level of a sounding voice: its envelopes × gain × sustain lift × headroom. While the sustain
// pedal is down the undamped strings ring along: the lift is 1 + sustainResonanceLift × the
// "pedal" level, up to 12 % more.
namespace voiceLevel
{
inline constexpr float headroom = 0.24f;
inline constexpr float sustainResonanceLift = 0.12f;
} // namespace voiceLevel

// Hammer and key-release noises sit on the bass side to the left and the treble to the right:
// pan = panWidth × k − panOffset.
namespace noisePan
{
inline constexpr float width = 0.6f;
inline constexpr float offset = 0.3f;
} // namespace noisePan

// Hammer noise of a strike: gain (atA0 + keyShare × (1 − trebleSoftening × k))
//                                × (atNoVelocity + velocityShare × v^velocityExponent),
// played at rate rateAtA0 + rateKeyRise × k + rateVelocityRise × v. Bass hammers are louder,
// treble and hard strikes brighter.
namespace hammerNoise
{
inline constexpr float atA0 = 0.3f;
inline constexpr float keyShare = 0.7f;
inline constexpr float trebleSoftening = 0.4f;
inline constexpr float atNoVelocity = 0.06f;
inline constexpr float velocityShare = 0.44f;
inline constexpr float velocityExponent = 1.3f;
inline constexpr double rateAtA0 = 0.8;
inline constexpr double rateKeyRise = 0.35;
inline constexpr double rateVelocityRise = 0.12;
} // namespace hammerNoise

// The damper falling back on a released key.
namespace keyReleaseNoise
{
inline constexpr float gain = 0.065f;
inline constexpr double rate = 1.12;
} // namespace keyReleaseNoise

// A key's release recording, played when its dampers fall: gain × (atNoVelocity + velocityShare
// × v) × 10^(−fallDbPerSecond × seconds sounded / 20), never below quietestFall of it. A long
// note has lost the string energy the damper stops, so its release is softer.
namespace releaseSound
{
inline constexpr float gain = 1.0f; // the set's files carry the level relative to the notes
inline constexpr float atNoVelocity = 0.3f;
inline constexpr float velocityShare = 0.7f;
inline constexpr double fallDbPerSecond = 3.0;
inline constexpr float quietestFall = 0.1f;
} // namespace releaseSound

// Sustain pedal noises. A half-pressed pedal holds the strings like a full one; only its noise is
// softer: gain (softestDown + (1 − softestDown) × amount) × downGain.
namespace pedalNoise
{
inline constexpr float downGain = 0.28f;
inline constexpr float softestDown = 0.4f;
inline constexpr float upGain = 0.22f;
} // namespace pedalNoise

// Silence. Once no voice sounds, every delay line entry and filter state of the buses and the send
// is within ±floor (-140 dB), and the reverb has either decayed as far or stopped decaying
// (ResidueWatch: what is left then is the rounding residue of JUCE's reverb, which never decays),
// the tails are set to exact zero.
namespace silence
{
inline constexpr float floor = 1.0e-7f;
} // namespace silence

// A jump of the host's timeline while sound rings: the pitch drift glides from the wobble it had
// to the new position's over this long.
namespace timelineJump
{
inline constexpr double driftGlideSeconds = 0.1;
} // namespace timelineJump

} // namespace tesk::tuning
