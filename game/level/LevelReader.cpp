/*
 * Turns level text into LevelData and judges the result in separate passes. ReadLevelData parses
 * the JSON, checks types and ranges member by member, then the totals over all sides;
 * LoadLevelData feeds it from the resource store. ValidateLevel compares a read level with the
 * configurations it will need, and AuditLevel looks for values that read well but play badly. The
 * passes report through a ReadContext, whose pushed keys say where a fault lies. Reading goes on
 * after most errors, so one run can report several, and a level with any read error is not
 * returned.
 */
#include "game/level/LevelReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"
#include "game/config/BuildingSettings.h"
#include "game/config/LevelLimits.h"
#include "game/config/PlayerMaterialSettings.h"

namespace game {

using engine::Json;
using engine::ReadContext;

void LevelConfig::Reflect(engine::FieldList<LevelConfig>& f) {
  f.Add("LevelTemplate", &LevelConfig::LevelTemplate).Add("LevelCfg", &LevelConfig::LevelCfg);
}

void LevelSetting::Reflect(engine::FieldList<LevelSetting>& f) { f.Add("levelConfigs", &LevelSetting::levelConfigs); }

namespace {

// The member of that name, or null when it is absent or JSON null (both mean "not given").
const Json* Member(const Json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return nullptr;
  // Points into the parsed document, so it may be used only while that document lives.
  return &*it;
}

// False when the member is given but cannot be read (reported).
template <class T>
bool Scalar(const Json& object, const char* name, T& out, ReadContext& ctx) {
  if (const Json* value = Member(object, name)) {
    auto scope = ctx.Push(name);
    return engine::FieldCodec<T>::Read(*value, out, ctx);
  }
  // Not given: out keeps the default it came with and the read counts as good, which is why
  // Bounded goes on to check that default too.
  return true;
}

// A scalar member that must lie within [low, high]; the default counts as given.
template <class T>
void Bounded(const Json& object, const char* name, T& out, T low, T high, ReadContext& ctx) {
  // A value that could not be read is already reported, so the range is not judged as well. Both
  // ends are allowed: an "L" of 9999 passes and 10000 is refused. NaN fails both comparisons and
  // is therefore reported.
  if (!Scalar(object, name, out, ctx) || (out >= low && out <= high)) return;
  auto scope = ctx.Push(name);
  ctx.Error(engine::NumberText(out) + " is outside " + engine::NumberText(low) + " to " + engine::NumberText(high));
}

bool VectorValue(const Json& value, engine::Vec3& out, ReadContext& ctx) {
  if (!value.is_object()) {
    ctx.Error("expected a vector object with \"x\", \"y\", \"z\"");
    return false;
  }
  // A given vector replaces the default whole: {"x": 2} becomes (2, 0, 0), whatever out held
  // before. A vector that is not given at all keeps its default, since Vector then never gets
  // here.
  out = {0, 0, 0};
  bool ok = true;
  const char* names[] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i)
    if (const Json* c = Member(value, names[i])) {
      auto scope = ctx.Push(names[i]);
      // Read stands before "&& ok" so that a bad x does not keep y and z from being read and
      // reported.
      ok = engine::FieldCodec<float>::Read(*c, out[i], ctx) && ok;
    }
  return ok;
}

void Vector(const Json& object, const char* name, engine::Vec3& out, ReadContext& ctx) {
  if (const Json* value = Member(object, name)) {
    auto scope = ctx.Push(name);
    VectorValue(*value, out, ctx);
  }
}

// A position on the field: every component within the world's extent.
void Position(const Json& object, const char* name, engine::Vec3& out, ReadContext& ctx) {
  // The range test below also covers a default left in place, as in Bounded.
  Vector(object, name, out, ctx);
  const float m = LevelLimits::kMaxCoordinate;
  if (std::fabs(out.x) <= m && std::fabs(out.y) <= m && std::fabs(out.z) <= m) return;
  auto scope = ctx.Push(name);
  ctx.Error("lies outside the field (each coordinate within " + engine::NumberText(-m) + " to " + engine::NumberText(m) + ")");
}

// Reads an array member element by element; required arrays report their absence, longer ones
// than maxCount are refused before any element is read.
template <class T, class ReadElement>
void Array(const Json& object, const char* name, std::vector<T>& out, ReadContext& ctx, bool required,
           size_t maxCount, ReadElement readElement) {
  const Json* value = Member(object, name);
  // Pushed before the presence test so that a missing array is reported under its own key.
  auto scope = ctx.Push(name);
  if (!value) {
    if (required) ctx.Error("missing; required");
    return;
  }
  if (!value->is_array()) {
    ctx.Error("expected an array");
    return;
  }
  if (value->size() > maxCount) {
    ctx.Error("holds " + std::to_string(value->size()) + " elements; at most " + std::to_string(maxCount));
    return;
  }
  // Reached only for an acceptable array; on every earlier return out keeps what it held. An empty
  // array is accepted and gives an empty list, even where the member is required.
  out.clear();
  for (size_t i = 0; i < value->size(); ++i) {
    auto item = ctx.Push(i);
    T element{};
    readElement((*value)[i], element, ctx);
    // An element that failed to read is stored too, which keeps indices equal to those in the
    // text. The error held in ctx makes ReadLevelData drop the level anyway.
    out.push_back(std::move(element));
  }
}

bool ExpectObject(const Json& value, ReadContext& ctx) {
  if (value.is_object()) return true;
  ctx.Error("expected an object");
  return false;
}

// The members houses and towers share. The caller has made sure j is an object. "L" and "ML" are
// bounded separately here; whether "L" exceeds "ML" is left to AuditLevel.
void ReadBuilding(const Json& j, BuildingData& b, ReadContext& ctx) {
  Position(j, "P", b.P, ctx);
  Bounded(j, "L", b.L, 0, LevelLimits::kMaxBuildingLevel, ctx);
  Bounded(j, "ML", b.ML, 0, LevelLimits::kMaxBuildingLevel, ctx);
  Scalar(j, "CBI", b.CBI, ctx);
}

// Any readable "WT" is accepted here; ValidateLevel finds out whether a configuration exists for
// it. "WS" may be negative, down to the same size as its upper bound.
void ReadHouse(const Json& j, HouseData& h, ReadContext& ctx) {
  if (!ExpectObject(j, ctx)) return;
  ReadBuilding(j, h, ctx);
  Scalar(j, "WT", h.WT, ctx);
  Bounded(j, "WS", h.WS, -LevelLimits::kMaxProductionSpeed, LevelLimits::kMaxProductionSpeed, ctx);
  Bounded(j, "CWC", h.CWC, 0.0f, LevelLimits::kMaxWayCoefficient, ctx);
  Scalar(j, "SC", h.SC, ctx);
  Scalar(j, "GL", h.GL, ctx);
}

// "AR" and "RUpL" are bounded one by one, so their product can still be large: 5 and 1 pass here,
// yet give 5 x 2.26 = 11.3, which AuditLevel reports. The upper bound of "BS" is the largest
// finite float, so only infinity is too fast.
void ReadTower(const Json& j, TowerData& t, ReadContext& ctx) {
  if (!ExpectObject(j, ctx)) return;
  ReadBuilding(j, t, ctx);
  Scalar(j, "AD", t.AD, ctx);
  Bounded(j, "AR", t.AR, 0.0f, LevelLimits::kMaxTowerRadius, ctx);
  Scalar(j, "SUpL", t.SUpL, ctx);
  Bounded(j, "RUpL", t.RUpL, 0.0f, LevelLimits::kMaxTowerRadius, ctx);
  // A bullet that does not move would never arrive.
  Bounded(j, "BS", t.BS, LevelLimits::kMinBulletSpeed, std::numeric_limits<float>::max(), ctx);
}

// Expects j to be an object already. "H" and "T" must both be present, so a side without towers
// writes an empty array. The limits here hold for one side: two sides of 150 houses each pass, and
// CheckSides then refuses the 300.
void ReadCharacterMembers(const Json& j, CharacterData& c, ReadContext& ctx) {
  Scalar(j, "PT", c.PT, ctx);
  Scalar(j, "PC", c.PC, ctx);
  Array(j, "H", c.H, ctx, true, LevelLimits::kMaxBuildings, ReadHouse);
  Array(j, "T", c.T, ctx, true, LevelLimits::kMaxTowers, ReadTower);
}

void ReadCharacter(const Json& j, CharacterData& c, ReadContext& ctx) {
  if (ExpectObject(j, ctx)) ReadCharacterMembers(j, c, ctx);
}

void ReadAI(const Json& j, AIData& a, ReadContext& ctx) {
  if (!ExpectObject(j, ctx)) return;
  ReadCharacterMembers(j, a, ctx);
  Scalar(j, "AD", a.AD, ctx);
  Scalar(j, "MinRD", a.MinRD, ctx);
  Scalar(j, "MaxRD", a.MaxRD, ctx);
}

// Drops VectorValue's result because Array takes no answer from an element reader; the failure
// stays recorded in ctx.
void ReadVectorElement(const Json& j, engine::Vec3& v, ReadContext& ctx) { VectorValue(j, v, ctx); }

void ReadPositionElement(const Json& j, engine::Vec3& v, ReadContext& ctx) {
  // The range is judged only for a vector that was read in full, and Array has already pushed the
  // element's index for the message.
  if (!VectorValue(j, v, ctx)) return;
  const float m = LevelLimits::kMaxCoordinate;
  if (std::fabs(v.x) > m || std::fabs(v.y) > m || std::fabs(v.z) > m)
    ctx.Error("lies outside the field (each coordinate within " + engine::NumberText(-m) + " to " + engine::NumberText(m) + ")");
}

void ReadBoolElement(const Json& j, bool& b, ReadContext& ctx) { engine::FieldCodec<bool>::Read(j, b, ctx); }

// The positions "OPP" and "OCP" are held to the field's extent, while "OPR" and "OCR" take any
// readable numbers. The three lists may be absent here, but ValidateLevel wants them long enough
// for the template's parts.
void ReadObstacle(const Json& j, ObstacleData& o, ReadContext& ctx) {
  if (!ExpectObject(j, ctx)) return;
  Position(j, "OPP", o.OPP, ctx);
  Vector(j, "OPR", o.OPR, ctx);
  Array(j, "OCP", o.OCP, ctx, false, LevelLimits::kMaxObstacleParts, ReadPositionElement);
  Array(j, "OCR", o.OCR, ctx, false, LevelLimits::kMaxObstacleParts, ReadVectorElement);
  // std::vector<bool> has no bool& elements: read through a plain vector.
  std::vector<char> shown;
  Array(j, "S", shown, ctx, false, LevelLimits::kMaxObstacleParts, [](const Json& e, char& out, ReadContext& c) {
    bool b = false;
    ReadBoolElement(e, b, c);
    out = b;
  });
  // Turns the chars back into bools. Without an "S" member shown is empty, and so is o.S
  // afterwards.
  o.S.assign(shown.begin(), shown.end());
}

// Each character entry with its key, in description order.
using Side = std::pair<std::string, const CharacterData*>;

std::vector<Side> Sides(const LevelData& level) {
  std::vector<Side> sides = {{"Player", &level.Player}};
  for (size_t i = 0; i < level.AI.size(); ++i) sides.emplace_back("AI[" + std::to_string(i) + "]", &level.AI[i]);
  if (level.Nplayer) sides.emplace_back("Nplayer", &*level.Nplayer);
  return sides;
}

// The building totals over every side.
void CheckSides(const LevelData& level, ReadContext& ctx) {
  const auto sides = Sides(level);
  size_t buildings = 0, towers = 0;
  for (const auto& [key, side] : sides) {
    // Towers count in both totals: 120 houses and 90 towers keep within the tower limit but make
    // 210 buildings, which is refused.
    buildings += side->H.size() + side->T.size();
    towers += side->T.size();
  }
  if (buildings > LevelLimits::kMaxBuildings)
    ctx.Error("H, T: " + std::to_string(buildings) + " buildings over all sides; at most " +
              std::to_string(LevelLimits::kMaxBuildings));
  if (towers > LevelLimits::kMaxTowers)
    ctx.Error("T: " + std::to_string(towers) + " towers over all sides; at most " + std::to_string(LevelLimits::kMaxTowers));
}

}  // namespace

