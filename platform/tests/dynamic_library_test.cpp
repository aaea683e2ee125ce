#include "platform/dynamic_library.hpp"

#include <gtest/gtest.h>

namespace tavik::platform {
namespace {

TEST(DynamicLibrary, LoadsLooksUpAndReleases) {
  DynamicLibrary lib;
  ASSERT_TRUE(lib.open(TAVIK_TEST_PLUGIN)) << lib.error();
  auto add = reinterpret_cast<int (*)(int, int)>(lib.symbol("tavik_test_add"));
  ASSERT_NE(add, nullptr) << lib.error();
  EXPECT_EQ(add(2, 3), 5);

  EXPECT_EQ(lib.symbol("CAL_FORCE_DLL"), nullptr);
  EXPECT_NE(lib.error().find("CAL_FORCE_DLL"), std::string::npos) << lib.error();

  DynamicLibrary moved = std::move(lib);
  EXPECT_FALSE(lib.is_open());
  EXPECT_TRUE(moved.is_open());
  EXPECT_TRUE(moved.close());
  EXPECT_FALSE(moved.is_open());
  EXPECT_EQ(moved.symbol("tavik_test_add"), nullptr);
  EXPECT_FALSE(moved.error().empty());
}

TEST(DynamicLibrary, MissingLibraryGivesLoaderText) {
  DynamicLibrary lib;
  EXPECT_FALSE(lib.open("/nonexistent/libtavik_user_force.so"));
  EXPECT_FALSE(lib.is_open());
  EXPECT_NE(lib.error().find("libtavik_user_force.so"), std::string::npos) << lib.error();
}

}  // namespace
}  // namespace tavik::platform
