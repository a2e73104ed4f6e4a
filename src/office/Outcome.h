#pragma once
// What a step did, as root reads it: one line for each thing it changed ("changed: ...") and
// one for each thing it left as it was, saying why and what root may do instead, and the
// program's exit status that follows from them.

#include <string>

namespace qx::office {

class Outcome {
public:
  // Prints "changed: what".
  void Changed(const std::string& what);
  // Prints "left as it was: what, why; todo" (the todo left out when empty); the step then
  // ends with status 1.
  void Refused(const std::string& what, const std::string& why, const std::string& todo = {});
  // Prints "passed over: what, why": something the step was not asked to change, which it
  // could not look at; the step's status stays as it is.
  void PassedOver(const std::string& what, const std::string& why);
  // 0 when nothing was refused, else 1.
  int ExitStatus() const { return AnyRefused ? 1 : 0; }

private:
  bool AnyRefused = false;
};

} // namespace qx::office
