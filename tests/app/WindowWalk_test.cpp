// Every window the program registers, opened on a client built here, on the screen this
// executable runs on, and looked at once it is shown and laid out: the text of each visible
// label, check box, radio button, list and edit reads against the colour painted behind it
// (contrast at least 4.5:1), no two visible sibling controls overlap unless one holds the
// other, every control lies inside its parent's client area, no control laid over a page
// picture hides what the picture shows there (a caption or mark drawn on the form), every box
// laid over a page picture (a check box by its mark) stands on the printed box beneath it (no
// side of that shows beside the box), nothing lies on top of an enabled button, check box, radio button or edit (a
// click at its centre reaches it), every caption of a label, button, check box, radio button
// or list fits its control in the control's own font and every edit shows its text without
// scrolling it (the client holds the widest codes of the tax forms), no scroll box must be
// scrolled across to show its page, a picture shows whole in its control, and on a screen
// the program runs on each window fits the screen across. The walk runs at the window-scaling
// settings 85, 92 and 100 %: the windows that scale shrink whole (pictures with their boxes),
// and those that keep their size (the W-2, the W-3, the new-employee dialog) do. Built once
// for each test screen size. The windows that check entries are walked through a refusal
// each, shown with its line breaks and no "~".
// With QX_WINDOW_PNG set to a folder, each window (and the whole inside of each scroll box)
// is also saved there as a picture, to be looked at, named after the window, the screen and
// the scaling.

#include "app/PayMain.h"
#include "app/ProgramEntry.h"
#include "common/CheckBoxEdit.h"
#include "common/DateEdit.h"
#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/FormFields.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayManual.h"
#include "core/PayPeriod.h"
#include "core/PayRecords.h"
#include "core/RSNavigator.h"
#include "forms/Form940.h"
#include "forms/Form941.h"
#include "forms/Form944.h"
#include "forms/FormW3.h"
#include "forms/PayCheckSetup.h"
#include "forms/PayFormCopy.h"
#include "forms/PayFormType.h"
#include "forms/ScheduleB.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/PagePictures.h"
#include "fixtures/PostingClient.h"
#include "fixtures/ProgramState.h"
#include "fixtures/SampleRecords.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphic.h"
#include "platform/ui/Application.h"
#include "platform/ui/BitmapImage.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/CaptionRoom.h"
#include "platform/ui/CustomLabel.h"
#include "platform/ui/EventBridge.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Theme.h"
#include "report/engine/windows/CustPreviewForm.h"
#include "report/engine/windows/RpFormPreview.h"
#include "report/engine/windows/RpFormSetup.h"
#include "reports/PayPPPSummary.h"
#include "setup/FormW4.h"
#include "setup/PayBackup.h"
#include "setup/PayCompany.h"
#include "setup/PayNewFile.h"
#include "setup/PayState.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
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

// The control a widget belongs to (the widget itself, or a part of a control's widget).
const TControl* ControlOf(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (const auto* bridge = w->findChild<detail::EventBridge*>(QString(), Qt::FindDirectChildrenOnly))
      return bridge->Target();
  return nullptr;
}

// The widget within which a click at w's centre is looked for: the window, or the page of
// the scroll box that holds w (its centre may be scrolled out of view).
QWidget* ClickRoot(QWidget* w) {
  QWidget* root = w->parentWidget();
  while (!root->isWindow()) {
    const QWidget* viewport = root->parentWidget();
    if (viewport && qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget())) break;
    root = root->parentWidget();
  }
  return root;
}

// A click at the centre of an enabled button, check box, radio button or edit reaches it.
void CheckNothingOnTop(const TControl& c, const QString& where) {
  QWidget* w = c.Widget();
  if (!c.Enabled() || !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w))) return;
  QWidget* root = ClickRoot(w);
  const QWidget* hit = root->childAt(w->mapTo(root, w->rect().center()));
  if (hit == w || w->isAncestorOf(hit)) return;
  const TControl* over = ControlOf(hit);
  ADD_FAILURE() << where.toStdString() << " lies under "
                << (over ? Describe(*over).toStdString() : std::string(hit ? hit->metaObject()->className() : "nothing"));
}

