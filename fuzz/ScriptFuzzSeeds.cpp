// Writes a starting corpus for script_module_fuzz: module streams made by the tests' module
// builder (prefixed with 0) and bare code (prefixed with 1).

#include "fixtures/ModuleBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// The fuzz target takes the first byte modulo 2: 0 reads the rest as a module stream, 1 runs it as
// bare code. That byte is why the expected count is one more than the data.
bool Write(const QString& folder, const QString& name, char mode, const QByteArray& bytes) {
  QFile file(QDir(folder).filePath(name));
  return file.open(QIODevice::WriteOnly) && file.write(QByteArray(1, mode) + bytes) == bytes.size() + 1;
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: script_fuzz_seeds FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  using qx::test::ModuleBuilder;
  // CONCAT and HALF are names the fuzz target registers as native functions. The sixth program
  // ends in a jump to itself, so a run that gets there relies on the target's StepLimit to stop.
  const char* programs[] = {
      "halt",
      "enter i32:8\npushref bp+16\nstr bp-8 \"Hello\"\nsset\nrelease bp-8\nret #16\nhalt",
      "push ds+0\npush ds+8\naddi ds+16\ndrop #8\nsuspend\npush ds+0\npush ds+8\nmulc ds+16\nhalt",
      "str ds+0 \"ab\"\nparam ds+0 #8\nparam ds+0 #8\nncall b:10 ds+8 ext:CONCAT\ndrop #8\nhalt",
      "push ds+0\nparam sp+0 #8\nncall b:7 ds+8 ext:HALF\ndrop #8\nfree ds+0 #0 #1\nhalt",
      "farcall #1 #0\npush m1+4\ndrop #8\nloop:\njmp @loop\nhalt",
      "call code:f\nhalt\nf:\nenter i32:16\ninline #4 x:41004200\nchrstr sp+0 ds+0\nret #0\nhalt",
  };
  bool ok = true;
  int n = 0;
  for (const char* program : programs) {
    // A fresh builder for each program keeps the globals and code of one out of the next.
    ModuleBuilder builder;
    builder.Global("X", builder.Simple(qx::tkString));
    builder.Global("Y", builder.Simple(qx::tkDouble));
    // The highest data address the programs use is ds+16, which lies inside these 32 bytes.
    builder.Module().ILManager().SetDataSize(32);
    builder.Code(QString::fromLatin1(program));
    // Unlike &&, &= still calls Write after a failure, so every program leaves its pair of files,
    // stream0 and code0 up to stream6 and code6.
    ok &= Write(folder, QStringLiteral("stream%1").arg(n), 0, builder.Stream());
    ok &= Write(folder, QStringLiteral("code%1").arg(n), 1, qx::test::Assemble(QString::fromLatin1(program)));
    ++n;
  }
  return ok ? 0 : 1;
}
