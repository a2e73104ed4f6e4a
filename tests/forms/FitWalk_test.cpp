// Every printed run at the limits of the client's fields, exported as the preview exports it
// and read back with poppler: no word over another word on its line, no word within a
// quarter inch of the page's edges, every text of the snapshot among the PDF's words, every
// "Page n of m" true, and on the tax forms every value given to the tax-form project printed
// whole and no text cut by a ruled line or reaching into another text. The payroll reports,
// the labels, the checks and the tax forms run through their own commands and windows over
// the limit client on a 300-dpi printer; each report of the shipped tax-form project also
// runs alone with the longest values of its boxes, without a printer and on printers of 300
// and 600 dpi.

#include "ShippedForms.h"

#include "forms/CheckDraw.h"
#include "forms/Form1094C.h"
#include "forms/Form1095C.h"
#include "forms/Form940.h"
#include "forms/Form941.h"
#include "forms/Form944.h"
#include "forms/FormCommands.h"
#include "forms/FormW2.h"
#include "forms/FormW3.h"
#include "forms/PayCheckSetup.h"
#include "forms/PayFormCopy.h"
#include "forms/PayFormType.h"
#include "forms/PayNJUDI.h"
#include "forms/PayNJUIDIRateAdjt.h"
#include "forms/PayNJW3.h"
#include "forms/ScheduleB.h"
#include "forms/PayChecks.h"
#include "forms/TaxFormProject.h"
#include "reports/PayCustomRpt.h"
#include "reports/PayIndEmpPayRpt.h"
#include "reports/PayPriorPayDates.h"
#include "reports/PayReconcileRpt.h"
#include "reports/PayReports.h"
#include "reports/PayTaxLiability.h"
#include "reports/PayrollReports.h"
#include "report/export/PreviewExport.h"

#include "../report/engine/SnapshotFixture.h"
#include "ExportTools.h"
#include "common/DollarEdit.h"
#include "common/DateEdit.h"
#include "common/TabListBox.h"
#include "core/CommandRegistry.h"
#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/RecordSet.h"
#include "core/StateList.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/FakePrintSystem.h"
#include "fixtures/LimitClient.h"
#include "fixtures/ProgramState.h"
#include "fixtures/ReportCapture.h"
#include "fixtures/TestHome.h"
#include "platform/sys/Rounding.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"
#include "report/project/RvProject.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace qx {
namespace {

using test::CapturedText;
using test::ReportCapture;

// How far a word may pass a limit or reach into its neighbour, in points: the PDF rounds
// each advance to a thousandth of the font size, and poppler's boxes carry that.
constexpr double Tolerance = 0.5;
constexpr double Margin = 0.25 * 72;

struct Word {
  double XMin, YMin, XMax, YMax;
  QString Text;
};
struct PdfPage {
  double Width = 0, Height = 0;
  std::vector<Word> Words;
  QStringList Lines;  // each line's words joined by blanks, as poppler groups them
};

QString Unescaped(QString text) {
  return text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'").replace(
      "&amp;", "&");
}