// Every caption fits its room across and down, measured in the control's font.
void CheckCaptionsFit(const TControl& c, const QString& where) {
  const QWidget& w = *c.Widget();
  for (const TCaptionRoom& caption : CaptionRooms(w)) {
    const QSize needs = caption.Needs(w.font());
    EXPECT_TRUE(caption.FitsIn(w.font()))
        << where.toStdString() << ": \"" << caption.Text.toStdString() << "\" needs " << needs.width() << "x"
        << needs.height() << " in " << w.font().family().toStdString() << " " << w.font().pointSizeF() << " pt, has "
        << caption.Room.width() << "x" << caption.Room.height();
  }
}

// A picture of a page that a window lays its controls over.
bool IsPicture(const TControl& c) { return dynamic_cast<const TImage*>(&c) || dynamic_cast<const TBitmapImage*>(&c); }

struct ShownPicture {
  const TControl* Control;
  QImage Image; // as shown, at the control's size
  QImage Whole; // the picture itself, at its own size
};

std::vector<ShownPicture> PicturesIn(const TWinControl& parent) {
  std::vector<ShownPicture> pictures;
  for (int i = 0; i < parent.ControlCount(); ++i) {
    const TControl& c = *parent.ControlAt(i);
    if (!IsPicture(c) || !Shown(c)) continue;
    const auto* bitmap = dynamic_cast<const TBitmapImage*>(&c);
    const QImage whole =
        bitmap ? bitmap->Bitmap().Image() : static_cast<const QLabel*>(c.Widget())->pixmap().toImage();
    pictures.push_back({&c, c.Widget()->grab().toImage(), whole});
  }
  return pictures;
}

bool IsInk(const QImage& image, int x, int y) {
  return image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 128;
}

// Whether the ink at x,y belongs to a rule of the page (a box's side, a line): a straight run
// of ink longer than any stroke of a caption's letters.
bool OnRule(const QImage& image, int x, int y) {
  constexpr int RuleLength = 12;
  const auto run = [&](int dx, int dy) {
    int n = 1;
    for (int i = 1; IsInk(image, x - i * dx, y - i * dy); ++i) ++n;
    for (int i = 1; IsInk(image, x + i * dx, y + i * dy); ++i) ++n;
    return n;
  };
  return run(1, 0) >= RuleLength || run(0, 1) >= RuleLength;
}

bool Opaque(const QImage& image) {
  if (!image.hasAlphaChannel()) return true;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) < 255) return false;
  return true;
}

// A picture shows the whole of itself in its control, at the control's size (shrunk with a
// scaled window), not a part of it at its own size: compared block by block in grey, the two
// differ in few blocks. Icons, with their see-through parts, aside.
void CheckPictureWhole(const ShownPicture& picture, const QString& where) {
  constexpr int Block = 8, Differs = 32;
  if (!Opaque(picture.Whole)) return;
  const QImage whole = picture.Whole.scaled(picture.Image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const auto grey = [](const QImage& image, int left, int top) {
    int sum = 0;
    for (int y = top; y < top + Block; ++y)
      for (int x = left; x < left + Block; ++x) sum += qGray(image.pixel(x, y));
    return sum / (Block * Block);
  };
  int blocks = 0, differing = 0;
  for (int y = 0; y + Block <= whole.height(); y += Block)
    for (int x = 0; x + Block <= whole.width(); x += Block, ++blocks)
      if (std::abs(grey(whole, x, y) - grey(picture.Image, x, y)) > Differs) ++differing;
  EXPECT_LE(differing * 50, blocks) << where.toStdString() << " shows " << picture.Whole.width() << "x"
                                    << picture.Whole.height() << " pixels of picture at " << picture.Image.width()
                                    << "x" << picture.Image.height() << " otherwise than whole: " << differing << " of "
                                    << blocks << " blocks differ";
}

// A control laid over a picture hides no caption or mark the picture shows (ink that is not
// a rule: the control fills the box the rules draw), except along a rim of its edges, where
// it may rest on what frames it. A cover (a panel) hides what it lies on by design. Looked
// for in the picture at its own size, where the control stands in proportion, so that a
// control of a scaled window must lie where it lies at full size.
void CheckHidesNothingOf(const TControl& c, const ShownPicture& picture, const QString& where) {
  constexpr int Rim = 2;
  if (dynamic_cast<const TPanel*>(&c)) return;
  const QRect at = picture.Control->Widget()->geometry();
  const QRect hidden = c.Widget()->geometry().adjusted(Rim, Rim, -Rim, -Rim).intersected(at).translated(-at.topLeft());
  if (hidden.isEmpty()) return;
  const double across = double(picture.Whole.width()) / at.width(), down = double(picture.Whole.height()) / at.height();
  const int left = int(std::ceil(hidden.left() * across)), top = int(std::ceil(hidden.top() * down));
  const int right = int(std::floor((hidden.right() + 1) * across)) - 1;
  const int bottom = int(std::floor((hidden.bottom() + 1) * down)) - 1;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (IsInk(picture.Whole, x, y) && !OnRule(picture.Whole, x, y)) {
        ADD_FAILURE() << where.toStdString() << " hides what " << Describe(*picture.Control).toStdString()
                      << " shows at " << at.x() + int(x / across) << "," << at.y() + int(y / down);
        return;
      }
}

// The box a control shows where a page picture may print one, in its parent's coordinates:
// the whole of an edit, a list box or a cover over a box the form leaves out, and the mark of
// a check box, which the style draws in a square of its own while the rest of the control
// shows what lies beneath it. None for any other control.
std::optional<QRect> BoxOf(const TControl& c) {
  const QWidget& w = *c.Widget();
  if (qobject_cast<const QLineEdit*>(&w) || qobject_cast<const QComboBox*>(&w) || dynamic_cast<const TPanel*>(&c))
    return w.geometry();
  if (qobject_cast<const QCheckBox*>(&w)) {
    QStyleOptionButton option;
    option.initFrom(&w);
    return w.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &w).translated(w.pos());
  }
  return std::nullopt;
}

