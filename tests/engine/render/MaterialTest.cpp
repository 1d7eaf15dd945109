/*
 * Checks how materials, textures and mesh renderers behave together, both built in code and loaded
 * from disk. The material tests rely on final colour being main colour times tint, and on a
 * renderer copying its shared material only when it asks for one to change. The asset tests write
 * small JSON and PNG files into a scratch directory, then load them through a store on which the
 * render assets were registered first. The texture tests feed byte buffers straight to the PNG
 * decoder, good ones and damaged ones, and need no store.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Texture.h"

namespace {

using namespace engine;

TEST(RenderMaterial, PropertiesDefaultSetAndGet) {
  Material m;
  EXPECT_EQ(m.Shader(), Material::kLitShader);
  EXPECT_EQ(m.GetColor("_Color"), Color(1));
  EXPECT_EQ(m.GetColor("_TintColor"), Color(1));
  // An unset colour still reads as white, so GetColor alone can't tell "never set" from "set to
  // white"; HasColor makes that distinction.
  EXPECT_FALSE(m.HasColor("_EmissionColor"));
  EXPECT_EQ(m.GetColor("_EmissionColor"), Color(1));
  m.SetColor("_TintColor", Color(0.5f, 0.25f, 1, 1));
  m.SetMainColor(Color(0.5f, 1, 1, 0.5f));
  EXPECT_EQ(m.GetColor("_TintColor"), Color(0.5f, 0.25f, 1, 1));
  // Main colour and tint multiply per component, alpha included: (0.5 * 0.5, 1 * 0.25, 1 * 1, 0.5
  // * 1) = (0.25, 0.25, 1, 0.5).
  EXPECT_EQ(m.FinalColor(), Color(0.25f, 0.25f, 1, 0.5f));
  m.SetColor("_EmissionColor", Color(0, 0, 0, 1));
  EXPECT_TRUE(m.HasColor("_EmissionColor"));

  EXPECT_EQ(m.GetTextureOffset("_MainTex"), Vec2(0));
  EXPECT_EQ(m.GetTextureScale("_MainTex"), Vec2(1));
  EXPECT_EQ(m.GetTextureProperty("_MainTex"), nullptr);
  EXPECT_EQ(m.MainTexture(), nullptr);
  m.SetTextureScale("_DetailTex", Vec2(3));  // another texture first: "_MainTex" is not the first entry
  m.SetTextureOffset("_MainTex", Vec2(-0.5f, 0));
  // Setting only an offset creates the entry, so a property can exist while its texture is null.
  // Callers have to check both.
  ASSERT_NE(m.GetTextureProperty("_MainTex"), nullptr);
  EXPECT_EQ(m.GetTextureOffset("_MainTex"), Vec2(-0.5f, 0));
  EXPECT_EQ(m.GetTextureProperty("_MainTex")->texture, nullptr);
  const Material copy = m;  // as a renderer's own copy is made
  for (const Material* each : {static_cast<const Material*>(&m), &copy}) {
    // The pointers are compared within one material: the copy's main texture must be the entry in
    // the copy, not one still pointing into the source material.
    EXPECT_EQ(each->MainTexture(), each->GetTextureProperty("_MainTex"));
    EXPECT_EQ(each->GetTextureScale("_DetailTex"), Vec2(3));
  }
}

TEST(RenderMaterial, RendererInstanceCopiesLeaveTheAssetAndOtherRenderersAlone) {
  auto asset = std::make_shared<Material>();
  asset->SetMainColor(Color(0, 1, 0, 1));
  Scene scene;
  auto* a = scene.CreateObject("A")->AddComponent<MeshRenderer>();
  auto* b = scene.CreateObject("B")->AddComponent<MeshRenderer>();
  a->SetSharedMaterial(asset);
  b->SetSharedMaterial(asset);

  Material& own = a->GetMaterial();
  EXPECT_EQ(&own, &a->GetMaterial());  // one copy, made once
  own.SetColor("_TintColor", Color(1, 0, 0, 1));
  own.SetTextureOffset("_MainTex", Vec2(0.25f, 0));
  // Green main colour times red tint leaves black: (0 * 1, 1 * 0, 0 * 0, 1 * 1).
  EXPECT_EQ(a->CurrentMaterial()->FinalColor(), Color(0, 0, 0, 1));
  // The copy takes the asset's place in the renderer, so SharedMaterial also returns the copy from
  // here on, while b still points at the asset.
  EXPECT_EQ(a->SharedMaterial().get(), &own);
  EXPECT_EQ(a->CurrentMaterial()->GetMainColor(), Color(0, 1, 0, 1));  // copied from the asset
  EXPECT_EQ(b->CurrentMaterial(), asset.get());
  EXPECT_EQ(asset->GetColor("_TintColor"), Color(1));
  EXPECT_EQ(asset->GetTextureOffset("_MainTex"), Vec2(0));

  // Swapping in another asset drops the copy; the next change copies the new asset.
  auto other = std::make_shared<Material>();
  other->SetMainColor(Color(0, 0, 1, 1));
  // The reference taken in own belongs to the copy that is let go here, so it must not be used
  // after this call.
  a->SetSharedMaterial(other);
  EXPECT_EQ(a->CurrentMaterial(), other.get());
  a->GetMaterial().SetColor("_TintColor", Color(0.5f));
  EXPECT_NE(a->CurrentMaterial(), other.get());
  EXPECT_EQ(a->CurrentMaterial()->GetMainColor(), Color(0, 0, 1, 1));
  EXPECT_EQ(other->GetColor("_TintColor"), Color(1));

  // Without any material the copy is a default one.
  auto* c = scene.CreateObject("C")->AddComponent<MeshRenderer>();
  EXPECT_EQ(c->CurrentMaterial(), nullptr);
  EXPECT_EQ(c->GetMaterial().FinalColor(), Color(1));
}

// Gives each test its own resource tree, named after the test so that tests running side by side
// don't share files. Stores are built inside the tests, after their JSON is written.
class RenderMaterialAsset : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           (std::string("wb_material_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that ended before TearDown may have left, so old files can't satisfy a
    // load.
    std::filesystem::remove_all(root);
    for (const char* dir : {"Materials", "Textures", "Meshes", "ResTemplates"}) std::filesystem::create_directories(root / dir);
    // Two RGBA pixels side by side: opaque red, then green with alpha 128. The uneven alpha lets a
    // test tell which pixel it read and that alpha survived.
    std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 128};
    ASSERT_TRUE(WritePng(Texture(2, 1, px), (root / "Textures/Arrow.png").string()));
    RegisterRenderComponents(registry);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  // Takes the path without its extension, as Load does. The stream is a temporary that closes at
  // the end of the statement, so the text is on disk before a store reads it.
  void Write(const std::string& path, const std::string& text) { std::ofstream(root / (path + ".json")) << text; }

  std::filesystem::path root;
  ComponentRegistry registry;
};

TEST_F(RenderMaterialAsset, LoadsPropertiesAndTexture) {
  Write("Materials/Way", R"({"shader":"Waybound/Lit","transparent":true,"_Color":[1,1,1,0.5],
      "_TintColor":[0,0,1,1],"_MainTex":"Textures/Arrow","_MainTexOffset":[0.5,0],"_MainTexScale":[2,1]})");
  ResourceStore store(root.string(), registry);
  RegisterRenderAssets(store);
  LogCapture log;
  auto m = store.Load<Material>("Materials/Way");
  ASSERT_TRUE(m);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_TRUE(m->Transparent());
  EXPECT_EQ(m->FinalColor(), Color(0, 0, 1, 0.5f));
  const auto* tex = m->GetTextureProperty("_MainTex");
  ASSERT_NE(tex, nullptr);
  ASSERT_TRUE(tex->texture);
  EXPECT_EQ(tex->path, "Textures/Arrow");
  EXPECT_EQ(tex->texture->Width(), 2);
  EXPECT_EQ(tex->texture->PixelAt(1, 0)[3], 128);
  EXPECT_EQ(tex->offset, Vec2(0.5f, 0));
  EXPECT_EQ(tex->scale, Vec2(2, 1));
  // Compares pointers: loading the path directly must give the very texture the material holds,
  // not a second decode.
  EXPECT_EQ(store.Load<Texture>("Textures/Arrow"), tex->texture);
}

TEST_F(RenderMaterialAsset, BadMaterialsAreReportedWithFileAndKey) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Indexes in messages count from zero, so the -0.5 in second place is _Color[1]. The last case
  // has one letter too many in its key, which must fail the load rather than be ignored.
  const Case cases[] = {
      {R"({"shader":"Standard"})", "Materials/Bad: shader: unknown shader \"Standard\""},
      {R"({"_TintColor":[1,1,1]})", "Materials/Bad: _TintColor: expected 4 numbers"},
      {R"({"_Color":[1,-0.5,1,1]})", "Materials/Bad: _Color[1]: colour components must be between 0 and 1"},
      {R"({"_MainTex":"Textures/Nothing"})", "Materials/Bad: _MainTex: no texture at \"Textures/Nothing\""},
      {R"({"_MainTexOffset":"left"})", "Materials/Bad: _MainTexOffset: expected 2 numbers"},
      {R"({"_MainText":"Textures/Arrow"})", "Materials/Bad: _MainText: unknown field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Write("Materials/Bad", c.json);
    // All cases reuse one path, so a new store per case keeps an earlier result from answering for
    // the current file.
    ResourceStore store(root.string(), registry);
    RegisterRenderAssets(store);
    LogCapture log;
    EXPECT_FALSE(store.Load<Material>("Materials/Bad"));
    EXPECT_TRUE(log.Contains(c.message)) << (log.Lines().empty() ? std::string("no error") : log.Lines().front());
  }
  // A file that is not a PNG is named in the message.
  std::ofstream(root / "Textures/Broken.png") << "GIF89a";
  ResourceStore store(root.string(), registry);
  RegisterRenderAssets(store);
  LogCapture log;
  EXPECT_FALSE(store.Load<Texture>("Textures/Broken"));
  EXPECT_TRUE(log.Contains("Textures/Broken.png: not a PNG file"));
}

TEST_F(RenderMaterialAsset, TemplatesAuthorRenderersWithSharedAssets) {
  Write("Meshes/Box", R"({"parts":[{"primitive":"box"}]})");
  Write("Materials/Red", R"({"_Color":[1,0,0,1]})");
  Write("ResTemplates/Crate", R"({"name":"Crate","components":[
      {"type":"MeshRenderer","mesh":"Meshes/Box","material":"Materials/Red","blobShadow":true,"shadowRadius":0.8}]})");
  Write("ResTemplates/Typo", R"({"name":"Typo","components":[{"type":"MeshRenderer","mesh":"Meshes/Bux"}]})");
  ResourceStore store(root.string(), registry);
  RegisterRenderAssets(store);
  auto crate = store.LoadTemplate("ResTemplates/Crate");
  ASSERT_TRUE(crate);
  Scene scene;
  auto* one = crate->Instantiate(scene)->GetComponent<MeshRenderer>();
  auto* two = crate->Instantiate(scene)->GetComponent<MeshRenderer>();
  ASSERT_TRUE(one && two);
  // Without this check two null meshes would compare equal below and hide a failed load.
  ASSERT_TRUE(one->GetMesh());
  EXPECT_EQ(one->GetMesh(), two->GetMesh());
  EXPECT_EQ(one->CurrentMaterial(), two->CurrentMaterial());
  EXPECT_EQ(one->CurrentMaterial()->GetMainColor(), Color(1, 0, 0, 1));
  EXPECT_TRUE(one->blobShadow);
  EXPECT_FLOAT_EQ(one->shadowRadius, 0.8f);
  one->GetMaterial().SetColor("_TintColor", Color(0, 0, 0, 1));
  // The black tint went to one's copy, so two must still show the asset's plain red.
  EXPECT_EQ(two->CurrentMaterial()->FinalColor(), Color(1, 0, 0, 1));

  LogCapture log;
  // The mesh reference is resolved while the template loads, so the misspelt path fails here,
  // before anything is instantiated.
  EXPECT_FALSE(store.LoadTemplate("ResTemplates/Typo"));
  EXPECT_TRUE(log.Contains("ResTemplates/Typo")) << (log.Lines().empty() ? "" : log.Lines().front());
  EXPECT_TRUE(log.Contains("no asset at \"Meshes/Bux\""));
}

TEST(RenderTexture, PngRoundTripAndDamage) {
  std::vector<uint8_t> px;
  // The largest i is 14, so the values stay within a byte (14 * 17 = 238). The channels follow
  // different formulas, which exposes swapped channels or rows. Pixel 0 is (0, 255, 0, 0): its
  // green must survive although its alpha is zero.
  for (int i = 0; i < 5 * 3; ++i) px.insert(px.end(), {uint8_t(i * 17), uint8_t(255 - i), uint8_t(i * 3), uint8_t(i * 10)});
  const Texture image(5, 3, px);
  const auto bytes = EncodePng(image);
  std::string error;
  auto back = DecodePng(bytes, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->Width(), 5);
  EXPECT_EQ(back->Height(), 3);
  EXPECT_EQ(back->Pixels(), px);

  auto truncated = bytes;
  truncated.resize(bytes.size() / 2);
  EXPECT_FALSE(DecodePng(truncated, error));
  EXPECT_FALSE(error.empty());
  auto corrupt = bytes;
  // The signature takes 8 bytes and the header chunk 25, so the next chunk starts at 33. Its
  // length and type take 8 more, which puts its data at 41 and this byte fifth in it.
  corrupt[45] ^= 0xff;  // inside the compressed image data
  error.clear();
  EXPECT_FALSE(DecodePng(corrupt, error));
  EXPECT_FALSE(error.empty());
  // A chunk claiming more than the file holds is refused before the decoder allocates for it.
  auto huge = bytes;
  // Chunk lengths are big-endian, so changing the first byte raises the claim to at least
  // 0x7f000000, about 2.1 billion bytes.
  huge[33] = 0x7f;  // the image data chunk's length, right after the header chunk
  EXPECT_FALSE(DecodePng(huge, error));
  EXPECT_EQ(error, "truncated PNG chunk IDAT");
  EXPECT_FALSE(DecodePng({1, 2, 3}, error));
  EXPECT_EQ(error, "not a PNG file");
  // Sizes beyond what a phone can upload are refused before anything is allocated for them.
  EXPECT_FALSE(DecodePng(EncodePng(Texture(5000, 1, std::vector<uint8_t>(5000 * 4))), error));
  // One side over the limit is enough: this image is 5000 wide but only 1 high.
  EXPECT_EQ(error, "PNG size missing or larger than 4096 x 4096");
  // A pixel buffer that does not match the size gives an empty image rather than reading past it.
  EXPECT_EQ(Texture(4, 4, std::vector<uint8_t>(10)).Width(), 0);
}

// The kinds of PNG that image editors write, beyond the RGBA8 the game's tools make; the files are
// the decoder's fuzzing seeds.
TEST(RenderTexture, DecodesEveryPngKindToRgba) {
  struct Case {
    const char* file;
    int width, height, x, y;
    std::array<uint8_t, 4> pixel;
  };
  // Grey is repeated into red, green and blue, sources without alpha read as 255, and 16-bit
  // samples come down to 8 bits. The palette file is checked at two pixels because its
  // transparency differs per entry.
  const Case cases[] = {
      {"grey8.png", 3, 2, 1, 0, {0x80, 0x80, 0x80, 255}},
      {"palette_trns.png", 2, 2, 0, 0, {255, 0, 0, 0x80}},
      {"palette_trns.png", 2, 2, 1, 0, {0, 255, 0, 255}},
      {"rgb16.png", 2, 1, 1, 0, {255, 0, 0x12, 255}},
      {"greyalpha_interlaced.png", 2, 2, 1, 1, {0x50, 0x50, 0x50, 0x60}},
  };
  // parent_path drops the last component, so the macro must not end in a slash, or the lookup
  // would stay one directory too deep.
  const auto corpus = std::filesystem::path(WB_FUZZ_STORE_DIR).parent_path() / "corpus" / "fuzz_png";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::ifstream in(corpus / c.file, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration. A file that can't be opened gives an empty vector, so the failure shows up at
    // the decode check below.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto image = DecodePng(bytes, error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->Width(), c.width);
    EXPECT_EQ(image->Height(), c.height);
    const uint8_t* p = image->PixelAt(c.x, c.y);
    // The outer parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ((std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]}), c.pixel);
  }
}

}  // namespace