std::optional<LevelData> ReadLevelData(std::string_view text, const std::string& source) {
  ReadContext ctx(source);
  // The last argument turns exceptions off: malformed text comes back as a discarded value, tested
  // next.
  const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) {
    ctx.Error("not valid JSON");
    return std::nullopt;
  }
  if (!ExpectObject(root, ctx)) return std::nullopt;
  LevelData level;
  {
    // The block ends the "Player" scope, so that later messages do not carry this key.
    auto scope = ctx.Push("Player");
    if (const Json* player = Member(root, "Player"))
      ReadCharacter(*player, level.Player, ctx);
    else
      ctx.Error("missing; required");
  }
  Array(root, "AI", level.AI, ctx, true, LevelLimits::kMaxAIPlayers, ReadAI);
  if (const Json* neutral = Member(root, "Nplayer")) {
    auto scope = ctx.Push("Nplayer");
    level.Nplayer.emplace();
    ReadCharacter(*neutral, *level.Nplayer, ctx);
  }
  Array(root, "Obst", level.Obst, ctx, true, LevelLimits::kMaxObstacles, ReadObstacle);
  // Totals are taken only from a level that read without error, since a refused array would leave
  // its list short and the sums wrong.
  if (ctx.Failed()) return std::nullopt;
  CheckSides(level, ctx);
  if (ctx.Failed()) return std::nullopt;
  return level;
}

