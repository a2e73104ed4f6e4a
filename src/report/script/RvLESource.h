#pragma once
// The source side of recompiling a project item's module: the source manager that writes
// a module's source text from the events of the item's components (and remembers where
// each event's text starts, so that an error line can be traced back to its event), the
// pluggable compiler and its registry by syntax name, and the numbered compiler messages.
// No compiler is part of this system; without one every build stops with an error.

#include "report/project/RvClass.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace qx {

class TDuzoEvent;
class TDuzoModule;

// A compiler of one script language.
class TDuzoCompiler {
public:
  virtual ~TDuzoCompiler() = default;
  // Compiles the source into the module: the definition pass or the implementation pass.
  virtual void CompileStream(const QString& source, const QString& fileName, TDuzoModule* module,
                             bool definition) = 0;
};

// A registered compiler class: its language name and the way to make one.
struct TDuzoCompilerClass {
  QString SyntaxName;
  std::function<std::unique_ptr<TDuzoCompiler>()> Create;
};

// The registered compiler classes, in registration order; empty in this system.
std::vector<TDuzoCompilerClass>& CompilerClassList();
// A new compiler of the first class whose syntax name matches (ignoring case), or null.
std::unique_ptr<TDuzoCompiler> FindCompilerClass(const QString& syntaxName);
// Replaces the lines with the syntax names of the registered classes, in order.
void ListCompilerSyntaxNames(QStringList& strings);

class TSourceManager {
public:
  explicit TSourceManager(TDuzoModule* module) : FModule(module) {}
  ~TSourceManager();

  // Writes the module's source from its project item and the items around it. Without a
  // registered compiler it raises EDuzoException and changes nothing.
  void BuildSource();
  // One compiler pass over the source: the definition pass makes the "Pascal" compiler,
  // the implementation pass frees it afterwards.
  void Compile(bool definition);

  TDuzoModule* Module() const { return FModule; }
  const QString& Source() const { return FSource; }
  // Per event in the source: component name "_" event name, and the event.
  const std::vector<std::pair<QString, TDuzoEvent*>>& EventList() const { return FEventList; }
  // The events in source order.
  const std::vector<TDuzoEvent*>& SourceRefList() const { return FSourceRefList; }
  TDuzoCompiler* Compiler() const { return FCompiler.get(); }

private:
  void AddLine(const QString& text);
  void AddImports(const QStringList& names);

  TDuzoModule* FModule;
  QString FSource;
  std::vector<std::pair<QString, TDuzoEvent*>> FEventList;
  std::vector<TDuzoEvent*> FSourceRefList;
  std::unique_ptr<TDuzoCompiler> FCompiler;
  int FLineCount = 0;
};

// The state of the compile in progress (CompilingModule, CompileErrorLine, CompileErrorCol,
// CompileErrorEvent) belongs to the project model, which sets the module for each pass.
// Adds "(line .. col ..)" to compiler messages; nothing in this system sets it.
extern bool ShowErrorPosition;

// "Error #n - " and the message of number n with the argument.
QString CompilerErrorText(int number, const QString& arg);
// Finds the event of the error line, then raises EDuzoCompiler with CompilerErrorText.
[[noreturn]] void RaiseCompilerError(int number, const QString& arg);

} // namespace qx
