#pragma once

#include "support/ScopedLocale.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// Runs a test's tables once in the "C" locale and once in German, for Qt and the C library
// alike (a decimal comma there must change nothing); German skips where it is not generated.
class PanelLocaleTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (std::string(GetParam()) == "de_DE") {
            m_german = std::make_unique<GermanLocale>();
            ZENLAR_REQUIRE_GERMAN_LOCALE(*m_german);
        }
    }
    void TearDown() override { m_german.reset(); }

private:
    std::unique_ptr<GermanLocale> m_german;
};

#define PANEL_LOCALES(suite) INSTANTIATE_TEST_SUITE_P(Locales, suite, ::testing::Values("C", "de_DE"))
