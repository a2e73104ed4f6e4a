// Every window the program registers, opened on a client built here, on the screen this
// executable runs on: the text of each visible label, check box, radio button, list and
// edit reads against the colour painted behind it (contrast at least 4.5:1), no two
// visible sibling controls overlap unless one holds the other, and every control lies
// inside its parent's client area. Built once for each test screen size.
// With QX_WINDOW_PNG set to a folder, each window (and the whole inside of each scroll box)
// is also saved there as a picture, to be looked at.

#include "app/PayMain.h"
#include "app/ProgramEntry.h"
#include "core/CommandRegistry.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/PostingClient.h"
#include "fixtures/ProgramState.h"
#include "platform/ui/Application.h"
#include "platform/ui/CustomLabel.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Theme.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionComboBox>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qx {
namespace {

constexpr double MinimumContrast = 4.5; // WCAG AA for normal text

// The colour painted behind a widget that does not fill its own background: that of the
// nearest widget beneath it that does (a window always fills its own).
QColor PaintedBehind(const QWidget& w) {
  for (const QWidget* p = w.parentWidget(); p; p = p->parentWidget())
    if (p->autoFillBackground() || p->isWindow()) return p->palette().color(p->backgroundRole());
  return QApplication::palette().color(QPalette::Window);
}

struct TextColours {
  QString Part; // of the control, when it has more than one
  QColor Text, Behind;
};

// The colours the style draws a control's text and its background with: labels, check
// boxes and radio buttons write on what lies beneath them; edits, lists and editable combo
// boxes on their own base colour; a drop-down list on its button face, and its open list
// either as a list (on the base colour) or as a menu (on the window colour).
std::vector<TextColours> ColoursOf(const TControl& control) {
  const QWidget& w = *control.Widget();
  const QPalette& p = w.palette();
  const QPalette::ColorGroup group = w.isEnabled() ? QPalette::Active : QPalette::Disabled;
  const auto own = [&](QPalette::ColorRole text, QPalette::ColorRole back, const QString& part = {}) {
    return TextColours{part, p.color(group, text), p.color(group, back)};
  };
  const auto onWhatLiesBeneath = [&](QPalette::ColorRole text) {
    const QColor behind = w.autoFillBackground() ? p.color(group, w.backgroundRole()) : PaintedBehind(w);
    return TextColours{{}, p.color(group, text), behind};
  };
  // A label that paints itself writes in its font colour.
  if (const auto* painted = dynamic_cast<const TCustomLabel*>(&control)) {
    const QColor face = control.Font().Color.isValid() ? control.Font().Color : p.color(group, QPalette::WindowText);
    return {TextColours{{}, face, painted->Transparent() ? PaintedBehind(w) : p.color(group, QPalette::Window)}};
  }
  if (const auto* label = qobject_cast<const QLabel*>(&w)) {
    if (label->text().isEmpty()) return {};
    return {onWhatLiesBeneath(w.foregroundRole())};
  }
  if (qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QRadioButton*>(&w))
    return {onWhatLiesBeneath(QPalette::WindowText)};
  if (const auto* combo = qobject_cast<const QComboBox*>(&w)) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const bool asMenu = combo->style()->styleHint(QStyle::SH_ComboBox_Popup, &option, combo) != 0;
    const QPalette& list = combo->view()->palette();
    const TextColours open{"open list", list.color(QPalette::Text), list.color(asMenu ? QPalette::Window : QPalette::Base)};
    if (combo->isEditable()) return {own(QPalette::Text, QPalette::Base), open};
    return {own(QPalette::ButtonText, QPalette::Button), open};
  }
  if (qobject_cast<const QLineEdit*>(&w) || qobject_cast<const QAbstractItemView*>(&w) ||
      qobject_cast<const QAbstractSpinBox*>(&w))
    return {own(QPalette::Text, QPalette::Base)};
  return {};
}

QString Describe(const TControl& c) {
  const QString name = c.Name().isEmpty() ? c.ClassName() : c.Name();
  return c.Caption().isEmpty() ? name : QString("%1 \"%2\"").arg(name, c.Caption());
}

bool Shown(const TControl& c) { return c.Visible() && c.Widget() && c.Widget()->isVisible(); }

