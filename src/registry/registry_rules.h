#pragma once
// What the registry accepts: the form reader, text checks, and the two
// upload rules. The progression rules are the game's online result update:
// a win moves power +4 (while the result stays at most 80), strength +1
// (at most 20), speed -0.05 (at least 0.05) and level +1; a loss moves them
// the other way (power and strength not below 0, speed not above 1), the own
// level not below 1 and an opponent record's level without a floor.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "registry/fighter_record.h"

namespace vk::registry {

constexpr int kPowerMax = 80;
constexpr int kPowerStep = 4;
constexpr int kStrengthMax = 20;
constexpr double kSpeedMin = 0.05;
constexpr double kSpeedMax = 1.0;
constexpr double kSpeedStep = 0.05;
// The client keeps speed as a 32-bit float and sends up to 7 digits, so
// twenty steps of 0.05 drift by far less than this.
constexpr double kSpeedTolerance = 0.002;
// Main-power balls are not bounded by the game; this only keeps absurd
// numbers out of the list.
constexpr int kPowerCountMax = 999;
constexpr int kRosterSize = 14;
constexpr std::size_t kAliasMaxChars = 24;
constexpr std::size_t kFighterNameMaxChars = 32;
constexpr std::size_t kDeviceIdMaxBytes = 128;

// A form body (application/x-www-form-urlencoded). Only the body counts:
// fields are never taken from the address. A field given twice, a bad
// %-escape or a body that does not decode makes the whole form bad.
using Form = std::map<std::string, std::string, std::less<>>;
std::optional<Form> parseForm(std::string_view body);

// 1 to maxChars characters of valid UTF-8, none of them control or
// direction-override characters (an alias is shown on other players'
// screens).
bool isPrintableText(std::string_view s, std::size_t maxChars);
// A device identifier: 1 to 128 visible ASCII characters.
bool isDeviceId(std::string_view s);

bool parseInt(std::string_view s, int& out);
bool parseSpeed(std::string_view s, double& out);

// Reads the record fields of an upload (either field order; the names are
// the same). Returns an empty text on success, else what is wrong.
std::string readUpload(const Form& form, FighterRecord& out);

// The record a fighter has before its first upload: the game's defaults.
FighterRecord freshFighter();

// The ranges an own fighter's values can reach in the game (power 0 to 80
// in steps of 4, strength 0 to 20, speed 0.05 to 1, level 1 and up, a
// fighter index of the roster). Empty when in range, else what is not.
std::string checkOwnRanges(const FighterRecord& r, int rosterSize);

// The own fighter's upload. `own` is the owner's previous upload, `shown`
// the record as it stands now (reported results may have moved it since);
// both null for a first upload, which is checked against the game's
// defaults. Accepted when the values are in range; the counters are not
// below the owner's previous upload and at most one of them is one above
// the shown totals (the client starts from the shown totals, and a result
// reported meanwhile may not have reached it); and every progression value
// is at most one step from the owner's previous upload - in the direction
// of the result when nothing else moved the record, either way otherwise
// (that also lets a client whose earlier upload was lost catch up by one
// step). Returns an empty text when accepted, else the reason.
std::string checkOwnUpload(const FighterRecord* own, const FighterRecord* shown, const FighterRecord& upload, int rosterSize);

// A reported match result on an opponent record: exactly one win or one
// loss more, every progression value exactly the game's one step from the
// stored record, and name, alias and fighter index unchanged. Returns an
// empty text when accepted, else the reason.
std::string checkReportedResult(const FighterRecord& stored, const FighterRecord& upload);

// The game's online result step on an opponent record (the mirror of the
// own fighter's step), as the client computes it.
FighterRecord opponentStep(const FighterRecord& stored, bool opponentWon);

}  // namespace vk::registry