// A box laid over a picture stands on the printed box beneath it: no side of the printed box
// shows beside it. The printed box is found from the box's middle outward: on each side the
// first line along it (three fifths of the side's middle dark) within a quarter inch past
// the box's edge, with nothing but lines between. A box without such a line on every side
// stands on no printed box of its own. At full size every line of the printed box lies under
// the box (or under the box beside it, where two share a line); a scaled window rounds the
// boxes' edges and the picture's pixels each, so there a line may lie on the pixel next to
// the box's edge. Looked for in the picture at its own size, as CheckHidesNothingOf does.
void CheckStandsOnItsPrintedBox(const TControl& c, const TWinControl& parent, const ShownPicture& picture,
                                const QString& where) {
  constexpr int Reach = 24;
  const int touching = ScalingPct == 100 ? 0 : 1;
  const std::optional<QRect> shown = BoxOf(c);
  if (!shown) return;
  const QRect at = picture.Control->Widget()->geometry();
  const QRect box = *shown;
  if (!box.intersects(at)) return;
  const double across = double(picture.Whole.width()) / at.width(), down = double(picture.Whole.height()) / at.height();
  // The box's pixels in the picture: from left to right - 1 and from top to bottom - 1.
  const int left = int(std::lround((box.left() - at.left()) * across));
  const int right = int(std::lround((box.left() + box.width() - at.left()) * across));
  const int top = int(std::lround((box.top() - at.top()) * down));
  const int bottom = int(std::lround((box.top() + box.height() - at.top()) * down));
  const QImage& image = picture.Whole;
  struct Side {
    const char* Name;
    bool Vertical;
    int Edge, Outward; // the box's last pixel on that side, the way out
  };
  const Side sides[] = {{"left", true, left, -1}, {"right", true, right - 1, 1},
                        {"top", false, top, -1}, {"bottom", false, bottom - 1, 1}};
  QStringList showing;
  for (const Side& side : sides) {
    // The pixel at t along the side, on the row or column p across it.
    const auto pixel = [&](int p, int t) { return side.Vertical ? QPoint(p, t) : QPoint(t, p); };
    const int from = side.Vertical ? top : left, to = side.Vertical ? bottom : right;
    const auto lineAt = [&](int p) {
      int dark = 0, all = 0;
      for (int t = from + (to - from) / 5; t < to - (to - from) / 5; ++t, ++all) {
        const QPoint q = pixel(p, t);
        dark += IsInk(image, q.x(), q.y());
      }
      return all > 0 && dark * 5 >= all * 3;
    };
    const auto onlyLinesAt = [&](int p) {
      for (int t = from; t < to; ++t) {
        const QPoint q = pixel(p, t);
        if (IsInk(image, q.x(), q.y()) && !OnRule(image, q.x(), q.y())) return false;
      }
      return true;
    };
    int p = side.Vertical ? (left + right) / 2 : (top + bottom) / 2;
    while ((p - side.Edge) * side.Outward <= Reach && !lineAt(p)) p += side.Outward;
    const int beyond = (p - side.Edge) * side.Outward;
    if (beyond > Reach) return;
    for (int q = side.Edge + side.Outward; q != p && beyond > 0; q += side.Outward)
      if (!onlyLinesAt(q)) return; // a caption between: the line frames a cell the box stands in
    if (beyond <= touching) continue;
    // The line in the window, across from the side's middle: hidden there by a box beside?
    const QPoint middle = side.Vertical ? QPoint(at.left() + int((p + 0.5) / across), box.center().y())
                                        : QPoint(box.center().x(), at.top() + int((p + 0.5) / down));
    bool covered = false;
    for (int i = 0; i < parent.ControlCount(); ++i) {
      const TControl& other = *parent.ControlAt(i);
      const std::optional<QRect> otherBox = BoxOf(other);
      covered |= &other != &c && otherBox && Shown(other) && otherBox->contains(middle);
    }
    if (!covered) showing << QString("%1 %2 px").arg(side.Name).arg(beyond);
  }
  EXPECT_TRUE(showing.isEmpty()) << where.toStdString() << " at " << box.x() << "," << box.y() << " " << box.width()
                                 << "x" << box.height() << " stands off the printed box beneath it, whose side shows "
                                 << "beside it: " << showing.join(", ").toStdString();
}

