// Users as root's steps are given them: by account name, or by number where the account is
// gone, as the program's refusals name such a user.

#include "office/Accounts.h"

#include <gtest/gtest.h>

namespace qx::office {
namespace {

TEST(Accounts, AUserIsGivenByNameOrByTheNumberOfAGoneAccount) {
  const struct {
    const char* Given;
    std::optional<uid_t> Found;
  } cases[] = {
      {"root", 0u},
      {"40999", 40999u},            // no account of that name: the number itself
      {"4294967295", std::nullopt}, // the number that stands for no user
      {"12ab", std::nullopt},
      {"-1", std::nullopt},
      {"99999999999", std::nullopt},
      {"qx-no-such-account", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(UserId(c.Given), c.Found) << c.Given;
}

} // namespace
} // namespace qx::office
