// Helpers for tests that answer the library's dialogs by script.
#pragma once

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "Lumora.h"

namespace lumora_test {

// A dialog record read back after the script ran.
struct Shown {
    LUMORA_SHOWN_DIALOG record;

    const LUMORA_SHOWN_CONTROL* Control(UINT id) const {
        for (UINT i = 0; i < record.controlCount; ++i)
            if (record.controls[i].id == id)
                return &record.controls[i];
        return nullptr;
    }
    std::string Text(UINT id) const {
        const LUMORA_SHOWN_CONTROL* c = Control(id);
        return c ? c->text : "<no control>";
    }
    bool Visible(UINT id) const {
        const LUMORA_SHOWN_CONTROL* c = Control(id);
        return c && c->visible;
    }
};

// An empty script still answers every dialog (by closing it); only a null list turns the
// script off, and an empty vector's data() may be null.
inline void Script(std::vector<UINT> answers) {
    static const UINT none = 0;
    ScriptDialogAnswers(answers.empty() ? &none : answers.data(), static_cast<UINT>(answers.size()));
}

inline std::vector<Shown> ShownDialogs() {
    std::vector<Shown> shown(GetShownDialogCount());
    for (UINT i = 0; i < shown.size(); ++i)
        EXPECT_TRUE(GetShownDialog(i, &shown[i].record));
    return shown;
}

// Every test gets its own product key (removed afterwards) and a script that answers
// any dialog, so nothing waits for a person.
class ScriptedTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        key_ = std::string("SOFTWARE\\Quadrel Tests\\") + info->test_suite_name() + "." + info->name() + "-" +
               std::to_string(GetCurrentProcessId());
        SetProductKeyForTests(key_.c_str());
        Script({});
    }
    void TearDown() override {
        ScriptDialogAnswers(nullptr, 0);
        SetProductKeyForTests(nullptr);
        SetWaveDevicesForTests(nullptr, 0, nullptr);
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, key_.c_str());
        InitAppLanguageFrom(0x409);
    }
    void SetNumber(const char* name, DWORD value) { WriteRegPrivateProfileDWORD(nullptr, name, value, key_.c_str()); }
    void SetString(const char* name, const char* value) {
        WriteRegPrivateProfileString(nullptr, name, value, key_.c_str());
    }
    const std::string& Key() const { return key_; }

private:
    std::string key_;
};

} // namespace lumora_test
