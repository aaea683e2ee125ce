#include "platform/system_info.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace tavik::platform {
namespace {

TEST(SystemInfo, AgreesWithTheSystem) {
  EXPECT_EQ(process_id(), static_cast<int64_t>(getpid()));
  auto cwd = working_directory();
  ASSERT_TRUE(cwd);
  EXPECT_EQ(*cwd, std::filesystem::current_path().string());
  EXPECT_FALSE(processor_text().empty());
  EXPECT_FALSE(os_text().empty());
  auto host = computer_name();
  ASSERT_TRUE(host);
  EXPECT_FALSE(host->empty());
}

TEST(SystemInfo, EnvironmentValues) {
  ASSERT_EQ(setenv("TAVIK_TEST_ENV", "a b=c", 1), 0);
  EXPECT_EQ(environment_value("TAVIK_TEST_ENV"), "a b=c");
  ASSERT_EQ(setenv("TAVIK_TEST_ENV", "", 1), 0);
  EXPECT_EQ(environment_value("TAVIK_TEST_ENV"), "");
  ASSERT_EQ(unsetenv("TAVIK_TEST_ENV"), 0);
  EXPECT_EQ(environment_value("TAVIK_TEST_ENV"), std::nullopt);
  EXPECT_EQ(environment_value(""), std::nullopt);
}

}  // namespace
}  // namespace tavik::platform
