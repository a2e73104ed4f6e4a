/*
 * Generates the script source of a project item's module and has a registered compiler translate
 * it. BuildSource writes the definition part, with imports and a variable for each named
 * component, and then the event procedures of those components, noting in each event the lines
 * where its header and body begin. Compile hands that text to the compiler in two passes,
 * definition first. When the compiler reports an error, RaiseCompilerError uses the noted lines to
 * find the event at fault, so the line count has to agree with the text at every step.
 */
#include "report/script/RvLESource.h"

#include "report/script/RvLEModule.h"

#include "report/project/RvClass.h"
#include "report/project/RvDefine.h"

#include <algorithm>

namespace qx {

bool ShowErrorPosition = false;

namespace {

// A sorted name list without duplicates, compared without regard to case.
void AddSorted(QStringList& list, const QString& name) {
  const auto less = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
  // The search finds the first entry not below the name, so one comparison there settles whether
  // it is already present, and inserting at that place keeps the order.
  const auto at = std::lower_bound(list.begin(), list.end(), name, less);
  if (at == list.end() || at->compare(name, Qt::CaseInsensitive) != 0) list.insert(at, name);
}

// The named components an item owns, in order.
std::vector<TDuzoComponent*> NamedComponents(const TDuzoProjectItem& item) {
  std::vector<TDuzoComponent*> result;
  for (int i = 0; i < item.ComponentCount(); ++i)
    if (auto* component = dynamic_cast<TDuzoComponent*>(item.Component(i)); component && !component->Name().isEmpty())
      result.push_back(component);
  return result;
}

// The event properties of a component's class, in alphabetical order of their names.
std::vector<const TPropInfo*> EventProperties(const TDuzoComponent& component) {
  std::vector<const TPropInfo*> result;
  for (const TPropInfo* p : component.ClassInfo().AllProperties()) {
    const TDuzoClassInfo* propClass = p->PropClass();
    if (propClass && propClass->InheritsFrom(TDuzoEvent::StaticClass())) result.push_back(p);
  }
  // Names that differ only in case compare equal here and keep the order in which AllProperties
  // gave them.
  std::stable_sort(result.begin(), result.end(), [](const TPropInfo* a, const TPropInfo* b) {
    return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0;
  });
  return result;
}

// Error number n is entry n - 1, so entries may not be moved or merged: numbers 6 and 24 share the
// text "Type mismatch." and still need a place each. Number 22 with the argument Foo gives
// "Unknown identifier [Foo]."
const char* const ErrorTemplates[] = {
    "Identifier expected.",
    "[%s] expected.",
    "[IMPLEMENTATION] expected.",
    "Invalid identifier [%s].",
    "Constant value expected.",
    "Type mismatch.",
    "[}] encountered without matching [{].",
    "Numeric constant expected.",
    "Invalid constant type.",
    "Invalid constant defintion.",
    "Unknown operator [%s]",
    "String constant exceeds end of line.",
    "Comment exceeds end of file.",
    "Invalid type definition.",
    "Duplicate identifier [%s]",
    "Low index type does not match high index type.",
    "Enumerated types are limited to 256 items.",
    "Invalid operand.",
    "Ordinal constant expected.",
    "High index less than low index.",
    "Size of type too big (> 2GB).",
    "Unknown identifier [%s].",
    "Type identifier expected.",
    "Type mismatch.",
    "Invalid type for this operator.",
    "Cannot assign to this type.",
    "Ordinal expression expected.",
    "Invalid use of assignement operator.",
    "Duplicate identifier [%s].",
    "Default values only allowed on value parameters.",
    "Only var parameters can be untyped.",
    "Invalid location for CREATION.",
    "Invalid location for DESTRUCTION.",
    "Invalid location for IMPLEMENTATION.",
    "[END MODULENAME;] expected.",
    "%s",
    "Structured type expected.",
    "Integer variable expected.",
    "Integer expression expected.",
    "Boolean expression expected.",
    "ELSEIF invalid after ELSE.",
    "ELSE invalid after ELSE.",
    "Class Identifier expected.",
    "Function differs from previous definition.",
    "Internal Error [%s].",
    "Read value already set.",
    "Write value already set.",
    "Read function result must be of same type as property.",
    "Too many parameters for read function.",
    "Write function parameter must be of same type as property.",
    "Too many parameters for write function.",
    "Write function must not return a result",
    "Only valid within looping structures",
    "Class variable expected",
};
static_assert(std::size(ErrorTemplates) == 54);

} // namespace

std::vector<TDuzoCompilerClass>& CompilerClassList() {
  // A local static is created on first use, so compilers can be registered during static
  // initialisation whatever the order of the source files.
  static std::vector<TDuzoCompilerClass> list;
  return list;
}

std::unique_ptr<TDuzoCompiler> FindCompilerClass(const QString& syntaxName) {
  // The first entry whose name matches without regard to case wins; an unknown name gives null,
  // which the caller has to check.
  for (const TDuzoCompilerClass& c : CompilerClassList())
    if (QString::localeAwareCompare(c.SyntaxName.toUpper(), syntaxName.toUpper()) == 0) return c.Create();
  return nullptr;
}

void ListCompilerSyntaxNames(QStringList& strings) {
  strings.clear();
  for (const TDuzoCompilerClass& c : CompilerClassList()) strings.append(c.SyntaxName);
}

TSourceManager::~TSourceManager() = default;

void TSourceManager::AddLine(const QString& text) {
  FSource += text + QStringLiteral("\r\n");
  // Counts the line end added here and each carriage return inside the text: "a\r\nb" adds 2, and
  // an empty text adds 1.
  FLineCount += 1 + int(text.count(QLatin1Char('\r')));
}

void TSourceManager::AddImports(const QStringList& names) {
  AddLine({});
  AddLine(QStringLiteral("import"));
  for (qsizetype i = 0; i < names.size(); ++i)
    AddLine(QStringLiteral("  ") + names[i] + (i + 1 < names.size() ? QStringLiteral(",") : QStringLiteral(";")));
}

void TSourceManager::BuildSource() {
  // Checked before anything is cleared, so a missing compiler leaves the previously built source
  // as it was.
  if (CompilerClassList().empty()) RaiseCompilerNotFound();
  FSource.clear();
  FEventList.clear();
  FSourceRefList.clear();
  FLineCount = 0;
  TDuzoProjectItem* item = FModule->ProjectItem;
  if (!item) RaiseProjectError(Trans(QStringLiteral("A module without a project item has no source")));
  const QString moduleName = item->GetModuleName();
  const std::vector<TDuzoComponent*> components = NamedComponents(*item);

  AddLine(QStringLiteral("module ") + moduleName + QStringLiteral(";"));
  AddLine({});
  AddLine(QStringLiteral("definition"));

  QStringList imports;
  for (const char* name : {"SYSFUNC", "RVCLASS", "RVDATA", "RVBASE"}) AddSorted(imports, QString::fromLatin1(name));
  // Unnamed components count here as well, although they get no variable; a class without a known
  // module adds no import.
  for (int i = 0; i < item->ComponentCount(); ++i)
    if (auto* component = dynamic_cast<TDuzoComponent*>(item->Component(i))) {
      const QString classModule = FindClassModule(component->ClassInfo().Name).toUpper();
      if (!classModule.isEmpty()) AddSorted(imports, classModule);
    }
  AddImports(imports);

  bool varWritten = false;
  auto addVariable = [&](const TDuzoComponent& component) {
    // The heading is written with the first variable, so a module without variables gets no empty
    // var section.
    if (!varWritten) {
      AddLine({});
      AddLine(QStringLiteral("var"));
      varWritten = true;
    }
    AddLine(QStringLiteral("  ") + component.Name() + QStringLiteral(": ") +
            FindRegisteredClassName(component.ClassInfo()) + QStringLiteral(";"));
  };
  for (const TDuzoComponent* component : components) addVariable(*component);
  if (item->IsProjectManager()) addVariable(*item);

  AddLine({});
  AddLine(QStringLiteral("implementation"));

  // The modules of the items around this one: those its start item and every project
  // item above it own, and the top item's own.
  QStringList uses;
  // For a page P in report R under project manager M, the walk starts at R and adds its project
  // items other than P, then those of M, including R, and finally M's own module if nothing owns
  // M.
  const TDuzoProjectItem* start = item;
  if (!item->IsProjectManager() && !item->IsReport())
    if (auto* owner = dynamic_cast<const TDuzoProjectItem*>(item->Owner())) start = owner;
  for (const TDuzoProjectItem* level = start; level;) {
    for (int i = 0; i < level->ComponentCount(); ++i)
      if (auto* owned = dynamic_cast<const TDuzoProjectItem*>(level->Component(i)); owned && owned != item)
        AddSorted(uses, owned->GetModuleName());
    auto* owner = dynamic_cast<const TDuzoProjectItem*>(level->Owner());
    if (!owner) AddSorted(uses, level->GetModuleName());
    level = owner;
  }
  // An empty list would leave the word import with no name and no closing semicolon after it.
  if (!uses.isEmpty()) AddImports(uses);

  for (TDuzoComponent* component : components)
    for (const TPropInfo* prop : EventProperties(*component)) {
      auto* event = dynamic_cast<TDuzoEvent*>(std::get<TPublished*>(prop->Get(*component)));
      if (!event) continue;
      event->Name = prop->Name;
      // Events are appended in the order they are written, so their header lines ascend, which
      // RaiseCompilerError relies on.
      FSourceRefList.push_back(event);
      AddLine({});
      FEventList.emplace_back(component->Name() + QLatin1Char('_') + prop->Name, event);
      AddLine(event->GetDeclaration());
      event->HeaderSourceLine = FLineCount + 1;
      AddLine(event->Header);
      AddLine(QStringLiteral("begin"));
      event->BodySourceLine = FLineCount + 1;
      AddLine(event->Body);
      AddLine(event->GetFooter());
    }

  AddLine({});
  AddLine(QStringLiteral("end ") + moduleName + QStringLiteral(";"));
}

void TSourceManager::Compile(bool definition) {
  // The definition pass makes a new compiler, and the implementation pass has to find that same
  // one still here. Calling with false first therefore ends in the compiler-not-found error.
  if (definition) {
    FCompiler.reset();
    FCompiler = FindCompilerClass(QStringLiteral("Pascal"));
  }
  // A list holding only compilers of other languages must not lead to a call through nothing.
  if (!FCompiler) RaiseCompilerNotFound();
  const QString fileName = FModule->ProjectItem ? FModule->ProjectItem->GetModuleName() : FModule->ModuleName;
  FCompiler->CompileStream(FSource, fileName, FModule, definition);
  // The compiler is kept between the two passes and dropped once the second succeeds; if that pass
  // throws, it stays until the next definition pass replaces it.
  if (!definition) FCompiler.reset();
}

QString CompilerErrorText(int number, const QString& arg) {
  // A number outside the table gives an empty text, so the message still shows the number.
  const QString pattern = number >= 1 && number <= int(std::size(ErrorTemplates))
                              ? QString::fromLatin1(ErrorTemplates[number - 1])
                              : QString();
  QString text = pattern;
  text.replace(QLatin1String("%s"), arg);
  text = Trans(text);
  // The values are given to arg in one call, which fills all places in a single pass, so a %1
  // inside the error text is not taken for a placeholder.
  const QString full = ShowErrorPosition
                           ? QStringLiteral("Error #%1 - %2 (line %3 col %4)")
                                 .arg(QString::number(number), text, QString::number(CompileErrorLine),
                                      QString::number(CompileErrorCol))
                           : QStringLiteral("Error #%1 - %2").arg(QString::number(number), text);
  return Trans(full);
}

void RaiseCompilerError(int number, const QString& arg) {
  // Reset first, so an error outside any event does not point at the event of an earlier error.
  CompileErrorEvent = nullptr;
  if (auto* module = dynamic_cast<TRCPUModule*>(CompilingModule); module && module->HasSourceManager())
    for (TDuzoEvent* event : module->SourceManager().SourceRefList()) {
      if (event->HeaderSourceLine > CompileErrorLine) break;
      CompileErrorEvent = event;
    }
  throw EDuzoCompiler(CompilerErrorText(number, arg));
}

} // namespace qx
