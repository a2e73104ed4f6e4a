// The project's parameter list against a plain list of "name=value" lines searched from the
// top: the same lines in the same order and the same values after every change, however
// names are cased, removed and set again, read whole from a file with a name twice, or
// given with "=" inside.

#include "report/project/ParamList.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace qx {
namespace {

// The list searched line by line.
struct PlainList {
  QStringList Lines;
  qsizetype Find(const QString& name) const {
    const QString prefix = name + '=';
    for (qsizetype i = 0; i < Lines.size(); ++i)
      if (Lines[i].left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0) return i;
    return -1;
  }
  QString Get(const QString& name) const {
    const qsizetype i = Find(name);
    return i < 0 ? QString() : Lines[i].mid(name.size() + 1);
  }
  void Set(const QString& name, const QString& value) {
    const qsizetype i = Find(name);
    if (i >= 0 && value.isEmpty()) Lines.removeAt(i);
    else if (i >= 0) Lines[i] = name + '=' + value;
    else if (!value.isEmpty()) Lines.append(name + '=' + value);
  }
};

void ExpectSame(const TParamList& list, const PlainList& plain, const QStringList& names) {
  ASSERT_EQ(list.Lines(), plain.Lines);
  EXPECT_EQ(list.IsEmpty(), plain.Lines.isEmpty());
  for (const QString& name : names) EXPECT_EQ(list.Get(name), plain.Get(name)) << name.toStdString();
}

TEST(ParamList, AgreesWithAPlainListThroughLongRunsOfChanges) {
  // Names in several casings, one with "=" inside (it matches the lines of "Box1" too).
  const QStringList names{"Box1", "BOX1", "box1=a", "Box14_3", "Ein1", "EIN1", "Straße", "STRASSE", "X", "x", "Y"};
  const QStringList values{"", "", "1", "X", "0.00", "a=b", "ACME & SONS"};
  // Read whole: a name twice, a line without "=", an empty line.
  const QStringList fromFile{"Ein1=9", "Note", "", "EIN1=8", "Box1=a=z", "Y=1"};
  std::mt19937 random(44);
  for (const QStringList& start : {QStringList(), fromFile}) {
    SCOPED_TRACE(start.join('|').toStdString());
    TParamList list;
    list.SetLines(start);
    PlainList plain{start};
    ExpectSame(list, plain, names);
    for (int step = 0; step < 3000; ++step) {
      const QString name = names[qsizetype(random() % std::uint32_t(names.size()))];
      const QString value = values[qsizetype(random() % std::uint32_t(values.size()))];
      list.Set(name, value);
      plain.Set(name, value);
      ExpectSame(list, plain, names);
      if (HasFatalFailure()) return;
    }
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Get("Y"), "");
  }
}

TEST(ParamList, RemovingTheFirstOfTwoLinesOfANameUncoversTheSecond) {
  TParamList list;
  list.SetLines({"Ein1=9", "EIN1=8"});
  list.Set("ein1", "");
  EXPECT_EQ(list.Get("Ein1"), "8");
  list.Set("Ein1", "7");
  EXPECT_EQ(list.Lines(), QStringList({"Ein1=7"}));
}

} // namespace
} // namespace qx
