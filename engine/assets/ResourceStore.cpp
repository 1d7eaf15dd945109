/*
 * Turns resource paths into cached assets: a path is checked, matched to a file in the first root
 * that has it, read within a size bound, then parsed or handed to a loader. Missing files are
 * remembered too, so they are looked for once. Reading a template can re-enter the store for the
 * templates it includes; templatesLoading and includeChainCut carry the state of that recursion,
 * and the cut also holds back caching in the other loaders. Layers load in the constructor, before
 * a template can name one.
 */
#include "engine/assets/ResourceStore.h"

#include <algorithm>
#include <filesystem>

#include "engine/assets/JsonFields.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/platform/Storage.h"

namespace engine {

namespace fs = std::filesystem;

ResourceStore::ResourceStore(std::string root, const ComponentRegistry& reg)
    : ResourceStore(std::vector<std::string>{std::move(root)}, reg) {}

ResourceStore::ResourceStore(std::vector<std::string> rootsIn, const ComponentRegistry& reg)
    : roots(std::move(rootsIn)), registry(reg) {
  if (roots.empty()) roots.emplace_back(".");
  LoadLayers();
}

// Splits at '/' and refuses a segment that is exactly "." or "..": "a/../b" fails while "a/..b"
// passes. A backslash is a separator on Windows and a NUL ends a C string early, so both are
// refused wherever they stand.
bool ResourceStore::IsSafePath(std::string_view path) {
  if (path.empty()) return true;  // the empty path is legal and names nothing
  if (path.front() == '/' || path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    if (segment == ".." || segment == ".") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> ResourceStore::FileFor(const std::string& path, std::string_view extension) const {
  if (path.empty() || path.back() == '/' || !IsSafePath(path)) return std::nullopt;
  for (const std::string& root : roots) {
    std::string file = root + "/" + path;
    file += extension;
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) return file;
  }
  return std::nullopt;
}

// Matches the exact ending: "Hero.png" gets 16 MiB, "Shot.ogg" 32 MiB, an ending not listed the 4
// MiB text bound.
size_t ResourceStore::MaxBytesFor(std::string_view file) {
  auto endsWith = [&](std::string_view ext) {
    return file.size() >= ext.size() && file.substr(file.size() - ext.size()) == ext;
  };
  if (endsWith(".png")) return kMaxImageBytes;
  if (endsWith(".wav") || endsWith(".ogg")) return kMaxSoundBytes;
  return kMaxTextBytes;
}

std::optional<std::string> ResourceStore::ReadFile(const std::string& file) {
  std::string error;
  auto text = ReadWholeFile(file, MaxBytesFor(file), &error);
  if (!text) {
    Log::Error(error);
    return std::nullopt;
  }
  ++fileReads;
  return text;
}

std::shared_ptr<const std::string> ResourceStore::LoadText(const std::string& path) {
  if (auto it = texts.find(path); it != texts.end()) return it->second;
  if (!IsSafePath(path)) {
    Log::Error("resource path \"" + path + "\" leaves the resource store; ignored");
    return nullptr;
  }
  std::shared_ptr<const std::string> result;
  // The roots are searched for .json before .txt, so a .json in a later root beats a .txt in the
  // first. The first file found settles it: if it cannot be read, .txt is not tried.
  for (std::string_view ext : {".json", ".txt"}) {
    if (auto file = FileFor(path, ext)) {
      if (auto text = ReadFile(*file)) result = std::make_shared<const std::string>(std::move(*text));
      break;
    }
  }
  // Null is stored as well, so an unreadable text is not read or reported again.
  texts[path] = result;
  return result;
}

// Runs with at least one template on templatesLoading; the outermost of them clears the flag.
// Calling the fault told keeps the links between from adding messages of their own.
std::shared_ptr<const Template> ResourceStore::CutIncludeChain(bool* faultTold) {
  includeChainCut = true;
  if (faultTold) *faultTold = true;
  return nullptr;
}

// ParseTemplate calls back here for an include, so the size of templatesLoading on entry is the
// number of templates above this one.
std::shared_ptr<const Template> ResourceStore::LoadTemplate(const std::string& path, bool* faultTold) {
  if (faultTold) *faultTold = false;
  if (includeChainCut) return CutIncludeChain(faultTold);
  const size_t above = templatesLoading.size();
  auto noteDepth = [&](size_t depth) {
    if (above > 0) templatesLoading.back().deepestInclude = std::max(templatesLoading.back().deepestInclude, depth);
  };
  if (auto it = templates.find(path); it != templates.end()) {
    const TemplateEntry& entry = it->second;
    // A cached tree adds its own depth to the templates above it: with 10 above, a cached depth of
    // 6 passes, while 7 gives 17, past the limit of 16.
    if (above > 0 && above + entry.depth > Template::kMaxIncludeDepth) return CutIncludeChain(faultTold);
    if (faultTold) *faultTold = entry.faultTold;
    noteDepth(entry.depth);
    return entry.tpl;
  }
  if (!IsSafePath(path)) {
    Log::Error("resource path \"" + path + "\" leaves the resource store; ignored");
    return nullptr;
  }
  // A template enters the cache after parsing, so A including B including A arrives here. Nothing
  // is stored for the inner A; the outer load is still running and stores the result.
  if (std::any_of(templatesLoading.begin(), templatesLoading.end(), [&](const auto& l) { return l.path == path; })) {
    Log::Error(path + ": template includes itself");
    if (faultTold) *faultTold = true;
    return nullptr;
  }
  if (above >= Template::kMaxIncludeDepth) return CutIncludeChain(faultTold);
  auto file = FileFor(path, ".json");
  if (!file) {
    templates[path] = {};
    return nullptr;
  }
  const long errorsBefore = Log::ErrorCount();
  std::shared_ptr<const Template> result;
  if (auto text = ReadFile(*file)) {
    // Must be on the stack before parsing, for the cycle and depth checks of its includes, and off
    // again before noteDepth, which writes to the includer's entry.
    templatesLoading.push_back({path, 0, errorsBefore});
    std::string fault;
    Json json = ParseJson(*text, fault);
    if (json.is_discarded()) {
      Log::Error(path + ": (root): " + fault);
    } else {
      result = ParseTemplate(json, path, *this);
    }
    const size_t deepestInclude = templatesLoading.back().deepestInclude;
    templatesLoading.pop_back();
    if (includeChainCut) {
      // A link of the chain: broken by itself only when it said so before the cut.
      if (above > 0) {
        // With no earlier error nothing is stored, so this template can still load later with
        // fewer templates above it.
        if (Log::ErrorCount() > errorsBefore) templates[path] = {nullptr, 1, true};
        if (faultTold) *faultTold = true;
        return nullptr;
      }
      // The outermost template ends the cut and speaks for the chain. With 17 in a row, the 17th
      // finds 16 above it and cuts; the first is stored with depth 17, so a later includer is cut
      // as well.
      includeChainCut = false;
      Log::Error(path + ": includes templates more than " + std::to_string(Template::kMaxIncludeDepth) +
                 " deep (each including the next)");
      templates[path] = {nullptr, Template::kMaxIncludeDepth + 1, true};
      if (faultTold) *faultTold = true;
      return nullptr;
    }
    templates[path] = {result, deepestInclude + 1, !result};
    noteDepth(deepestInclude + 1);
  } else {
    templates[path] = {nullptr, 1, true};
  }
  if (faultTold) *faultTold = !result;
  return result;
}

bool LoadRecordJson(ResourceStore& store, const std::string& path, Json& out, ReadContext& ctx) {
  auto text = store.LoadText(path);
  if (!text) return false;
  std::string fault;
  out = ParseJson(*text, fault);
  if (out.is_discarded()) {
    ctx.Error(fault);
    return false;
  }
  return true;
}

// Turns these two exceptions into a discarded value and a fault text. Callers test is_discarded(),
// since null is itself valid JSON; fault is untouched on success.
Json ParseJson(const std::string& text, std::string& fault) {
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    fault = "not valid JSON (byte " + std::to_string(e.byte) + ")";
    return Json(Json::value_t::discarded);
  } catch (const Json::out_of_range&) {
    // A number beyond a double (1e400) is reported as out_of_range, not as a parse_error.
    fault = "not valid JSON (a number out of range)";
    return Json(Json::value_t::discarded);
  }
}

std::shared_ptr<const void> ResourceStore::LoadErased(std::type_index kind, const std::string& path) {
  const auto key = std::make_pair(kind, path);
  if (auto it = assets.find(key); it != assets.end()) return it->second;
  auto loader = loaders.find(kind);
  if (loader == loaders.end()) {
    Log::Error(std::string("ResourceStore: no loader registered for asset kind ") + kind.name());
    return nullptr;
  }
  if (!IsSafePath(path)) {
    Log::Error("resource path \"" + path + "\" leaves the resource store; ignored");
    return nullptr;
  }
  auto result = loader->second(*this, path);
  // While a chain unwinds, the loader may have been given null for a template that loads well on
  // its own; storing the result would make that failure permanent.
  if (!includeChainCut) assets[key] = result;
  return result;
}

std::shared_ptr<const void> ResourceStore::LoadRecordErased(std::type_index kind, const std::string& path,
                                                          std::shared_ptr<const void> (*read)(ResourceStore&, const std::string&)) {
  const auto key = std::make_pair(kind, path);
  if (auto it = assets.find(key); it != assets.end()) return it->second;
  if (!IsSafePath(path)) {
    Log::Error("resource path \"" + path + "\" leaves the resource store; ignored");
    return nullptr;
  }
  auto result = read(*this, path);
  if (!includeChainCut) assets[key] = result;
  return result;
}

std::shared_ptr<const void> LoadAssetForField(ReadContext& ctx, const std::string& path, const std::type_info& kind,
                                              std::shared_ptr<const void> (*readRecord)(ResourceStore&, const std::string&)) {
  ResourceStore* store = ctx.Store();
  if (!store) {
    ctx.Error("asset references cannot be read here");
    return nullptr;
  }
  std::shared_ptr<const void> asset;
  const long errorsBefore = Log::ErrorCount();
  bool templateFaultTold = false;
  if (kind == typeid(Template)) {
    asset = store->LoadTemplate(path, &templateFaultTold);
  } else if (store->HasLoader(std::type_index(kind))) {
    asset = store->LoadErased(std::type_index(kind), path);
  } else if (readRecord) {
    asset = store->LoadRecordErased(std::type_index(kind), path, readRecord);
  } else {
    ctx.Error(std::string("no loader for this asset kind (") + kind.name() + ")");
    return nullptr;
  }
  // A broken asset has said what is wrong with it, naming its own file: the reference fails without a
  // second message. A missing asset or a refused path is the referrer's fault, told with its key.
  const bool told = kind == typeid(Template) ? templateFaultTold : Log::ErrorCount() != errorsBefore;
  // A refused path may have raised the log count, so it is tested again here to get the message
  // with the field's key.
  if (!asset && (!told || !ResourceStore::IsSafePath(path))) ctx.Error("no asset at \"" + path + "\"");
  if (!asset) ctx.Fail();
  return asset;
}

void ResourceStore::LoadLayers() {
  const auto file = FileFor("Settings/PhysicsLayers", ".json");
  if (!file) return;
  const auto text = ReadFile(*file);
  // A failed read gives a null value, which is no object and takes the error branch below;
  // malformed text gives a discarded value instead of an exception.
  Json json = text ? Json::parse(*text, nullptr, false) : Json();
  const std::string where = "Settings/PhysicsLayers";
  if (json.is_discarded() || !json.is_object() || !json.contains("layers") || !json["layers"].is_array()) {
    Log::Error(where + ": layers: expected an object with a \"layers\" array of names");
    return;
  }
  const Json& names = json["layers"];
  for (size_t i = 0; i < names.size(); ++i) {
    if (!names[i].is_string() || names[i].get<std::string>().empty()) {
      Log::Error(where + ": layers[" + std::to_string(i) + "]: expected a layer name");
      continue;
    }
    if (!layers.Add(names[i].get<std::string>()))
      Log::Error(where + ": layers[" + std::to_string(i) + "]: more than 32 layers");
  }
}

}  // namespace engine