std::optional<LevelData> LoadLevelData(engine::ResourceStore& store, const std::string& textPath) {
  auto text = store.LoadText(textPath);
  if (!text) {
    engine::Log::Error(textPath + ": no level description text there");
    return std::nullopt;
  }
  // The path doubles as the source name in every message about this text.
  return ReadLevelData(*text, textPath);
}

namespace {

void CheckCharacter(const CharacterData& c, ReadContext& ctx, const LevelRequirements& req) {
  // A requirement that is not supplied switches its check off, here and for the buildings below.
  if (req.colours && !req.colours->GetPlayerMaterials(c.PC)) {
    auto scope = ctx.Push("PC");
    ctx.Error("no colour record for colour " + std::to_string(c.PC));
  }
  if (!req.buildings) return;
  for (size_t i = 0; i < c.H.size(); ++i) {
    // Houses are looked up by warrior type, so each gets its own check and its own message. Towers
    // share one configuration, so a single lookup below serves a side's whole list.
    if (req.buildings->GetHouseConfig(c.H[i].WT)) continue;
    auto h = ctx.Push("H");
    auto index = ctx.Push(i);
    auto wt = ctx.Push("WT");
    ctx.Error("no House building configuration for warrior type " + std::to_string(c.H[i].WT));
  }
  if (!c.T.empty() && !req.buildings->GetBuildingConfig(BuildingsType::Tower)) {
    auto t = ctx.Push("T");
    ctx.Error("no Tower building configuration");
  }
}

}  // namespace

