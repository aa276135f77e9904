// The skin's resource cache and the control's loading routine: ids and
// paths cached once, names resolved only against a skin folder, the named
// font with its fallbacks, LoadSkin's order and its stop at the first
// missing PNG.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mls/settings/skin_resource.h"
#include "mls/skin/skin_module.h"
#include "platform/module_resources.h"

namespace {

class ResourceCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SkinControl::GetSkinModule().Init()); }
    void TearDown() override {
        theSkinResource.Release();
        SkinControl::GetSkinModule().Uninit();
    }
    static HMODULE Self() { return plat::AfxGetResourceHandle(); }
};

TEST_F(ResourceCacheTest, ModuleBindsWhatTheSystemOffers) {
    auto& module = SkinControl::GetSkinModule();
    EXPECT_NE(module.m_gdiplusToken, 0u);
    EXPECT_NE(module.m_pfnUpdateLayeredWindow, nullptr);
    EXPECT_NE(module.m_pfnSetLayeredWindowAttributes, nullptr);
    EXPECT_NE(module.m_pfnBeginBufferedPaint, nullptr);
    EXPECT_NE(module.m_pfnEndBufferedPaint, nullptr);
    EXPECT_EQ(module.m_pfnDrawThemeParentBackground, nullptr);  // no themes here
}

TEST_F(ResourceCacheTest, AnIdLoadsOnceAndItsBitmapIsKept) {
    SkinControl::CResourceMgr cache;
    EXPECT_EQ(cache.GetBitmap(264), nullptr);
    EXPECT_EQ(cache.FindImage(264), nullptr);
    ASSERT_TRUE(cache.LoadPngResource(264, Self()));
    tagImageEntry* entry = cache.FindImage(264);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->pImage->GetWidth(), 4 * 78u);  // four frames of the captioned button
    EXPECT_NE(cache.GetBitmap(264), nullptr);
    EXPECT_EQ(cache.GetImage(264), entry->pImage);
    // The second load fails and keeps the first entry.
    EXPECT_FALSE(cache.LoadPngResource(264, Self()));
    EXPECT_EQ(cache.FindImage(264), entry);
    EXPECT_FALSE(cache.LoadPngResource(999, Self()));
    EXPECT_FALSE(cache.LoadResourceImage(205, Self(), u"PNG"));  // a BMP under IMAGE only
    cache.ReleaseAll();
    EXPECT_EQ(cache.FindImage(264), nullptr);
}

TEST_F(ResourceCacheTest, PathsDifferingInCaseAndBlanksAreOneEntry) {
    SkinControl::CResourceMgr cache;
    // Files in the test's own root.
    const char* root = std::getenv("VXT_ROOT");
    const std::string folder = root != nullptr ? root : ".";
    ASSERT_EQ(chdir(folder.c_str()), 0);
    const std::string narrow = "cache_entry.png";
    {
        HRSRC r = plat::FindResourceW(Self(), MAKEINTRESOURCEW(275), u"PNG");
        ASSERT_NE(r, nullptr);
        FILE* f = std::fopen(narrow.c_str(), "wb");
        std::fwrite(plat::LockResource(plat::LoadResource(Self(), r)), 1,
                    plat::SizeofResource(Self(), r), f);
        std::fclose(f);
    }
    EXPECT_EQ(SkinControl::NormalizeImagePath(u" \tSkin\\a.png \r\n"), u"SKIN\\A.PNG");
    ASSERT_TRUE(cache.LoadImageFile(u"cache_entry.png"));
    EXPECT_FALSE(cache.LoadImageFile(u"  CACHE_entry.PNG "));
    EXPECT_NE(cache.FindImageByPath(u"Cache_Entry.png\t"), nullptr);
    EXPECT_NE(cache.GetBitmapByPath(u"cache_entry.png"), nullptr);
    // Zero-length files and empty memory give no entry.
    FILE* empty = std::fopen("empty.png", "wb");
    std::fclose(empty);
    EXPECT_FALSE(cache.LoadImageFile(u"empty.png"));
    EXPECT_FALSE(cache.LoadImageData(u"mem", "x", 0));
    EXPECT_FALSE(cache.LoadImageData(u"mem", nullptr, 4));
    EXPECT_FALSE(cache.LoadImageData(u"junk", "not an image", 12));
    EXPECT_EQ(cache.FindImageByPath(u"junk"), nullptr);
    // Without a skin folder every name finds nothing.
    EXPECT_FALSE(cache.LoadImageFileByName(u"cache_entry.png"));
    EXPECT_EQ(cache.FindImageByName(u"cache_entry.png"), nullptr);
    EXPECT_EQ(cache.GetImageByName(u"cache_entry.png"), nullptr);
    EXPECT_EQ(cache.GetBitmapByName(u"cache_entry.png"), nullptr);
}

