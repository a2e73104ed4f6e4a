#pragma once
// TRCPURunner: one run of compiled event code, on a fresh machine or on the one a
// suspended run left behind, until the code halts or suspends.

#include "report/script/RvLECPU.h"

#include <memory>

namespace qx {

class TRCPURunner {
public:
  // Runs the code of ilMan's module. suspendState carries a suspended machine between
  // runs: when it holds one the run resumes it (anything else is an invalid-cast error);
  // when the code suspends the machine is left in it. A failed run never leaves one.
  void Execute(TILManager& ilMan, std::shared_ptr<void>& suspendState);
};

} // namespace qx