// Checks the controls inside parent, and those inside them in turn.
void CheckChildren(const TWinControl& parent, const QString& window) {
  const QRect client = parent.ContainerWidget()->rect();
  for (int i = 0; i < parent.ControlCount(); ++i) {
    const TControl& c = *parent.ControlAt(i);
    if (!Shown(c)) continue;
    const QRect box = c.Widget()->geometry();
    const QString where = window + ": " + Describe(c);
    EXPECT_FALSE(box.isEmpty()) << where.toStdString() << " has no size: nothing of it shows";
    EXPECT_TRUE(box.isEmpty() || client.contains(box)) << where.toStdString() << " at " << box.x() << "," << box.y() << " "
                                      << box.width() << "x" << box.height() << " lies outside "
                                      << Describe(parent).toStdString() << "'s client area " << client.width()
                                      << "x" << client.height();
    for (int j = i + 1; j < parent.ControlCount(); ++j) {
      const TControl& other = *parent.ControlAt(j);
      if (!Shown(other)) continue;
      const QRect otherBox = other.Widget()->geometry();
      const bool nested = box.contains(otherBox) || otherBox.contains(box);
      EXPECT_TRUE(!box.intersects(otherBox) || nested)
          << where.toStdString() << " overlaps " << Describe(other).toStdString();
    }
    for (const TextColours& colours : ColoursOf(c))
      EXPECT_GE(ContrastRatio(colours.Text, colours.Behind), MinimumContrast)
          << where.toStdString() << " " << colours.Part.toStdString() << ": text " << colours.Text.name().toStdString()
          << " on " << colours.Behind.name().toStdString();
    if (const auto* inner = dynamic_cast<const TWinControl*>(&c)) CheckChildren(*inner, window);
  }
}

void SavePictures(const TForm& form, const QString& folder) {
  const QString screen = QString("%1x%2").arg(Screen.Width()).arg(Screen.Height());
  const QString base = QDir(folder).filePath(form.ClassName() + "-" + screen);
  form.Widget()->grab().save(base + ".png");
  int n = 0;
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (const auto* box = dynamic_cast<const TScrollBox*>(form.Component(i)))
      box->ContainerWidget()->grab().save(QString("%1-scroll%2.png").arg(base).arg(++n));
}

CompanyData WalkCompany() {
  CompanyData c{};
  c.Name = QStringLiteral("Acme Tools Inc");
  c.Address = QStringLiteral("12 Main Street");
  c.City = QStringLiteral("Springfield");
  c.CurrentState = 5;
  c.PayrollPosted = true;
  c.UserEarnings1 = QStringLiteral("Commission");
  c.UserDeduct1 = QStringLiteral("Union Dues");
  return c;
}

EmployeeData WalkEmployee(int number) {
  EmployeeData e = test::ProcessedEmployee(number, 0);
  e.FirstName = QStringLiteral("Dana");
  e.LastName = QStringLiteral("Miller");
  e.StdRegTime = 40;
  return e;
}

TEST(WindowWalk, EveryRegisteredWindowIsLegibleAndLaidOut) {
  test::ResetProgramState();
  ASSERT_TRUE(ApplyWindowTheme("Cyan Dusk"));
  TestDriver driver;
  Application->Params.clear();
  Application->Title = AppTitle;
  ClearCommands();
  RegisterProgramCommands();
  auto main = std::make_unique<TFrmMain>(Application);
  auto module = std::make_unique<TFrmDataModule>(Application);
  FrmDataModule = module.get();
  main->Show();
  const QString client = DataFolder + "ACME.P21";
  test::WriteClient(client, WalkCompany(), {WalkEmployee(1), WalkEmployee(2)});
  FrmDataModule->OpenClientFile(client);
  ASSERT_TRUE(FileIsOpen);

  const QString pictures = qEnvironmentVariable("QX_WINDOW_PNG");
  const QStringList windows = RegisteredWindowNames();
  ASSERT_FALSE(windows.isEmpty());
  for (const QString& name : windows) {
    SCOPED_TRACE(name.toStdString());
    bool inspected = false;
    driver.OnModal(name, [&](TForm& form) {
      QApplication::processEvents();
      CheckChildren(form, name);
      if (!pictures.isEmpty()) SavePictures(form, pictures);
      inspected = true;
    });
    RunWindow(name);
    EXPECT_TRUE(inspected) << name.toStdString() << " was not shown";
  }
  EXPECT_TRUE(driver.UnexpectedForms.empty()) << QStringList(driver.UnexpectedForms.begin(), driver.UnexpectedForms.end()).join(", ").toStdString();

  main->Close();
  main.reset();
  module.reset();
  FrmDataModule = nullptr;
  ClearCommands();
}

} // namespace
} // namespace qx