bool ValidateLevel(const LevelData& level, const std::string& source, const LevelRequirements& req) {
  ReadContext ctx(source);
  {
    auto scope = ctx.Push("Player");
    CheckCharacter(level.Player, ctx, req);
  }
  for (size_t i = 0; i < level.AI.size(); ++i) {
    auto ai = ctx.Push("AI");
    auto index = ctx.Push(i);
    CheckCharacter(level.AI[i], ctx, req);
  }
  if (level.Nplayer) {
    auto scope = ctx.Push("Nplayer");
    CheckCharacter(*level.Nplayer, ctx, req);
  }
  // Runs only when the template's part count is supplied.
  if (req.obstacleParts) {
    const size_t parts = *req.obstacleParts;
    for (size_t i = 0; i < level.Obst.size(); ++i) {
      const ObstacleData& o = level.Obst[i];
      auto obst = ctx.Push("Obst");
      auto index = ctx.Push(i);
      for (const auto& [name, count] : {std::pair{"OCP", o.OCP.size()}, std::pair{"OCR", o.OCR.size()}, std::pair{"S", o.S.size()}}) {
        // Surplus elements are accepted, a shortage is not: with 5 parts, a list of 7 passes and
        // one of 4 is reported. A list left out counts as 0.
        if (count >= parts) continue;
        auto member = ctx.Push(name);
        ctx.Error("holds " + std::to_string(count) + " elements; the obstacle template has " + std::to_string(parts) + " parts");
      }
    }
  }
  return !ctx.Failed();
}