// A scroll box shows its page whole across: at most it is scrolled down.
void CheckNoScrollingAcross(const TScrollBox& box, const QString& where) {
  const auto& area = *static_cast<const QAbstractScrollArea*>(box.Widget());
  const int page = box.ContainerWidget()->width(), shown = area.viewport()->width();
  EXPECT_LE(page, shown) << where.toStdString() << " must be scrolled across: its page is " << page
                         << " pixels wide, it shows " << shown;
}

// Checks the controls inside parent, and those inside them in turn.
void CheckChildren(const TWinControl& parent, const QString& window) {
  const QRect client = parent.ContainerWidget()->rect();
  const std::vector<ShownPicture> pictures = PicturesIn(parent);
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
      // A page picture lies beneath the boxes laid over it: what they may hide of it is
      // checked on its own.
      const bool picture = IsPicture(c) || IsPicture(other);
      EXPECT_TRUE(!box.intersects(otherBox) || nested || picture)
          << where.toStdString() << " overlaps " << Describe(other).toStdString();
    }
    if (!IsPicture(c))
      for (const ShownPicture& picture : pictures) {
        CheckHidesNothingOf(c, picture, where);
        CheckStandsOnItsPrintedBox(c, parent, picture, where);
      }
    for (const ShownPicture& picture : pictures)
      if (picture.Control == &c) CheckPictureWhole(picture, where);
    if (const auto* scrolled = dynamic_cast<const TScrollBox*>(&c)) CheckNoScrollingAcross(*scrolled, where);
    CheckNothingOnTop(c, where);
    if (!dynamic_cast<const TCustomLabel*>(&c)) CheckCaptionsFit(c, where);
    for (const TextColours& colours : ColoursOf(c))
      EXPECT_GE(ContrastRatio(colours.Text, colours.Behind), MinimumContrast)
          << where.toStdString() << " " << colours.Part.toStdString() << ": text " << colours.Text.name().toStdString()
          << " on " << colours.Behind.name().toStdString();
    if (const auto* inner = dynamic_cast<const TWinControl*>(&c)) CheckChildren(*inner, window);
  }
}

void SavePictures(const TForm& form, const QString& folder) {
  const QString screen = QString("%1x%2-%3pct").arg(Screen.Width()).arg(Screen.Height()).arg(ScalingPct);
  const QString base = QDir(folder).filePath(form.ClassName() + "-" + screen);
  form.Widget()->grab().save(base + ".png");
  int n = 0;
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (const auto* box = dynamic_cast<const TScrollBox*>(form.Component(i)))
      box->ContainerWidget()->grab().save(QString("%1-scroll%2.png").arg(base).arg(++n));
}