TEST_F(ResourceCacheTest, NamedFontsFallBackToAnInstalledFontOfTheSet) {
    SkinControl::CResourceMgr cache;
    EXPECT_EQ(cache.GetFont(u"FONTTAHOMA_8"), nullptr);
    const LPCWSTR missing[] = {u"No Such Family", u"Neither This"};
    auto* font = cache.CreateNamedFont(u"fallback", missing, 2, 9.0f, 1, 0, Gdiplus::UnitPoint);
    ASSERT_NE(font, nullptr);
    EXPECT_NE(cache.GetFont(u"fallback"), nullptr);
    // A set no installed font has falls back to set 1.
    auto* other = cache.CreateNamedFont(u"other set", missing, 2, 9.0f, 134, 0, Gdiplus::UnitPoint);
    EXPECT_NE(other, nullptr);
    // The name is the key: a second creation returns the first font.
    const LPCWSTR tahoma[] = {u"Tahoma"};
    EXPECT_EQ(cache.CreateNamedFont(u"fallback", tahoma, 1, 20.0f, 1, 0, Gdiplus::UnitPoint), font);
    EXPECT_EQ(cache.GetGdiplusFont(u"fallback"), font);
    cache.ReleaseAll();
    EXPECT_EQ(cache.GetFont(u"fallback"), nullptr);
    EXPECT_EQ(cache.GetGdiplusFont(u"fallback"), nullptr);
}

TEST_F(ResourceCacheTest, LoadSkinRegistersTheFontAndLoadsThePngsInOrder) {
    EXPECT_EQ(theSkinResource.GetFont(u"FONTTAHOMA_8"), nullptr);
    ASSERT_TRUE(theSkinResource.LoadSkin());
    HFONT font = theSkinResource.GetFont(u"FONTTAHOMA_8");
    ASSERT_NE(font, nullptr);
    LOGFONT logFont{};
    plat::ui::GetObjectW(font, sizeof logFont, &logFont);
    EXPECT_EQ(logFont.lfHeight, -11);  // 8 points at 96 pixels per inch
    for (UINT id : CSkinResource::kPngIds) {
        EXPECT_NE(theSkinResource.GetBitmap(id), nullptr) << id;
    }
    // A second run stops at once: the first id is cached already.
    EXPECT_FALSE(theSkinResource.LoadSkin());
    theSkinResource.Release();
    EXPECT_EQ(theSkinResource.GetFont(u"FONTTAHOMA_8"), nullptr);
}

TEST_F(ResourceCacheTest, LoadSkinStopsAtTheFirstMissingPng) {
    // 275 comes tenth; pretend it is missing by holding its id taken.
    // (A cached id fails its load exactly as a missing one does.)
    SkinControl::CResourceMgr* base = &theSkinResource;
    ASSERT_TRUE(base->LoadPngResource(275, Self()));
    EXPECT_FALSE(theSkinResource.LoadSkin());
    for (UINT id : {264, 265, 266, 267, 268, 269, 270, 271, 273}) {
        EXPECT_NE(theSkinResource.FindImage(id), nullptr) << id;
    }
    for (UINT id : {274, 277, 276, 278, 279, 280, 286, 287, 284, 285}) {
        EXPECT_EQ(theSkinResource.FindImage(id), nullptr) << id;
    }
    EXPECT_NE(theSkinResource.GetFont(u"FONTTAHOMA_8"), nullptr);
}

}  // namespace
