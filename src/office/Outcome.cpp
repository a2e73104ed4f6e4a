/*
 * Prints each report as one line and flushes it at once, so a step that dies midway has still
 * shown what it did.
 */
#include "office/Outcome.h"

#include <cstdio>

namespace qx::office {

void Outcome::Changed(const std::string& what) {
  std::printf("changed: %s\n", what.c_str());
  std::fflush(stdout);
}

void Outcome::Refused(const std::string& what, const std::string& why, const std::string& todo) {
  AnyRefused = true;
  std::printf("left as it was: %s, %s%s\n", what.c_str(), why.c_str(), todo.empty() ? "" : ("; " + todo).c_str());
  std::fflush(stdout);
}

void Outcome::PassedOver(const std::string& what, const std::string& why) {
  std::printf("passed over: %s, %s\n", what.c_str(), why.c_str());
  std::fflush(stdout);
}

} // namespace qx::office