// The windows that others open (a report's setup and preview, the tax forms' dialogs, the
// pay cycle's windows, the employee's Form W-4), which no menu names: each is created as its
// opener does and shown.
template <class Window> TWindowRunner Opened() {
  return [] { return std::make_unique<Window>(Application)->ShowModal(); };
}

// The W-4 window as the employee form opens it, on the current employee.
TModalResult OpenW4() {
  TEmployeeRecordW4 opener;
  return std::make_unique<TFrmW4>(Application, opener)->ShowModal();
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
  c.FW3Box13 = QStringLiteral("Third-Party Sick Pay Recap"); // what the W-3 writes for "T"
  c.FW3OtherID = QStringLiteral("98-7654321");
  return c;
}

// An employee whose tax-form codes are the widest each box takes, and those the program
// writes itself (box 14 of a New Jersey W-2, a control number made of the name and SSN).
EmployeeData WalkEmployee(int number) {
  EmployeeData e = test::ProcessedEmployee(number, 0);
  e.FirstName = QStringLiteral("Dana");
  e.LastName = QStringLiteral("Miller");
  e.StdRegTime = 40;
  e.FW2CtrlNum = QStringLiteral("MILL-6789");
  e.FW2Box12Code1 = QStringLiteral("DD");
  e.FW2Box12Code2 = QStringLiteral("GG");
  e.FW2Box12Code3 = QStringLiteral("HH");
  e.FW2Box12Code4 = QStringLiteral("W");
  e.FW2Box14Desc1 = QStringLiteral("UI/WF/SWF");
  e.FW2Box14Desc2 = QStringLiteral("DI");
  e.FW2Box14Desc3 = QStringLiteral("FLI");
  e.FW2Box15Text = QStringLiteral("NJ");
  e.FW2StateID2 = QStringLiteral("123-456-789");
  e.FW2Box20Text = QStringLiteral("NEWARK");
  e.F1095CPSM = QStringLiteral("01");
  for (int month = 1; month <= 12; ++month) {
    e.F1095CBox14_[month] = QStringLiteral("1M");
    e.F1095CBox16_[month] = QStringLiteral("2H");
    e.F1095CBox17_[month] = QStringLiteral("08540");
  }
  return e;
}

// The program as it starts, with the windows that others open registered beside those of its
// menus, and a client open.
class WindowWalk : public testing::Test {
protected:
  void Start(const CompanyData& company, const std::vector<EmployeeData>& staff) {
    test::ResetProgramState();
    ASSERT_TRUE(ApplyWindowTheme("Cyan Dusk"));
    test::InstallPagePictures();
    Application->Params.clear();
    Application->Title = AppTitle;
    ClearCommands();
    RegisterProgramCommands();
    const std::pair<const char*, TWindowRunner> opened[] = {
        {"TRPSetupForm", Opened<TRPSetupForm>()},         {"TFrmReportPreview", Opened<TFrmReportPreview>()},
        {"TDuzoPreviewForm", Opened<TDuzoPreviewForm>()}, {"TFrmFormType", Opened<TFrmFormType>()},
        {"TFrmFormCopy", Opened<TFrmFormCopy>()},         {"TFrmCheckSetup", Opened<TFrmCheckSetup>()},
        {"TFrmPPPSummary", Opened<TFrmPPPSummary>()},     {"TFrmPayPeriod", Opened<TFrmPayPeriod>()},
        {"TFrmManual", Opened<TFrmManual>()},             {"TFrmNewFileDlg", Opened<TFrmNewFileDlg>()},
        {"TFrmBackup", Opened<TFrmBackup>()},             {"TFrmRestore", Opened<TFrmRestore>()},
        {"TFrmW4", OpenW4},
    };
    for (const auto& [name, runner] : opened) RegisterWindowRunner(name, runner);
    Main = std::make_unique<TFrmMain>(Application);
    Module = std::make_unique<TFrmDataModule>(Application);
    FrmDataModule = Module.get();
    Main->Show();
    const QString client = DataFolder + "ACME.P21";
    test::WriteClient(client, company, staff);
    FrmDataModule->OpenClientFile(client);
    ASSERT_TRUE(FileIsOpen);
  }
  void TearDown() override {
    EXPECT_TRUE(Driver.UnexpectedForms.empty())
        << QStringList(Driver.UnexpectedForms.begin(), Driver.UnexpectedForms.end()).join(", ").toStdString();
    if (Main) Main->Close();
    Main.reset();
    Module.reset();
    FrmDataModule = nullptr;
    ClearCommands();
  }

