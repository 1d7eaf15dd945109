#include "game/level/LevelReader.h"

#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"
#include "game/config/BuildingSettings.h"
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
  return &*it;
}

template <class T>
void Scalar(const Json& object, const char* name, T& out, ReadContext& ctx) {
  if (const Json* value = Member(object, name)) {
    auto scope = ctx.Push(name);
    engine::FieldCodec<T>::Read(*value, out, ctx);
  }
}

bool VectorValue(const Json& value, engine::Vec3& out, ReadContext& ctx) {
  if (!value.is_object()) {
    ctx.Error("expected a vector object with \"x\", \"y\", \"z\"");
    return false;
  }
  out = {0, 0, 0};
  bool ok = true;
  const char* names[] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i)
    if (const Json* c = Member(value, names[i])) {
      auto scope = ctx.Push(names[i]);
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

// Reads an array member element by element; required arrays report their absence.
template <class T, class ReadElement>
void Array(const Json& object, const char* name, std::vector<T>& out, ReadContext& ctx, bool required,
           ReadElement readElement) {
  const Json* value = Member(object, name);
  auto scope = ctx.Push(name);
  if (!value) {
    if (required) ctx.Error("missing; required");
    return;
  }
  if (!value->is_array()) {
    ctx.Error("expected an array");
    return;
  }
  out.clear();
  for (size_t i = 0; i < value->size(); ++i) {
    auto item = ctx.Push(i);
    T element{};
    readElement((*value)[i], element, ctx);
    out.push_back(std::move(element));
  }
}

bool ExpectObject(const Json& value, ReadContext& ctx) {
  if (value.is_object()) return true;
  ctx.Error("expected an object");
  return false;
}

void ReadBuilding(const Json& j, BuildingData& b, ReadContext& ctx) {
  Vector(j, "P", b.P, ctx);
  Scalar(j, "L", b.L, ctx);
  Scalar(j, "ML", b.ML, ctx);
  Scalar(j, "CBI", b.CBI, ctx);
}

void ReadHouse(const Json& j, HouseData& h, ReadContext& ctx) {
  if (!ExpectObject(j, ctx)) return;
  ReadBuilding(j, h, ctx);
  Scalar(j, "WT", h.WT, ctx);
  Scalar(j, "WS", h.WS, ctx);
  Scalar(j, "CWC", h.CWC, ctx);
  Scalar(j, "SC", h.SC, ctx);
  Scalar(j, "GL", h.GL, ctx);
}

void ReadTower(const Json& j, TowerData& t, ReadContext& ctx) {
  if (!ExpectObject(j, ctx)) return;
  ReadBuilding(j, t, ctx);
  Scalar(j, "AD", t.AD, ctx);
  Scalar(j, "AR", t.AR, ctx);
  Scalar(j, "SUpL", t.SUpL, ctx);
  Scalar(j, "RUpL", t.RUpL, ctx);
  Scalar(j, "BS", t.BS, ctx);
}

void ReadCharacterMembers(const Json& j, CharacterData& c, ReadContext& ctx) {
  Scalar(j, "PT", c.PT, ctx);
  Scalar(j, "PC", c.PC, ctx);
  Array(j, "H", c.H, ctx, true, ReadHouse);
  Array(j, "T", c.T, ctx, true, ReadTower);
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

void ReadVectorElement(const Json& j, engine::Vec3& v, ReadContext& ctx) { VectorValue(j, v, ctx); }

void ReadBoolElement(const Json& j, bool& b, ReadContext& ctx) { engine::FieldCodec<bool>::Read(j, b, ctx); }

void ReadObstacle(const Json& j, ObstacleData& o, ReadContext& ctx) {
  if (!ExpectObject(j, ctx)) return;
  Vector(j, "OPP", o.OPP, ctx);
  Vector(j, "OPR", o.OPR, ctx);
  Array(j, "OCP", o.OCP, ctx, false, ReadVectorElement);
  Array(j, "OCR", o.OCR, ctx, false, ReadVectorElement);
  // std::vector<bool> has no bool& elements: read through a plain vector.
  std::vector<char> shown;
  Array(j, "S", shown, ctx, false, [](const Json& e, char& out, ReadContext& c) {
    bool b = false;
    ReadBoolElement(e, b, c);
    out = b;
  });
  o.S.assign(shown.begin(), shown.end());
}

}  // namespace

std::optional<LevelData> ReadLevelData(std::string_view text, const std::string& source) {
  ReadContext ctx(source);
  const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) {
    ctx.Error("not valid JSON");
    return std::nullopt;
  }
  if (!ExpectObject(root, ctx)) return std::nullopt;
  LevelData level;
  {
    auto scope = ctx.Push("Player");
    if (const Json* player = Member(root, "Player"))
      ReadCharacter(*player, level.Player, ctx);
    else
      ctx.Error("missing; required");
  }
  Array(root, "AI", level.AI, ctx, true, ReadAI);
  if (const Json* neutral = Member(root, "Nplayer")) {
    auto scope = ctx.Push("Nplayer");
    level.Nplayer.emplace();
    ReadCharacter(*neutral, *level.Nplayer, ctx);
  }
  Array(root, "Obst", level.Obst, ctx, true, ReadObstacle);
  if (ctx.Failed()) return std::nullopt;
  return level;
}

std::optional<LevelData> LoadLevelData(engine::ResourceStore& store, const std::string& textPath) {
  auto text = store.LoadText(textPath);
  if (!text) {
    engine::Log::Error(textPath + ": no level description text there");
    return std::nullopt;
  }
  return ReadLevelData(*text, textPath);
}

namespace {

void CheckCharacter(const CharacterData& c, ReadContext& ctx, const LevelRequirements& req) {
  if (req.colours && !req.colours->GetPlayerMaterials(c.PC)) {
    auto scope = ctx.Push("PC");
    ctx.Error("no colour record for colour " + std::to_string(c.PC));
  }
  if (!req.buildings) return;
  for (size_t i = 0; i < c.H.size(); ++i) {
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
  if (req.obstacleParts) {
    const size_t parts = *req.obstacleParts;
    for (size_t i = 0; i < level.Obst.size(); ++i) {
      const ObstacleData& o = level.Obst[i];
      auto obst = ctx.Push("Obst");
      auto index = ctx.Push(i);
      for (const auto& [name, count] : {std::pair{"OCP", o.OCP.size()}, std::pair{"OCR", o.OCR.size()}, std::pair{"S", o.S.size()}}) {
        if (count >= parts) continue;
        auto member = ctx.Push(name);
        ctx.Error("holds " + std::to_string(count) + " elements; the obstacle template has " + std::to_string(parts) + " parts");
      }
    }
  }
  return !ctx.Failed();
}

}  // namespace game
