/*
 * Steps a script machine one opcode at a time until an instruction answers something other than
 * Continue, then writes the parameters back and keeps the machine only on Suspend.
 */
#include "report/script/RvLERun.h"

#include "report/script/RvLEInter.h"

#include "report/engine/composer/RpDefine.h"

namespace qx {

namespace {

// Marks a suspension state as a machine of this runtime.
struct TSuspendedMachine {
  void operator()(TRCPU* cpu) const { delete cpu; }
};

} // namespace

void TRCPURunner::Execute(TILManager& ilMan, std::shared_ptr<void>& suspendState) {
  std::shared_ptr<TRCPU> cpu;
  if (suspendState) {
    if (!std::get_deleter<TSuspendedMachine>(suspendState))
      throw EInvalidCast(Trans(QStringLiteral("Invalid class typecast")));
    cpu = std::static_pointer_cast<TRCPU>(suspendState);
    // Cleared before any instruction runs, so an exception from Resume or a later step leaves the
    // caller no half-run machine.
    suspendState.reset();
    cpu->Resume();
  } else {
    // The deleter's type is the tag that get_deleter looks for when this machine comes back to be
    // resumed.
    cpu = std::shared_ptr<TRCPU>(new TRCPU(ilMan), TSuspendedMachine{});
  }
  for (;;) {
    const std::uint8_t opcode = cpu->GetCommand();
    cpu->CountStep();
    const TStep step = ExecuteInstruction(*cpu, opcode);
    if (step == TStep::Continue) continue;
    cpu->WriteBackParams();
    if (step == TStep::Suspend) suspendState = cpu;
    return;
  }
}

} // namespace qx