  TestDriver Driver;
  std::unique_ptr<TFrmMain> Main;
  std::unique_ptr<TFrmDataModule> Module;
};

// The windows that keep their size whatever the scaling setting.
const char* const KeepTheirSize[] = {"TFrmNewEmployee", "TFrmW2", "TFrmW3"};

// The walk at a window-scaling setting: the smallest the scaling window offers, one between
// and none. The windows that keep their size are measured at full size first.
class ScaledWindowWalk : public WindowWalk, public testing::WithParamInterface<int> {};

TEST_P(ScaledWindowWalk, EveryRegisteredWindowIsLegibleAndLaidOut) {
  Start(WalkCompany(), {WalkEmployee(1), WalkEmployee(2)});
  std::map<QString, QSize> fullSize;
  for (const char* name : KeepTheirSize) {
    Driver.OnModal(name, [&](TForm& form) { fullSize[name] = QSize(form.ClientWidth(), form.ClientHeight()); });
    RunWindow(name);
  }
  ScalingPct = GetParam(); // read from the settings at start-up; the windows take it when made
  const QString pictures = qEnvironmentVariable("QX_WINDOW_PNG");
  ASSERT_FALSE(RegisteredWindowNames().isEmpty());
  for (const QString& name : RegisteredWindowNames()) {
    SCOPED_TRACE(name.toStdString());
    bool inspected = false;
    Driver.OnModal(name, [&](TForm& form) {
      // Measured as the user sees it: shown, with its layout requests and resizes handled.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QApplication::processEvents();
      CheckChildren(form, name);
      if (!ScreenTooSmall(Screen.Width(), Screen.Height())) {
        EXPECT_LE(form.Widget()->frameGeometry().width(), Screen.Width())
            << name.toStdString() << " is wider than the screen";
      }
      if (const auto full = fullSize.find(name); full != fullSize.end()) {
        const QSize size(form.ClientWidth(), form.ClientHeight());
        EXPECT_TRUE(size == full->second) << name.toStdString() << " keeps its size, yet is " << size.width() << "x"
                                          << size.height() << " against " << full->second.width() << "x"
                                          << full->second.height() << " at full size";
      }
      if (!pictures.isEmpty()) SavePictures(form, pictures);
      inspected = true;
    });
    RunWindow(name);
    EXPECT_TRUE(inspected) << name.toStdString() << " was not shown";
  }
}

INSTANTIATE_TEST_SUITE_P(Scalings, ScaledWindowWalk, testing::Values(85, 92, 100),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "pct"; });

// A window made with one fault the walk looks for, shown.
struct FaultyWindow {
  TestDriver Driver;
  TForm Form{Application};
  TScrollBox* Box = new TScrollBox(&Form);

  FaultyWindow() {
    Form.SetClientSize(300, 200);
    Box->SetParent(&Form);
    Box->SetBounds(0, 0, 300, 200);
  }
  template <class Control> Control& Add(const char* name, const QRect& at) {
    auto* control = new Control(&Form);
    control->SetName(name);
    control->SetParent(Box);
    control->SetBounds(at.x(), at.y(), at.width(), at.height());
    return *control;
  }
  // A white page picture of 280 x 180 pixels, to be drawn on in Arial 10 and then shown
  // (PictureChanged).
  TBitmapImage& Picture() {
    auto& picture = Add<TBitmapImage>("Picture", {0, 0, 0, 0});
    picture.Bitmap().SetSize(280, 180);
    TCanvas& canvas = picture.Bitmap().Canvas();
    canvas.Brush.SetColor(clWhite);
    canvas.FillRect({0, 0, 280, 180});
    canvas.Font.SetName("Arial");
    canvas.Font.SetSize(10);
    return picture;
  }
  void Show() {
    Box->FitContents();
    Form.Show();
    QApplication::processEvents();
  }
  ~FaultyWindow() { Form.Close(); }
};