// The pages of the PDF file as `pdftotext -bbox-layout` reads them.
std::vector<PdfPage> ReadPdf(const QString& file) {
  const QString xml = test::RunTool("pdftotext", {"-bbox-layout", file, "-"}).Output;
  static const QRegularExpression pageRx(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
  static const QRegularExpression lineRx(R"re(<line [^>]*>(.*?)</line>)re",
                                         QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression wordRx(
      R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
  std::vector<PdfPage> pages;
  const QStringList parts = xml.split("<page ");
  for (qsizetype p = 1; p < parts.size(); ++p) {
    const QRegularExpressionMatch size = pageRx.match("<page " + parts[p]);
    PdfPage page;
    page.Width = size.captured(1).toDouble();
    page.Height = size.captured(2).toDouble();
    for (const QRegularExpressionMatch& line : lineRx.globalMatch(parts[p])) {
      QStringList words;
      for (const QRegularExpressionMatch& w : wordRx.globalMatch(line.captured(1))) {
        page.Words.push_back({w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                              w.captured(4).toDouble(), Unescaped(w.captured(5))});
        words << page.Words.back().Text;
      }
      page.Lines << words.join(' ');
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

std::string Inches(double points) { return QString::number(points / 72, 'f', 2).toStdString(); }
std::string Describe(const Word& w) {
  return "\"" + w.Text.toStdString() + "\" (x " + Inches(w.XMin) + "-" + Inches(w.XMax) + " in, y " +
         Inches(w.YMin) + "-" + Inches(w.YMax) + " in)";
}

// Two words share a line when each covers most of the other's height.
bool SameLine(const Word& a, const Word& b) {
  const double common = std::min(a.YMax, b.YMax) - std::max(a.YMin, b.YMin);
  return common > 0.5 * std::min(a.YMax - a.YMin, b.YMax - b.YMin);
}

// Captions of a pre-printed page that stand within the margin by the page's design.
// Poppler's boxes run from the font's ascent to its descent, so a caption whose ink keeps to
// the margin may still reach into it by a point.
struct Allowed {
  const char* Run;
  const char* Words;
  const char* Reason;
};
const Allowed AllowedInMargin[] = {
    {"PrinterGrid", "10.75", "the grid's scale label at the last line it names, 10.75 in down"},
};

bool AllowedInMarginOf(const std::string& run, const Word& w) {
  return std::any_of(std::begin(AllowedInMargin), std::end(AllowedInMargin), [&](const Allowed& allowed) {
    return run == allowed.Run && QString::fromLatin1(allowed.Words).split(' ').contains(w.Text);
  });
}

// Whether the rule's ink reaches into the box: its path, widened by half its pen on each
// side, passes through the box's inside (a rule that only touches the box does not).
bool Crosses(const test::CapturedRule& r, const test::InchBox& box) {
  const double half = r.Pen / 2;
  const double dx = r.X2 - r.X1, dy = r.Y2 - r.Y1;
  // The part of the path inside the widened box, as a range of the path's parameter.
  double from = 0, to = 1;
  const std::pair<double, double> sides[] = {{-dx, r.X1 - (box.Left - half)},
                                             {dx, box.Right + half - r.X1},
                                             {-dy, r.Y1 - (box.Top - half)},
                                             {dy, box.Bottom + half - r.Y1}};
  for (const auto& [towards, room] : sides) {
    if (towards == 0) {
      if (room <= 0) return false;
    } else if (towards < 0) {
      from = std::max(from, room / towards);
    } else {
      to = std::min(to, room / towards);
    }
  }
  return from < to;
}

// A text stands on a line that runs level wholly below its baseline, as on an underline, a
// signature line or a box's floor: its descenders may reach into that line.
bool WrittenOn(const test::CapturedText& t, const test::CapturedRule& r) {
  return r.Y1 == r.Y2 && r.Y1 - r.Pen / 2 >= t.Baseline;
}

std::string Describe(const test::CapturedText& t) {
  const test::InchBox& ink = t.Ink;
  return QStringLiteral("\"%1\" (x %2-%3 in, y %4-%5 in)")
      .arg(t.Text)
      .arg(ink.Left, 0, 'f', 3)
      .arg(ink.Right, 0, 'f', 3)
      .arg(ink.Top, 0, 'f', 3)
      .arg(ink.Bottom, 0, 'f', 3)
      .toStdString();
}

std::string Describe(const test::CapturedRule& r) {
  return QStringLiteral("the %1-point rule from (%2, %3) to (%4, %5)")
      .arg(r.Pen * 72, 0, 'g', 3)
      .arg(r.X1, 0, 'f', 3)
      .arg(r.Y1, 0, 'f', 3)
      .arg(r.X2, 0, 'f', 3)
      .arg(r.Y2, 0, 'f', 3)
      .toStdString();
}

// The texts of a page cut by one of its ruled lines: a rule crosses a text's ink, from its
// font's ascent down to its descent, unless the text is written on it.
QStringList CutTexts(const ReportCapture& capture, int page) {
  QStringList faults;
  const std::vector<test::CapturedRule> rules = capture.RulesOnPage(page);
  for (const CapturedText& t : capture.OnPage(page)) {
    const auto cut = std::find_if(rules.begin(), rules.end(),
                                  [&t](const test::CapturedRule& r) { return Crosses(r, t.Ink) && !WrittenOn(t, r); });
    if (cut != rules.end())
      faults << QStringLiteral("page %1: %2 crosses %3")
                    .arg(page)
                    .arg(QString::fromStdString(Describe(t)), QString::fromStdString(Describe(*cut)));
  }
  return faults;
}

// Texts of the tax forms whose inks reach into each other where the form's layout leaves no
// room to part them at their sizes. Each pair awaits a change to that layout (a box's
// height, a copy's place on the sheet, a text's size); the walk lets only these pass.
struct AwaitingTheLayout {
  const char* Reason;
  std::vector<std::pair<QString, QString>> Pairs;  // the upper or left text first
};
const QString CopyB = QStringLiteral("Copy B\u2014To Be Filed With Employee's FEDERAL Tax Return.");
const QString CopyC = QStringLiteral("Copy C\u2014For EMPLOYEE'S RECORDS");
const QString Copy2 = QStringLiteral("Copy 2\u2014To Be Filed With Employee's State, City, or Local");
const QString CopyA = QStringLiteral("Copy A\u2014For Social Security Administration.");
const QString SendThis = QStringLiteral("Send this entire page with Form W-3 to the Social");
const QString Photocopies = QStringLiteral("Security Administration; photocopies are not acceptable.");
const AwaitingTheLayout OverlapsAwaitingTheLayout[] = {
    {"W-2 copies B, C and 2: the form's name and the two lines of the copy's title need 0.37 in below the "
     "boxes, which the lower copies, 5.58 in down the sheet, leave 0.34 of",
     {{"Form", CopyB}, {"W-2", CopyB}, {"Wage and Tax Statement", CopyB}, {"2021", CopyB}, {"Form", CopyC},
      {"W-2", CopyC}, {"Wage and Tax Statement", CopyC}, {"Form", Copy2}, {"W-2", Copy2},
      {"Wage and Tax Statement", Copy2}, {"2021", Copy2}}},
    {"W-2 copy A: the form's name and the two lines of the copy's title need 0.50 in below the boxes, which "
     "the lower form, 5.5 in down the sheet, leaves 0.45 of",
     {{"W-2", CopyA}, {"2021", SendThis}, {CopyA, Photocopies}, {SendThis, Photocopies}}},
    {"Form 941: the revision line needs \"941 for 2021:\" 0.06 in higher, which the window's picture of the "
     "page would cut, or the rule under the heading lower",
     {{"941 for 2021:", "(Rev. June 2021)"}}},
};

bool AwaitsTheLayout(const QString& a, const QString& b) {
  return std::any_of(std::begin(OverlapsAwaitingTheLayout), std::end(OverlapsAwaitingTheLayout),
                     [&](const AwaitingTheLayout& awaiting) {
                       return std::any_of(awaiting.Pairs.begin(), awaiting.Pairs.end(), [&](const auto& pair) {
                         return (pair.first == a && pair.second == b) || (pair.first == b && pair.second == a);
                       });
                     });
}

// The pairs of texts of a page whose inks, each from its font's ascent down to its descent
// across its advance, reach into each other: a line's descenders touching the capitals of
// the line below, or a caption running into its neighbour.
QStringList OverlappingTexts(const ReportCapture& capture, int page) {
  QStringList faults;
  const std::vector<CapturedText> texts = capture.OnPage(page);
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      const test::InchBox& a = texts[i].Ink;
      const test::InchBox& b = texts[j].Ink;
      const bool overlap = std::min(a.Right, b.Right) > std::max(a.Left, b.Left) &&
                           std::min(a.Bottom, b.Bottom) > std::max(a.Top, b.Top);
      if (overlap && !AwaitsTheLayout(texts[i].Text, texts[j].Text))
        faults << QStringLiteral("page %1: %2 and %3 reach into each other")
                      .arg(page)
                      .arg(QString::fromStdString(Describe(texts[i])), QString::fromStdString(Describe(texts[j])));
    }
  return faults;
}

// The words of the values a run gave the tax-form project to print, each as often as its
// reports print it, with the parameters that carried it.
struct GivenWord {
  int Count = 0;
  QStringList Params;
};
using GivenWords = std::map<QString, GivenWord>;

// Adds the words the report's fields print of the values: a value's words, or, in a comb, its
// characters one to a cell; a parameter printed in several places counts in each.
void AddPrintedWords(const taxforms::Table& table, const QMap<QString, QString>& values, GivenWords& words) {
  for (const taxforms::Field* f : table.AllFields()) {
    const QString value = values.value(f->Name);
    const QStringList printed =
        f->Alignment == taxforms::Align::Comb ? value.split(QString(), Qt::SkipEmptyParts) : value.split(' ');
    for (const QString& word : printed) {
      if (word.trimmed().isEmpty()) continue;
      GivenWord& given = words[word];
      ++given.Count;
      if (!given.Params.contains(f->Name)) given.Params << f->Name;
    }
  }
}

// The tax-form road over the shipped project, writing down what each execution was given to
// print.
class GivenValues : public TRvTaxFormProject {
public:
  using TRvTaxFormProject::TRvTaxFormProject;
  void Open() override {
    Values.clear();
    TRvTaxFormProject::Open();
  }
  bool SelectReport(const QString& name) override {
    Report = name;
    Selected = TRvTaxFormProject::SelectReport(name);
    return Selected;
  }
  void SetParam(const QString& name, const QString& value) override {
    if (value.isEmpty()) Values.remove(name);
    else Values.insert(name, value);
    TRvTaxFormProject::SetParam(name, value);
  }
  void ClearParams() override {
    Values.clear();
    TRvTaxFormProject::ClearParams();
  }
  void Execute() override {
    if (Selected) AddPrintedWords(taxforms::test::Forms().TableOf(Report), Values, Words);
    TRvTaxFormProject::Execute();
  }
  GivenWords Words;

private:
  QString Report;
  bool Selected = false;
  QMap<QString, QString> Values;
};

// The given words the PDF's pages lack: a value cut short on its way to the page.
QStringList CutValues(const GivenWords& given, const std::vector<PdfPage>& pages) {
  std::map<QString, int> printed;
  for (const PdfPage& page : pages)
    for (const Word& w : page.Words) ++printed[w.Text];
  QStringList faults;
  for (const auto& [word, g] : given)
    if (printed[word] < g.Count)
      faults << QStringLiteral("value word \"%1\" (%2) given %3 times, in the PDF %4")
                    .arg(word, g.Params.join(", "))
                    .arg(g.Count)
                    .arg(printed[word]);
  return faults;
}

// What the walk asks of the ink of a run's texts: that no ruled line cuts it and no other
// text reaches into it (the tax forms); or nothing (the payroll reports and the check stubs,
// drawn with the places, sizes and pens their layouts fix, which stand some titles and
// amounts within their fonts' ascent of a rule, and many lines within the ascent and descent
// of the next).
enum class Ink { Unchecked, Clear };

// What the walk asks of a run's page lines: nothing, where they are sample values; that each
// counts the pages of the run, some of which carry none by the report's design; or that
// every page carries one up to the summary pages at the end, which carry none and are not
// counted (the detailed reports).
enum class PageLines { Unchecked, OfTheRun, BeforeSummary };

// What is wrong with the run's pages once exported: one line per fault.
QStringList Faults(const std::string& run, const ReportCapture& capture, const GivenWords& given, PageLines pageLines,
                   Ink ink) {
  QStringList faults;
  QBuffer snapshot;
  snapshot.setData(capture.Snapshot);
  snapshot.open(QIODevice::ReadOnly);
  const QString file = QDir(test::TestHome()).filePath(QString::fromStdString(run) + ".pdf");
  ExportPreviewToPDF(snapshot, file, QStringLiteral("Quillex 2021"));
  const std::vector<PdfPage> pages = ReadPdf(file);
  if (int(pages.size()) != capture.PageCount())
    faults << QStringLiteral("the PDF has %1 pages, the snapshot %2").arg(pages.size()).arg(capture.PageCount());

  static const QRegularExpression pageLineRx(R"re(\bPage (\d+) of (\d+)\b)re");
  std::vector<QStringList> numbered(pages.size());
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const PdfPage& page = pages[p];
    const QString where = QStringLiteral("page %1: ").arg(p + 1);
    // Off the page or within its margin.
    for (const Word& w : page.Words)
      if (w.XMin < Margin - Tolerance || w.YMin < Margin - Tolerance || w.XMax > page.Width - Margin + Tolerance ||
          w.YMax > page.Height - Margin + Tolerance)
        if (!AllowedInMarginOf(run, w)) faults << where + "past the margin: " + QString::fromStdString(Describe(w));
    // Over another word of its line.
    for (std::size_t i = 0; i < page.Words.size(); ++i)
      for (std::size_t j = i + 1; j < page.Words.size(); ++j) {
        const Word& a = page.Words[i];
        const Word& b = page.Words[j];
        if (!SameLine(a, b)) continue;
        if (std::min(a.XMax, b.XMax) - std::max(a.XMin, b.XMin) <= Tolerance) continue;
        faults << where + "over each other: " + QString::fromStdString(Describe(a) + " and " + Describe(b));
      }
    // The snapshot's words, each as often as it is drawn.
    std::map<QString, int> printed;
    for (const Word& w : page.Words) ++printed[w.Text];
    std::map<QString, int> drawn;
    for (const CapturedText& t : capture.OnPage(int(p) + 1))
      for (const QString& w : t.Text.split(' ', Qt::SkipEmptyParts)) ++drawn[w];
    for (const auto& [word, count] : drawn)
      if (printed[word] < count)
        faults << where + QStringLiteral("\"%1\" drawn %2 times, in the PDF %3").arg(word).arg(count).arg(
                              printed[word]);
    for (const QString& line : page.Lines)
      for (const QRegularExpressionMatch& m : pageLineRx.globalMatch(line)) numbered[p] << m.captured(0);
    if (ink == Ink::Clear) faults << CutTexts(capture, int(p) + 1) << OverlappingTexts(capture, int(p) + 1);
  }
  faults << CutValues(given, pages);
  // Counted from the run's first numbered page, page p of its k pages says "Page p of k".
  if (pageLines != PageLines::Unchecked) {
    std::size_t first = 0, last = 0;
    while (first < pages.size() && numbered[first].isEmpty()) ++first;
    for (std::size_t p = first; p < pages.size(); ++p)
      if (!numbered[p].isEmpty()) last = p;
    const std::size_t end = pageLines == PageLines::BeforeSummary ? last + 1 : pages.size();
    for (std::size_t p = first; p < end; ++p) {
      if (numbered[p].isEmpty() && pageLines == PageLines::OfTheRun) continue;
      const QString expected = QStringLiteral("Page %1 of %2").arg(p - first + 1).arg(end - first);
      if (numbered[p] != QStringList{expected})
        faults << QStringLiteral("page %1: \"%2\" where \"%3\" belongs")
                      .arg(p + 1)
                      .arg(numbered[p].join("\", \""))
                      .arg(expected);
    }
  }
  return faults;
}

// given: the values the run gave the tax-form project; said: the messages the run showed,
// which tell why it printed nothing.
void ExpectFits(const std::string& run, const ReportCapture& capture, const GivenWords& given, PageLines pageLines,
                Ink ink, const QStringList& said = {}) {
  ASSERT_TRUE(capture.Previewed || !capture.Snapshot.isEmpty())
      << run << ": nothing was printed; the program said: " << said.join(" | ").toStdString();
  ASSERT_GT(capture.PageCount(), 0) << run;
  const QStringList faults = Faults(run, capture, given, pageLines, ink);
  EXPECT_TRUE(faults.isEmpty()) << run << ": " << faults.size() << " faults\n" << faults.join('\n').toStdString();
}

// The client at its limits, open, with the payroll reports, the forms and the shipped
// tax-form project behind the checks.
class FitWalk : public testing::Test {
protected:
  FitWalk() {
    test::ResetProgramState();
    ProgramFolder = AddTrailingPathDelimiter(test::TestProgramFolder());
    Application->Title = AppTitle;
    ReportFileName = QDir(test::TestHome()).filePath("QUILLEX.RPT");
    RegisterPayrollReports();
    RegisterFormWindows();
    Shipped.SetProjectFile(taxforms::test::ShippedProject);
    auto given = std::make_unique<GivenValues>([this]() -> TRvProject& { return Shipped; });
    Given = given.get();
    SetTaxFormProject(std::move(given));
  }
  ~FitWalk() override {
    Client.reset();
    SetTaxFormProject(nullptr);
  }

public:
  // The limit client with its first employees (the first has the longest name).
  void Open(const CompanyData& company, int employees) {
    std::vector<EmployeeData> staff = test::LimitStaff();
    staff.resize(std::size_t(employees));
    test::WriteClient(EmployeeFile, company, staff);
    Client.emplace(EmployeeFile);
    RecIndexDirty = true;
    CompanyCityLine = company.City.Get() + " " + company.State.Get() + " " + company.ZipCode.Get();
    TRecordSet& states = *Client->Module.RSState;
    states.FileName = Dir.filePath("QUILLEX.ST");
    states.OpenRecSet();
  }
  // A kind of the report dialog, as of the current pay date.
  ReportCapture Kind(int kind) {
    ReportKind = std::uint8_t(kind);
    Driver.OnModal("TFrmReports", [](TForm& form) {
      auto& dialog = static_cast<TFrmReports&>(form);
      dialog.ReportDate->SetText(test::LimitDate(test::LimitPayDate));
      TestDriver::Click(*dialog.BtnOk);
    });
    Driver.OnModal("TFrmStateList", [](TForm& form) {
      auto& picker = static_cast<TFrmStateList&>(form);
      picker.StateListBox->SetItemIndex(test::LimitState() - 1);
      TestDriver::Click(*picker.BtnOk);
    });
    return ReportCapture(Driver, [] { RunWindow(QStringLiteral("TFrmReports")); });
  }
  // A tax form's Print, the file copy chosen; before acts on the form first, as a user who
  // makes its figures agree.
  template <class Form> ReportCapture TaxForm(const char* className, std::function<void(Form&)> before = {}) {
    Driver.OnModal("TFrmFormCopy", [](TForm& form) {
      auto& dialog = static_cast<TFrmFormCopy&>(form);
      dialog.RbFileCopy->SetChecked(true);
      TestDriver::Click(*dialog.BtnOk);
    });
    return Window<Form>(className, [before](Form& f) {
      if (before) before(f);
      TestDriver::Click(*f.BtnPrint);
    });
  }
  // Every employee's W-2, each looked at first, the copy chosen by its button on the type
  // dialog.
  ReportCapture W2(TRadioButton* TFrmFormType::*copy) {
    Driver.OnModal("TFrmFormType", [copy](TForm& form) {
      auto& dialog = static_cast<TFrmFormType&>(form);
      (dialog.*copy)->SetChecked(true);
      TestDriver::Click(*dialog.BtnOk);
    });
    return Window<TFrmW2>("TFrmW2", [](TFrmW2& f) {
      f.FW2Checked.assign(f.FW2Checked.size(), true);
      f.UpdatePrintAll();
      TestDriver::Click(*f.BtnPrintAll);
    });
  }
  ReportCapture Command(const char* command) {
    return ReportCapture(Driver, [command] { RunCommand(QString::fromLatin1(command), nullptr); });
  }
  // Shows the window of that class, fill choosing and pressing what prints.
  template <class Form> ReportCapture Window(const char* className, std::function<void(Form&)> fill) {
    Driver.OnModal(className, [fill](TForm& form) { fill(static_cast<Form&>(form)); });
    return ReportCapture(Driver, [className] { RunWindow(QString::fromLatin1(className)); });
  }

  test::ScopedPrintSystem Spooler{test::TwoPrinters()};
  TestDriver Driver;
  TRvProject Shipped{nullptr};
  GivenValues* Given = nullptr;
  QTemporaryDir Dir;
  const QString EmployeeFile = Dir.filePath("WOLF.P21");
  std::optional<test::OpenClient> Client;
};

// The longest name the period dialogs take.
const QString RunName = test::Filled(QStringLiteral("YEAR-END BONUS AND HOLIDAY SETTLEMENT "), 65);
constexpr int LastSlot = test::LimitPostedPeriods;

// The check stock the company prints on: preprinted forms with the positions of a check at
// the top of the sheet, or blank paper with a check in the middle.
enum class Stock { Preprinted, Blank };

struct PrintRun {
  const char* Name;
  Stock Checks;
  std::function<ReportCapture(FitWalk&)> Print;
  // Forms printed a page or a part of one for each employee take eight, enough to fill
  // their pages, and keep the run short.
  int Employees = 40;
  PageLines Numbering = PageLines::OfTheRun;
  Ink Inks = Ink::Unchecked;
};

// The run of a form of the tax-form project, on preprinted check stock.
PrintRun Form(const char* name, std::function<ReportCapture(FitWalk&)> print, int employees = 40) {
  return {name, Stock::Preprinted, std::move(print), employees, PageLines::OfTheRun, Ink::Clear};
}

ReportCapture Checks(FitWalk& t) {
  return t.Window<TFrmCheck>("TFrmCheck", [](TFrmCheck& f) { TestDriver::Click(*f.BtnPrintAll); });
}

const PrintRun Runs[] = {
    {"EmployeeRoster", Stock::Preprinted, [](FitWalk& t) { return t.Kind(0); }},
    {"EmployeePayrollJournal", Stock::Preprinted, [](FitWalk& t) { return t.Kind(1); }},
    {"MonthToDateDetailed", Stock::Preprinted, [](FitWalk& t) { return t.Kind(2); }, 40, PageLines::BeforeSummary},
    {"MonthToDateJournal", Stock::Preprinted, [](FitWalk& t) { return t.Kind(3); }},
    {"QuarterToDateDetailed", Stock::Preprinted, [](FitWalk& t) { return t.Kind(4); }, 40, PageLines::BeforeSummary},
    {"QuarterToDateJournal", Stock::Preprinted, [](FitWalk& t) { return t.Kind(5); }},
    {"YearToDateDetailed", Stock::Preprinted, [](FitWalk& t) { return t.Kind(6); }, 40, PageLines::BeforeSummary},
    {"YearToDateJournal", Stock::Preprinted, [](FitWalk& t) { return t.Kind(7); }},
    {"StateUnemploymentAndDisability", Stock::Preprinted, [](FitWalk& t) { return t.Kind(8); }},
    {"CurrentByDepartment", Stock::Preprinted, [](FitWalk& t) { return t.Kind(9); }},
    {"MonthToDateByDepartment", Stock::Preprinted, [](FitWalk& t) { return t.Kind(10); }},
    {"QuarterToDateByDepartment", Stock::Preprinted, [](FitWalk& t) { return t.Kind(11); }},
    {"YearToDateByDepartment", Stock::Preprinted, [](FitWalk& t) { return t.Kind(12); }},
    {"EarningsStatements", Stock::Preprinted, [](FitWalk& t) { return t.Command("MnuStandardClick"); }},
    {"ManualYearToDate", Stock::Preprinted, [](FitWalk& t) { return t.Command("TFrmManual.BtnYTDClick"); }},
    {"CustomPeriodDetailed", Stock::Preprinted,
     [](FitWalk& t) {
       return t.Window<TFrmCustomPayRpt>("TFrmCustomPayRpt", [](TFrmCustomPayRpt& f) {
         f.CbxPayDateFrom->SetItemIndex(LastSlot - 4);
         f.CbxPayDateTo->SetItemIndex(LastSlot - 1);
         f.CustPayPerRptName->SetText(RunName);
         TestDriver::Click(*f.BtnOk);
       });
     },
     40, PageLines::BeforeSummary},
    {"CustomPeriodJournal", Stock::Preprinted,
     [](FitWalk& t) {
       return t.Window<TFrmCustomPayRpt>("TFrmCustomPayRpt", [](TFrmCustomPayRpt& f) {
         f.CbxPayDateFrom->SetItemIndex(LastSlot - 4);
         f.CbxPayDateTo->SetItemIndex(LastSlot - 1);
         f.CustPayPerRptName->SetText(RunName);
         f.ChkJournal->SetChecked(true);
         TestDriver::Click(*f.BtnOk);
       });
     }},
    {"IndividualStatements", Stock::Preprinted,
     [](FitWalk& t) {
       return t.Window<TFrmIndEmpPayRpt>("TFrmIndEmpPayRpt", [](TFrmIndEmpPayRpt& f) {
         f.CbxEmployeeName->SetItemIndex(0);
         f.CbxPayDateTo->SetItemIndex(3);
         TestDriver::Click(*f.BtnOk);
       });
     }},
    {"IndividualJournal", Stock::Preprinted,
     [](FitWalk& t) {
       return t.Window<TFrmIndEmpPayRpt>("TFrmIndEmpPayRpt", [](TFrmIndEmpPayRpt& f) {
         f.CbxEmployeeName->SetItemIndex(0);
         f.ChkJournal->SetChecked(true);
         f.CbxPayDateFrom->SetItemIndex(0);
         f.CbxPayDateTo->SetItemIndex(LastSlot - 1);
         TestDriver::Click(*f.BtnOk);
       });
     }},
    {"PriorDateStatements", Stock::Preprinted,
     [](FitWalk& t) {
       return t.Window<TFrmPriorPayDatesRpt>("TFrmPriorPayDatesRpt", [](TFrmPriorPayDatesRpt& f) {
         f.CbxPayDate->SetItemIndex(LastSlot - 1);
         TestDriver::Click(*f.BtnOk);
       });
     }},
    {"PriorDateJournal", Stock::Preprinted,
     [](FitWalk& t) {
       return t.Window<TFrmPriorPayDatesRpt>("TFrmPriorPayDatesRpt", [](TFrmPriorPayDatesRpt& f) {
         f.CbxPayDate->SetItemIndex(LastSlot - 1);
         f.ChkJournal->SetChecked(true);
         TestDriver::Click(*f.BtnOk);
       });
     }},
    {"PayrollRegister", Stock::Preprinted,
     [](FitWalk& t) {
       return t.Window<TFrmReconcileRpt>("TFrmReconcileRpt", [](TFrmReconcileRpt& f) {
         f.CbxPayDateFrom->SetItemIndex(LastSlot - 4);
         f.CbxPayDateTo->SetItemIndex(LastSlot - 1);
         f.CustPayPerRpt->SetText(RunName);
         TestDriver::Click(*f.BtnOk);
       });
     }},
    {"TaxLiabilities", Stock::Preprinted,
     [](FitWalk& t) {
       return t.Window<TFrmTaxLiability>("TFrmTaxLiability", [](TFrmTaxLiability& f) { f.BtnPrint->Click(); });
     }},
    {"EmployeeLabels", Stock::Preprinted, [](FitWalk& t) { return t.Command("MnuEmployeeLabelsClick"); }},
    {"ChecksOnPreprintedStock", Stock::Preprinted, Checks},
    {"ChecksOnBlankStock", Stock::Blank, Checks},
    Form("PrinterGrid",
     [](FitWalk& t) {
       t.Driver.OnModal("TFrmCheckSetup", [](TForm& form) {
         TestDriver::Click(*static_cast<TFrmCheckSetup&>(form).BtnGrid);
       });
       return t.Window<TFrmCheck>("TFrmCheck", [](TFrmCheck& f) { TestDriver::Click(*f.BtnSetup); });
     }),
    Form("Form941",
     [](FitWalk& t) {
       // The quarter's liability record holds the return's total.
       return t.TaxForm<TFrm941>("TFrm941", [](TFrm941&) {
         CompanyData& c = CompanyRec;
         c.TaxLibMonth1[0] = c.TaxLibMonth1[31] = c.TaxLibQtr = c.F941Amount[18];
       });
     }),
    Form("ScheduleB",
     [](FitWalk& t) {
       // A liability of nearly 10 million every day of the quarter, nine digits a month.
       CompanyData& c = CompanyRec;
       c.TaxLibQtr = 0;
       for (double* month : {c.TaxLibMonth1, c.TaxLibMonth2, c.TaxLibMonth3}) {
         month[31] = 0;
         for (int day = 0; day < 31; ++day) month[31] += month[day] = 9999999.99 - day;
         c.TaxLibQtr += month[31];
       }
       c.F941Amount[18] = c.TaxLibQtr;
       return t.TaxForm<TFrmScheduleB>("TFrmScheduleB");
     }),
    Form("Form940",
     [](FitWalk& t) {
       // The year's FUTA liability, all of it in the first quarter.
       return t.TaxForm<TFrm940>("TFrm940", [](TFrm940& f) { f.F940Amount[14]->SetValue(CompanyRec.F940Amount[9]); });
     }),
    Form("Form944", [](FitWalk& t) { return t.TaxForm<TFrm944>("TFrm944"); }),
    Form("FormW3", [](FitWalk& t) { return t.TaxForm<TFrmW3>("TFrmW3"); }),
    Form("Form1094C", [](FitWalk& t) { return t.TaxForm<TFrm1094C>("TFrm1094C"); }),
    Form("FormW2", [](FitWalk& t) { return t.W2(&TFrmFormType::RbEmployee); }, 8),
    Form("FormW2CopyD", [](FitWalk& t) { return t.W2(&TFrmFormType::RbEmployer); }, 8),
    Form("FormW2CopyA", [](FitWalk& t) { return t.W2(&TFrmFormType::RbSSA); }, 8),
    Form("Form1095C",
     [](FitWalk& t) {
       return t.Window<TFrm1095C>("TFrm1095C", [](TFrm1095C& f) {
         f.F1095CChecked.assign(f.F1095CChecked.size(), true);
         f.UpdatePrintAll();
         TestDriver::Click(*f.BtnPrintAll);
       });
     },
     8),
    Form("Form1095CInst",
     [](FitWalk& t) {
       return t.Window<TFrm1095C>("TFrm1095C", [](TFrm1095C& f) { TestDriver::Click(*f.BtnPrintInst); });
     }),
    Form("FormNJ927AndWR30",
     [](FitWalk& t) {
       return t.Window<TFrmNJUDI>("TFrmNJUDI", [](TFrmNJUDI& f) { TestDriver::Click(*f.BtnPrint); });
     }),
    Form("FormNJW3",
     [](FitWalk& t) {
       return t.Window<TFrmNJW3>("TFrmNJW3", [](TFrmNJW3& f) { TestDriver::Click(*f.BtnPrint); });
     }),
    Form("NJUIDIRateAdjustment",
     [](FitWalk& t) {
       return t.Window<TFrmNJUIDIRA>("TFrmNJUIDIRA", [](TFrmNJUIDIRA& f) { TestDriver::Click(*f.BtnOk); });
     }),
};

void PrintTo(const PrintRun& run, std::ostream* os) { *os << run.Name; }

class PayrollRuns : public FitWalk, public testing::WithParamInterface<PrintRun> {};

TEST_P(PayrollRuns, EveryTextInItsRoom) {
  const PrintRun& run = GetParam();
  CompanyData company = test::LimitCompany();
  company.GenerateChk = run.Checks == Stock::Blank;
  company.CheckPos = company.GenerateChk ? 1 : 0;
  ApplyGeneratorLayout(company);
  Open(company, run.Employees);
  const ReportCapture capture = run.Print(*this);
  QStringList said;
  for (const ShownBox& box : Driver.Boxes) said << box.Text;
  ExpectFits(run.Name, capture, Given->Words, run.Numbering, run.Inks, said);
}

INSTANTIATE_TEST_SUITE_P(FitWalk, PayrollRuns, testing::ValuesIn(Runs),
                         [](const testing::TestParamInfo<PrintRun>& info) { return std::string(info.param.Name); });

// The reports of the shipped tax-form project, each box at its longest value, executed
// without a printer (measured on the render device) or on a printer of the resolution.
class TaxFormRuns : public testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(TaxFormRuns, EveryTextInItsRoom) {
  const auto& [report, dpi] = GetParam();
  const test::ScopedPrintSystem spooler(test::PrinterAt(dpi));
  const taxforms::Table& table = taxforms::test::Forms().TableOf(QString::fromStdString(report));
  const QMap<QString, QString> values = taxforms::test::LongestValues(table);
  GivenWords given;
  AddPrintedWords(table, values, given);
  // Their page numbers are among the sample values, not counted by the run.
  ExpectFits(report, ReportCapture(taxforms::test::Execute(table, values)), given, PageLines::Unchecked,
             Ink::Clear);
}

INSTANTIATE_TEST_SUITE_P(FitWalk, TaxFormRuns,
                         testing::Combine(testing::ValuesIn(taxforms::test::ReportsWithTables()),
                                          testing::Values(0, 300, 600)),
                         [](const testing::TestParamInfo<std::tuple<std::string, int>>& info) {
                           std::string name = std::get<0>(info.param);
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                           const int dpi = std::get<1>(info.param);
                           return name + (dpi ? "_At" + std::to_string(dpi) + "dpi" : "_WithoutPrinter");
                         });

// The rule of the walk that no ruled line cuts a text, on a page of one line and one text in
// Arial 10 (ascent 0.126 in, descent 0.029 in) on the baseline at 1 in.
TEST(CutTexts, ARuleCutsTheInkFromTheAscentToTheDescentOfATextNotWrittenOnIt) {
  const struct {
    const char* Case;
    double X1, Y1, X2, Y2;
    double Pen;  // points
    bool Cut;
  } cases[] = {
      {"the rule above, within the ascent", 0.5, 0.88, 3, 0.88, 0.5, true},
      {"the rule above, clear of the ascent", 0.5, 0.86, 3, 0.86, 0.5, false},
      {"the rule above, reaching the ascent by half its pen", 0.5, 0.866, 3, 0.866, 2, true},
      {"through the middle of the text", 0.5, 0.95, 3, 0.95, 0.5, true},
      {"under the baseline, the text written on it", 0.5, 1.01, 3, 1.01, 0.5, false},
      {"a column line across the text", 1.2, 0.5, 1.2, 1.5, 0.5, true},
      {"a column line from within the descent", 1.2, 1.02, 1.2, 1.5, 0.5, true},
      {"a column line from below the descent", 1.2, 1.04, 1.2, 1.5, 0.5, false},
      {"a column line beside the text", 0.95, 0.5, 0.95, 1.5, 0.5, false},
  };
  for (const auto& c : cases) {
    const ReportCapture capture(test::ComposeSnapshot([&c](TRvNDRWriter& r) {
      r.SetPen(clBlack, TPenStyle::psSolid, -RoundHalfEven(c.Pen / 72 * 10000 + 10000), TPenMode::pmCopy);
      r.MoveTo(c.X1, c.Y1);
      r.LineTo(c.X2, c.Y2);
      r.SetFont(QStringLiteral("Arial"), 10);
      r.PrintXY(1, 1, QStringLiteral("Payday"));
    }));
    EXPECT_EQ(!CutTexts(capture, 1).isEmpty(), c.Cut) << c.Case;
  }
}

// The rule of the walk that no text reaches into another, on a page of two texts "Payday" in
// Arial 10 (ascent 0.126 in, descent 0.029 in), the first at 1 in across on the baseline at
// 1 in, the second placed from it in its own advances across and in inches down.
TEST(OverlappingTexts, TheInksFromTheAscentToTheDescentAcrossTheAdvanceMayNotMeet) {
  const struct {
    const char* Case;
    double Advances, Baseline;
    bool Overlap;
  } cases[] = {
      {"the next line 0.16 in down, clear of the descent", 0, 1.16, false},
      {"the next line 0.15 in down, its ascent in the descent", 0, 1.15, true},
      {"on the baseline, from past the end", 1.02, 1, false},
      {"on the baseline, from before the end", 0.9, 1, true},
      {"0.1 in down, from past the end", 1.02, 1.1, false},
      {"0.1 in down, from before the end", 0.9, 1.1, true},
  };
  for (const auto& c : cases) {
    const ReportCapture capture(test::ComposeSnapshot([&c](TRvNDRWriter& r) {
      r.SetFont(QStringLiteral("Arial"), 10);
      r.PrintXY(1, 1, QStringLiteral("Payday"));
      r.PrintXY(1 + c.Advances * r.TextWidth(QStringLiteral("Payday")), c.Baseline, QStringLiteral("Payday"));
    }));
    EXPECT_EQ(!OverlappingTexts(capture, 1).isEmpty(), c.Overlap) << c.Case;
  }
}

} // namespace
} // namespace qx
