#pragma once
// The exceptions of the report project model and its error and status routines.

#include "platform/sys/Exception.h"

#include <QString>

#include <functional>

namespace qx {

// Every error of the project model, the project filer and the script runtime.
class EDuzoException : public Exception {
public:
  using Exception::Exception;
};

// A fault in the structure of a class: a property or class the filer cannot handle.
class EDuzoClass : public Exception {
public:
  using Exception::Exception;
};

// An error of the script compiler.
class EDuzoCompiler : public Exception {
public:
  using Exception::Exception;
};

// Raises EDuzoException with the message (the caller passes it through Trans first).
[[noreturn]] void RaiseProjectError(const QString& message);

// The library's progress hook; empty unless a status window listens.
using TReportStatusProc = std::function<void(const QString& message)>;
extern TReportStatusProc ReportStatusProc;
// Hands the text to the progress hook when one is installed.
void ReportStatusMessage(const QString& message);

// Sets a flag for the length of a scope, also when it ends by an exception.
class FlagScope {
public:
  explicit FlagScope(bool& flag) : Flag(flag) { Flag = true; }
  ~FlagScope() { Flag = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

private:
  bool& Flag;
};

} // namespace qx
