// The registry reader and the settings store against the real registry of this system.
#include <gtest/gtest.h>
#include <windows.h>

#include <random>

#include "platform/registry_reader.h"
#include "platform/settings_store.h"
#include "platform/unique_handle_win.h"

namespace tarnwick {
namespace {

// A maker and application of their own for each test, removed afterwards.
class RegistryTest : public ::testing::Test {
  protected:
    // The random suffix keeps runs from meeting each other's keys, or keys left behind by a run
    // that was cut short.
    RegistryTest() : maker_(L"TarnwickUnit" + std::to_wstring(std::random_device()())) {}
    // RegDeleteKeyExW removes only a key that has no subkeys, so the deepest key goes first.
    // Results are ignored because a test may have written to one view or to none.
    ~RegistryTest() override {
        for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE,
                            (L"Software\\" + maker_ + L"\\App\\General").c_str(), view, 0);
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (L"Software\\" + maker_ + L"\\App").c_str(), view,
                            0);
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (L"Software\\" + maker_).c_str(), view, 0);
        }
        // The Software key of the current user is shared by both views, so one call does, and
        // RegDeleteTreeW takes the subkeys along.
        RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\" + maker_).c_str());
    }

    // Writes the value that Read() looks up. An existing key is opened and its value replaced, so
    // a test may call this repeatedly. A failed ASSERT leaves only this method, and the calling
    // test runs on. Writing below HKEY_LOCAL_MACHINE usually needs elevated rights.
    void Store(REGSAM view, DWORD type, const void* data, DWORD size) {
        UniqueKey key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                                  (L"Software\\" + maker_ + L"\\App\\General").c_str(), 0, nullptr,
                                  0, KEY_SET_VALUE | view, nullptr, key.put(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(
            RegSetValueExW(key.get(), L"Installed", 0, type, static_cast<const BYTE*>(data), size),
            ERROR_SUCCESS);
    }

    // The size is in bytes and includes the terminating null: L"1" gives (1 + 1) * 2 = 4.
    void StoreText(REGSAM view, DWORD type, const std::wstring& text) {
        Store(view, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

    // KeyPath and Section together name the key that Store() writes. The default is a word that no
    // test stores, so an absent value can be told from an empty one.
    Result<std::wstring> Read() {
        auto reader = CreateSystemRegistryReader();
        reader->RootKey = kHkeyLocalMachine;
        reader->KeyPath = L"Software\\" + maker_ + L"\\App";
        reader->Section = L"General";
        reader->ValueName = L"Installed";
        reader->DefaultValue = L"none";
        return reader->ReadValue();
    }

    std::wstring maker_;
};

TEST_F(RegistryTest, ReadsTextAndNumbersInEitherView) {
    StoreText(KEY_WOW64_64KEY, REG_SZ, L"1");
    EXPECT_EQ(Read().value(), L"1");
    StoreText(KEY_WOW64_64KEY, REG_EXPAND_SZ, L"7abc");
    EXPECT_EQ(Read().value(), L"7abc");
    // The largest DWORD: a conversion through a signed type would give -1.
    const DWORD number = 4294967295u;
    Store(KEY_WOW64_64KEY, REG_DWORD, &number, sizeof(number));
    EXPECT_EQ(Read().value(), L"4294967295");
}

TEST_F(RegistryTest, FindsARecordOnlyIn32BitView) {
    StoreText(KEY_WOW64_32KEY, REG_SZ, L"2");
    EXPECT_EQ(Read().value(), L"2");
}

TEST_F(RegistryTest, AbsentGivesTheDefaultAndOtherKindsTheEmptyText) {
    EXPECT_EQ(Read().value(), L"none");
    // Taken as a little-endian number these bytes would be 1, so the empty result shows that the
    // type decides.
    const BYTE bytes[] = {1, 0, 0, 0};
    Store(KEY_WOW64_64KEY, REG_BINARY, bytes, sizeof(bytes));
    EXPECT_EQ(Read().value(), L"");
    // Two literals, because \0 followed directly by 2 would be read as the single octal escape
    // \02. With the implicit null at the end, the list is properly closed by two nulls.
    const wchar_t multi[] =
        L"1\0"
        L"2\0";
    Store(KEY_WOW64_64KEY, REG_MULTI_SZ, multi, sizeof(multi));
    EXPECT_EQ(Read().value(), L"");
}

TEST_F(RegistryTest, AKeyNameLongerThanTheRegistryAllowsIsAbsent) {
    auto reader = CreateSystemRegistryReader();
    reader->RootKey = kHkeyLocalMachine;
    // 32768 characters, where a key name may have 255. The failure this causes must count as
    // absence, not as an error.
    reader->KeyPath = L"Software\\" + std::wstring(32 * 1024, L'A') + L"\\App";
    reader->Section = L"General";
    reader->ValueName = L"Installed";
    reader->DefaultValue = L"none";
    auto value = reader->ReadValue();
    ASSERT_TRUE(value.ok()) << ::testing::PrintToString(value.error().description);
    EXPECT_EQ(value.value(), L"none");
}

TEST_F(RegistryTest, SettingsStoreAttachesReadsAndWrites) {
    auto store = CreateRegistrySettingsStore();
    store->Attach(maker_, L"App");
    ASSERT_TRUE(store->IsAttached());
    EXPECT_EQ(store->ReadSetting(L"Settings", L"LocalUpdateURL").value(), L"")
        << "never written reads as empty";
    // The result converts to true on failure. The value has umlauts and a trailing backslash, both
    // of which must survive the round trip.
    ASSERT_FALSE(store->WriteSetting(L"Settings", L"LocalUpdateURL", L"\\\\srv\\Grüße\\"));
    EXPECT_EQ(store->ReadSetting(L"Settings", L"LocalUpdateURL").value(), L"\\\\srv\\Grüße\\");

    // Read through the Windows API itself, so that a mistake made alike in writing and reading
    // cannot hide. The size goes in as bytes, and RRF_RT_REG_SZ makes any other value type fail.
    wchar_t stored[64] = {};
    DWORD size = sizeof(stored);
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, (L"Software\\" + maker_ + L"\\App\\Settings").c_str(),
                           L"LocalUpdateURL", RRF_RT_REG_SZ, nullptr, stored, &size),
              ERROR_SUCCESS)
        << "a REG_SZ value where the application's updater reads it";
    EXPECT_STREQ(stored, L"\\\\srv\\Grüße\\");
}

}  // namespace
}  // namespace tarnwick