// The checks find a caption drawn on a picture beneath a check box (and let an edit fill a
// box drawn there), and a scroll box whose page is wider than it shows.
TEST(WindowWalkChecks, FindACaptionUnderACheckBoxAndAPageThatScrollsAcross) {
  {
    FaultyWindow w;
    auto& picture = w.Picture();
    TCanvas& canvas = picture.Bitmap().Canvas();
    canvas.TextOut(20, 20, "(c)");
    canvas.Rectangle(100, 20, 200, 42);
    picture.PictureChanged();
    w.Add<TCheckBox>("Mark", {20, 22, 16, 16});
    w.Add<TEdit>("Amount", {100, 20, 100, 22});
    w.Show();
    EXPECT_NONFATAL_FAILURE(CheckChildren(w.Form, "Faulty"), "Faulty: Mark hides what Picture shows at");
  }
  {
    FaultyWindow w;
    w.Add<TEdit>("Wide", {10, 10, 400, 20});
    w.Show();
    EXPECT_NONFATAL_FAILURE(CheckChildren(w.Form, "Faulty"), "must be scrolled across: its page is 410 pixels wide");
  }
}

// The check of the boxes laid over a picture finds a box beside its printed square (by more
// than nothing at full size), and passes a box covering its square, two boxes sharing the
// line between their squares, and a box standing in a captioned cell. A check box stands by
// its 13-pixel mark: it is found inside a larger square, or on a square of its own size.
TEST(WindowWalkChecks, FindABoxBesideItsPrintedSquare) {
  ASSERT_TRUE(ApplyWindowTheme("Cyan Dusk"));
  const int scaling = ScalingPct;
  ScalingPct = 100;
  const struct {
    const char* What;
    std::vector<QRect> Boxes;
    const char* Fault; // none: the boxes pass
    bool Marks = false; // check boxes rather than edits
  } cases[] = {
      {"covering its square", {{18, 18, 18, 18}}, nullptr},
      {"up and right of its square", {{23, 15, 18, 18}},
       "Box1 at 23,15 18x18 stands off the printed box beneath it, whose side shows beside it: left 3 px, bottom 2 px"},
      {"its square's line on the pixel beside it", {{21, 18, 18, 18}},
       "Box1 at 21,18 18x18 stands off the printed box beneath it, whose side shows beside it: left 1 px"},
      {"two sharing a line", {{60, 20, 19, 20}, {79, 20, 20, 20}}, nullptr},
      {"in a captioned cell", {{124, 36, 60, 20}}, nullptr},
      {"a check box whose mark covers its square", {{220, 59, 16, 16}}, nullptr, true},
      {"a check box inside a larger square", {{222, 22, 16, 16}},
       "Box1 at 222,23 13x13 stands off the printed box beneath it, whose side shows beside it: left 2 px, right 5 px, "
       "top 3 px, bottom 4 px",
       true},
      {"a check box on a square of the control's size", {{260, 20, 16, 16}},
       "Box1 at 260,21 13x13 stands off the printed box beneath it, whose side shows beside it: right 3 px, top 1 px, "
       "bottom 2 px",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    FaultyWindow w;
    auto& picture = w.Picture();
    TCanvas& canvas = picture.Bitmap().Canvas();
    canvas.Rectangle(20, 20, 35, 35);
    canvas.Rectangle(60, 20, 80, 40);
    canvas.Rectangle(79, 20, 99, 40);
    canvas.Rectangle(120, 20, 190, 60);
    canvas.TextOut(124, 22, "Name");
    canvas.Rectangle(220, 20, 240, 40);
    canvas.Rectangle(220, 60, 233, 73);
    canvas.Rectangle(260, 20, 276, 36);
    picture.PictureChanged();
    int n = 0;
    for (const QRect& box : c.Boxes) {
      const QByteArray name = QString("Box%1").arg(++n).toLatin1();
      if (c.Marks) w.Add<TCheckBox>(name.constData(), box);
      else w.Add<TEdit>(name.constData(), box);
    }
    w.Show();
    if (c.Fault) EXPECT_NONFATAL_FAILURE(CheckChildren(w.Form, "Faulty"), c.Fault);
    else CheckChildren(w.Form, "Faulty");
  }
  ScalingPct = scaling;
}

// What a window does to have one of its entries refused.
template <class Window> std::function<void(TForm&)> Entering(std::function<void(Window&)> act) {
  return [act](TForm& form) { act(static_cast<Window&>(form)); };
}

// Processes the pay period with these dates.
std::function<void(TForm&)> PayPeriodOf(const QString& from, const QString& to, const QString& pay) {
  return Entering<TFrmPayPeriod>([=](TFrmPayPeriod& f) {
    f.PayDateFrom->SetText(from);
    f.PayDateTo->SetText(to);
    f.PayDate->SetText(pay);
    TestDriver::Click(*f.BtnProcess);
  });
}

// The refusals of the windows that check what is entered, each written with "~" for its line
// breaks, reach the user with line breaks in their place.
TEST_F(WindowWalk, NoRefusalShowsATilde) {
  CompanyData company = test::ValidCompany(5);
  company.GenerateChk = true; // and no starting check number
  Start(company, {WalkEmployee(1)});
  const struct {
    const char* Window;
    std::function<void(TForm&)> Enter;
    const char* Message; // the refusal, or its beginning
  } refusals[] = {
      {"TFrmPayPeriod", PayPeriodOf("01/10/2021", "01/04/2021", "01/10/2021"),
       "The ending pay period date cannot be~before the starting pay period date."},
      {"TFrmPayPeriod", PayPeriodOf("01/04/2021", "01/10/2021", "01/09/2021"),
       "The pay date cannot be before~the ending pay period date."},
      {"TFrmPayPeriod", PayPeriodOf("01/04/2021", "01/10/2021", "01/10/2021"),
       "The  starting check number cannot be  \"0\"~when generate checks has been selected."},
      {"TFrmCompany", Entering<TFrmCompany>([](auto& f) {
         f.FourCharID->SetText("");
         TestDriver::Click(*f.BtnClose);
       }),
       "Four character I.D. is missing~Press F1 for help on this field"},
      {"TFrmState", Entering<TFrmState>([](auto& f) {
         f.UnempTaxRate->SetValue(1.2);
         f.RSNavigator->NavBtnNext->Click();
       }),
       "You are not required to complete the tax tables.  However,  if  you  are  going  to~complete the tax tables"},
      {"TFrm940", Entering<TFrm940>([](auto& f) {
         FormControl<TCheckBoxEdit>(f, "F940SchAChk1").SetChecked(true);
         TestDriver::Click(*f.BtnPrint);
       }),
       "When the multi-state employer box has been checked,~you must also check atleast 2 states on Schedule A."},
      {"TFrm941", Entering<TFrm941>([](auto& f) { TestDriver::Click(*f.BtnPrint); }),
       "Unable to print Form 941.~You must select the applicable quarter."},
      {"TFrm944", Entering<TFrm944>([](auto& f) {
         f.F944Amount[17]->SetValue(1); // line 10a: an overpayment
         TestDriver::Click(*f.BtnPrint);
       }),
       "Unable to print Form 944.~Line 12 shows an overpayment"},
      {"TFrmScheduleB", Entering<TFrmScheduleB>([](auto& f) { TestDriver::Click(*f.BtnPrint); }),
       "Unable to print Schedule B.~None of the \"Report for this Quarter\" boxes have been checked."},
      {"TFrmW3", Entering<TFrmW3>([](auto& f) { TestDriver::Click(*f.BtnPrint); }),
       "Unable to print Form W-3.~The Kind of Payer box has not been checked."},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.Message);
    Driver.Boxes.clear();
    Driver.OnModal(refusal.Window, refusal.Enter);
    RunWindow(refusal.Window);
    ASSERT_FALSE(Driver.Boxes.empty());
    EXPECT_TRUE(Driver.Boxes[0].Text.startsWith(TildeToLineBreak(refusal.Message)))
        << Driver.Boxes[0].Text.toStdString();
    for (const ShownBox& box : Driver.Boxes) EXPECT_FALSE(box.Text.contains(u'~')) << box.Text.toStdString();
  }
}

} // namespace
} // namespace qx
