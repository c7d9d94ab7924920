/*
 * Checks which decimal separator the locale variables lead to, and when the process-wide separator
 * is refreshed from them. The fixture saves the environment before each test body and puts it back
 * afterwards, since both tests overwrite it. One test asks ReadDecimalSeparator directly; the
 * other goes through a TRegionalSettings and events sent to the application.
 */
#include "platform/qt/RegionalSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/DecimalSeparator.h"

namespace quendrel {
namespace {

// The locale variables as a test sets them, restored afterwards.
class RegionalSettings : public testing::Test {
 protected:
  static constexpr const char* Variables[] = {"LC_ALL", "LC_NUMERIC", "LANG"};

  RegionalSettings() {
    for (std::size_t i = 0; i < std::size(Variables); ++i) {
      if (const char* value = std::getenv(Variables[i]))
        saved_[i] = value;
    }
  }
  ~RegionalSettings() override {
    for (std::size_t i = 0; i < std::size(Variables); ++i)
      Set(Variables[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }

  // A null value removes the variable, while "" sets it to an empty string; the cases below tell
  // the two apart.
  static void Set(const char* variable, const char* value) {
    if (value)
      setenv(variable, value, 1);
    else
      unsetenv(variable);
  }

  // Writes all three variables, so nothing from an earlier case can decide a later one.
  static void SetLocale(const char* all, const char* numeric, const char* lang) {
    Set("LC_ALL", all);
    Set("LC_NUMERIC", numeric);
    Set("LANG", lang);
  }

 private:
  std::optional<std::string> saved_[std::size(Variables)];
};

TEST_F(RegionalSettings, ReadsTheNumericLocaleAsQtsSystemLocaleDoes) {
  struct TCase {
    const char* all;
    const char* numeric;
    const char* lang;
    char32_t separator;
  };
  // The first of LC_ALL, LC_NUMERIC and LANG that is set and not empty decides: en_US in LC_ALL
  // beats de_DE in the other two, while two empty strings let LANG's comma through.
  const TCase cases[] = {
      {nullptr, nullptr, nullptr, U'.'},
      {nullptr, nullptr, "de_DE.UTF-8", U','},
      {nullptr, "de_DE.UTF-8", "en_US.UTF-8", U','},
      {nullptr, "en_US.UTF-8", "de_DE.UTF-8", U'.'},
      {"en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", U'.'},
      {"de_DE@euro", "en_US", "en_US", U','},
      {"", "", "de_DE.UTF-8", U','},
      {nullptr, "C", "de_DE.UTF-8", U'.'},
      {nullptr, "POSIX", "de_DE.UTF-8", U'.'},
      {nullptr, "C.UTF-8", "de_DE.UTF-8", U'.'},
      {nullptr, "fr_FR.ISO-8859-1", nullptr, U','},
      {nullptr, "ar_EG.UTF-8", nullptr, U'\u066B'},
  };
  for (const auto& [all, numeric, lang, separator] : cases) {
    SetLocale(all, numeric, lang);
    EXPECT_EQ(ReadDecimalSeparator(), separator)
        << (all ? all : "(unset)") << " / " << (numeric ? numeric : "(unset)") << " / "
        << (lang ? lang : "(unset)");
  }
}

TEST_F(RegionalSettings, ReadsAtStartAndAgainOnlyWhenTheLocaleChanges) {
  int argc = 1;
  char name[] = "platform_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);

  // No locale here yields a question mark, so the comma found below must come from constructing
  // settings.
  SetDecimalSeparator(U'?');
  SetLocale(nullptr, "de_DE.UTF-8", nullptr);
  const TRegionalSettings settings(application);
  EXPECT_EQ(DecimalSeparator(), U',');

  SetLocale(nullptr, "en_US.UTF-8", nullptr);
  QEvent unrelated(QEvent::LanguageChange);
  // sendEvent delivers before it returns, so the separator can be checked at once.
  QCoreApplication::sendEvent(&application, &unrelated);
  EXPECT_EQ(DecimalSeparator(), U',');

  QEvent localeChange(QEvent::LocaleChange);
  QCoreApplication::sendEvent(&application, &localeChange);
  EXPECT_EQ(DecimalSeparator(), U'.');
}

}  // namespace
}  // namespace quendrel