LevelAudit AuditLevel(const LevelData& level, const std::string& source) {
  ReadContext ctx(source);
  LevelAudit audit;
  // Reports and counts in one step, because the caller gets the number of faults in the audit
  // while ctx stays local.
  auto fault = [&](const std::string& message) {
    ctx.Error(message);
    ++audit.faults;
  };
  const auto sides = Sides(level);
  for (const auto& [key, side] : sides) {
    auto scope = ctx.Push(key);
    // Generic because houses and towers are different element types that both have "L" and "ML".
    auto check = [&](const char* list, const auto& buildings) {
      for (size_t i = 0; i < buildings.size(); ++i) {
        // A building may start exactly at its maximum.
        if (buildings[i].L <= buildings[i].ML) continue;
        auto member = ctx.Push(list);
        auto index = ctx.Push(i);
        auto l = ctx.Push("L");
        fault(std::to_string(buildings[i].L) + " is above the building's maximum level (\"ML\" " +
              std::to_string(buildings[i].ML) + ")");
      }
    };
    check("H", side->H);
    check("T", side->T);
    for (size_t i = 0; i < side->T.size(); ++i) {
      const TowerData& t = side->T[i];
      // With "RUpL" 0.5 the factor is 1.63: an "AR" of 3 reaches 4.89 and passes, an "AR" of 4
      // reaches 6.52 and exceeds the budget of 6.
      const float radius = t.AR * (1.0f + 1.26f * t.RUpL);
      if (radius <= SceneBudgets::kMaxFiringRadius) continue;
      auto member = ctx.Push("T");
      auto index = ctx.Push(i);
      auto ar = ctx.Push("AR");
      fault("the firing radius at stage 3, AR x (1 + 1.26 x RUpL), is " + engine::NumberText(radius) +
            "; the scene's budget is " + engine::NumberText(SceneBudgets::kMaxFiringRadius) + " (it plays held there)");
    }
  }
  for (size_t i = 0; i < sides.size(); ++i) {
    const int32_t colour = sides[i].second->PC;
    // Colours outside Blue to Yellow may be shared. Within that range Level::ProgressShares keeps
    // one slot per colour, so a second side would overwrite the first one's share while the total
    // still counted both.
    if (colour < static_cast<int32_t>(PlayersColors::Blue) || colour > static_cast<int32_t>(PlayersColors::Yellow)) continue;
    // Looks only at earlier sides and stops at the first match, so three sides of one colour give
    // two faults, both naming the first side.
    for (size_t j = 0; j < i; ++j) {
      if (sides[j].second->PC != colour) continue;
      auto scope = ctx.Push(sides[i].first);
      auto pc = ctx.Push("PC");
      fault("colour " + std::to_string(colour) + " is already " + sides[j].first + "'s; each side needs its own");
      break;
    }
  }

  // Won when every building that counts is the human's, lost when none is: a side with nothing to
  // win from or nothing to lose leaves a match that only time ends.
  size_t own = level.Player.H.size() + level.Player.T.size(), others = 0;
  // Sides points into level, so comparing addresses singles out the human's entry. Neutral
  // buildings count among the others.
  for (const auto& [key, side] : sides)
    if (side != &level.Player) others += side->H.size() + side->T.size();
  // Only a warning: the fault count stays as it is. When both counts are 0, the message names the
  // human side alone.
  if (own == 0 || others == 0)
    audit.warnings.push_back(source + ": " +
                             (own == 0 ? "the human side (\"Player\") has no building" : "no side but the human's has a building") +
                             "; the match can never end");
  return audit;
}

}  // namespace game
