// TDuzoControl: bounds in project units, anchoring, mirrors and the control print protocol.

#include "report/project/RvClass.h"

#include "report/engine/composer/RpBase.h"
#include "report/engine/composer/RpDefine.h"

#include <algorithm>
#include <cmath>

namespace qx {

namespace {

using K = TTypeKindInfo;

const QStringList DisplayOnNames = {"doParent", "doAll", "doPreviewOnly", "doPrinterOnly"};

// Properties a mirroring control always keeps for itself.
const QString AlwaysOverride = QStringLiteral("`DEVLOCKED`LEFT`LOCKED`MIRROR`MIRROROVERRIDE`NAME`TOP`");

// The callback gets mutable controls even from a const parent, and children that are not controls
// are passed over.
void ForEachChildControl(const TDuzoComponent& parent, const std::function<void(TDuzoControl&)>& f) {
  for (int i = 0; i < parent.GetChildCount(); ++i)
    if (auto* control = dynamic_cast<TDuzoControl*>(parent.GetChild(i))) f(*control);
}

void NotifyDesignModified() {
  if (DuzoHooks().DesignModified) DuzoHooks().DesignModified(true);
}

} // namespace

const TDuzoClassInfo& TDuzoControl::StaticClass() {
  using C = TDuzoControl;
  // Mirror names its class by the address of StaticClass. Calling the function here would re-enter
  // the initialisation of info.
  static const TDuzoClassInfo info{
      "TDuzoControl", &TDuzoComponent::StaticClass(),
      {prop::Make("Anchor", K::Integer, &C::Anchor, &C::SetAnchor, 0),
       prop::Make("Mirror", K::Class, &C::Mirror, &C::SetMirror, 0, nullptr, &TDuzoControl::StaticClass),
       prop::Make("DisplayOn", K::Enumeration, &C::DisplayOn, &C::SetDisplayOn, doParent, &DisplayOnNames),
       prop::Make("MirrorOverride", K::UnicodeString, &C::MirrorOverride, &C::SetMirrorOverride),
       prop::Make("Left", K::Float, &C::GetLeft, &C::SetLeft),
       prop::Make("Top", K::Float, &C::GetTop, &C::SetTop),
       prop::Make("Width", K::Float, &C::GetWidth, &C::SetWidth),
       prop::Make("Height", K::Float, &C::GetHeight, &C::SetHeight)},
      nullptr};
  return info;
}

TDuzoControl::TDuzoControl(TComponent* owner) : TDuzoComponent(owner) {}

// Unlinks both directions, so neither the mirror's list nor a mirroring control's FMirror is left
// pointing at the destroyed object.
TDuzoControl::~TDuzoControl() {
  if (FMirror) FMirror->RemoveMirror(this);
  for (TDuzoControl* mirroring : FMirrorList) mirroring->FMirror = nullptr;
}

// Writes the fields directly, without anchoring, resizing or reflecting, unlike the setters below.
void TDuzoControl::StoreBounds(double left, double top, double width, double height) {
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
}

void TDuzoControl::SetLeft(double value) {
  if (FloatEqual(value, FLeft)) return;
  FLeft = value;
  ResizeAll();
}

void TDuzoControl::SetTop(double value) {
  if (FloatEqual(value, FTop)) return;
  FTop = value;
  ResizeAll();
}

void TDuzoControl::SetWidth(double value) {
  if (FloatEqual(value, FWidth)) return;
  // Children are adjusted while FWidth still holds the old value, which the anchor shift on the
  // next line needs too. With Left 10, Width 20 and a right anchor, a new width of 30 moves Left
  // to 0 and keeps the right edge at 30.
  AnchorAdjustChildren(true, FWidth, value, false, 0, 0);
  if (HAnchor() == anhRight && !Loading()) FLeft += FWidth - value;
  FWidth = value;
  ResizeAll();
}

// Like SetWidth, the bottom anchor keeps the edge only outside loading: the stored Top is
// already where the edge was, and moving it again on every load would walk the control.
void TDuzoControl::SetHeight(double value) {
  if (FloatEqual(value, FHeight)) return;
  AnchorAdjustChildren(false, 0, 0, true, FHeight, value);
  if (VAnchor() == anvBottom && !Loading()) FTop += FHeight - value;
  FHeight = value;
  ResizeAll();
}

void TDuzoControl::SetRight(double value) {
  // Moves the control and keeps its width: with Width 30, a right edge of 100 gives Left 70.
  if (FloatNotEqual(value - GetWidth(), GetLeft())) SetLeft(value - GetWidth());
  ResizeAll();
}

void TDuzoControl::SetBottom(double value) {
  if (FloatNotEqual(value - GetHeight(), GetTop())) SetTop(value - GetHeight());
  ResizeAll();
}

void TDuzoControl::SetBoundsRect(const TDuzoRect& rect) {
  const double oldWidth = GetWidth();
  const double oldHeight = GetHeight();
  // Holds back ResizeAll and AnchorAdjustChildren inside the four setters, so the children never
  // see a half-changed rectangle.
  DisableResize = true;
  SetLeft(rect.Left);
  SetTop(rect.Top);
  SetWidth(rect.Right - rect.Left);
  SetHeight(rect.Bottom - rect.Top);
  DisableResize = false;
  // Must follow the clearing of DisableResize, since this call returns at once while the flag is
  // set. Both axes are passed on in one go.
  AnchorAdjustChildren(FloatNotEqual(oldWidth, GetWidth()), oldWidth, GetWidth(), FloatNotEqual(oldHeight, GetHeight()),
                       oldHeight, GetHeight());
  ResizeAll();
}

void TDuzoControl::SetPos(double left, double top) {
  if (left == GetLeft() && top == GetTop()) return;
  DisableResize = true;
  SetLeft(left);
  SetTop(top);
  DisableResize = false;
  ResizeAll();
}

// Reflect comes last so that mirroring controls copy bounds that Resize and the children have
// already settled. The copy goes through property setters, which can start a ResizeAll in the
// mirroring control and so carry a change along a chain of mirrors.
void TDuzoControl::ResizeAll() {
  if (DisableResize) return;
  Resize();
  ForEachChildControl(*this, [](TDuzoControl& c) { c.ResizeAll(); });
  Reflect();
}

void TDuzoControl::AnchorAdjust(bool hChanged, double oldWidth, double newWidth, bool vChanged, double oldHeight,
                                double newHeight) {
  // A mirroring control hands the change to its mirror and does not move itself. A changed size
  // comes back through Reflect unless it is overridden; Left and Top are not copied.
  if (FMirror) {
    FMirror->AnchorAdjust(hChanged, oldWidth, newWidth, vChanged, oldHeight, newHeight);
    return;
  }
  // One axis: position and size of the control against the parent's old and new extent.
  struct Axis {
    double Pos;
    double Size;
  };
  // Works on one axis at a time. The vertical call passes a VAnchor value into these anh cases, so
  // both sets of constants have to agree in value.
  const auto adjust = [](int anchor, Axis a, double oldExtent, double newExtent) {
    switch (anchor) {
    case anhRight: a.Pos += newExtent - oldExtent; break;
    case anhCenter: a.Pos += (newExtent - oldExtent) / 2; break;
    case anhStretch: a.Size += newExtent - oldExtent; break;
    // Scales position and size with the parent: Pos 10 and Size 20 become 15 and 30 when the
    // extent goes from 100 to 150. An old extent of 0 gives no ratio, so nothing changes.
    case anhResize:
      if (FloatNotEqual(oldExtent, 0)) {
        a.Pos = a.Pos * newExtent / oldExtent;
        a.Size = a.Size * newExtent / oldExtent;
      }
      break;
    // Keeps the ratio of the gaps on both sides while the size stays. Pos 20 and Size 20 in an
    // extent growing from 100 to 180 give 20 * 160 / 80 = 40, so gaps of 20 and 60 become 40 and
    // 120. A control that fills the old extent has no gap to divide by.
    case anhSpread:
      if (oldExtent != a.Size) a.Pos = a.Pos * (newExtent - a.Size) / (oldExtent - a.Size);
      break;
    default: break;
    }
    return a;
  };
  if (hChanged) {
    const Axis a = adjust(HAnchor(), {GetLeft(), GetWidth()}, oldWidth, newWidth);
    SetLeft(a.Pos);
    SetWidth(a.Size);
  }
  if (vChanged) {
    const Axis a = adjust(VAnchor(), {GetTop(), GetHeight()}, oldHeight, newHeight);
    SetTop(a.Pos);
    SetHeight(a.Size);
  }
}

void TDuzoControl::AnchorAdjustChildren(bool hChanged, double oldWidth, double newWidth, bool vChanged,
                                        double oldHeight, double newHeight) {
  if (DisableResize) return;
  ForEachChildControl(*this, [&](TDuzoControl& c) {
    c.AnchorAdjust(hChanged, oldWidth, newWidth, vChanged, oldHeight, newHeight);
  });
}

double TDuzoControl::HeightToPrint() const {
  if (FMirror) return FMirror->HeightToPrint();
  double height = GetHeight();
  ForEachChildControl(*this, [&](TDuzoControl& c) {
    // The difference of the adjusted heights is the room the parent had beyond the child. If they
    // were saved as 50 and 20 and the child now needs 45, the parent needs 45 + 30 = 75. This
    // relies on SaveAdjusted having run for both.
    height = std::max(height, c.HeightToPrint() + (FAdjHeight - c.FAdjHeight));
  });
  return height;
}

// FMirrorPoint shifts this control, and through the parent sum all its descendants, while Print
// draws its children at the place of a mirroring control.
double TDuzoControl::GetPageLeft() const {
  return GetLeft() + FMirrorPoint.X + (Parent() ? Parent()->GetPageLeft() : 0.0);
}

double TDuzoControl::GetPageTop() const {
  return GetTop() + FMirrorPoint.Y + (Parent() ? Parent()->GetPageTop() : 0.0);
}

// ---- Mirrors ----

void TDuzoControl::SetMirror(TDuzoControl* value) {
  // One class must inherit from the other, because AssignTo throws for unrelated classes. Null
  // passes and ends the mirroring.
  if (value && !value->InheritsFrom(ClassInfo()) && !ClassInfo().InheritsFrom(value->ClassInfo())) return;
  if (value == FMirror) return;
  // A mirror that leads back to this control would copy the two onto each other without end.
  for (const TDuzoControl* m = value; m; m = m->FMirror)
    if (m == this) return;
  if (FMirror) FMirror->RemoveMirror(this);
  FMirror = value;
  // FMirror has to be set before this call: AddMirror copies properties at once, and
  // PropOverridden reports no overrides without a mirror.
  if (FMirror) FMirror->AddMirror(this);
  else FMirrorOverride.clear();
}

void TDuzoControl::AddMirror(TDuzoControl* control) {
  FMirrorList.push_back(control);
  control->SetStyleFlag(rcsReflecting, true);
  AssignTo(*control);
  control->SetStyleFlag(rcsReflecting, false);
}

void TDuzoControl::RemoveMirror(TDuzoControl* control) {
  FMirrorList.erase(std::remove(FMirrorList.begin(), FMirrorList.end(), control), FMirrorList.end());
}

void TDuzoControl::Reflect() {
  for (TDuzoControl* control : FMirrorList) {
    control->SetStyleFlag(rcsReflecting, true);
    AssignTo(*control);
    control->SetStyleFlag(rcsReflecting, false);
  }
}

// Copies the properties of the less derived of the two classes, so each one exists on both sides.
// Overrides listed in dest are respected in a plain Assign too.
void TDuzoControl::AssignTo(TDuzoControl& dest) const {
  const TDuzoClassInfo* common = nullptr;
  if (dest.InheritsFrom(ClassInfo())) common = &ClassInfo();
  else if (InheritsFrom(dest.ClassInfo())) common = &dest.ClassInfo();
  else
    throw EConvertError(Trans(QStringLiteral("Cannot assign a %1 to a %2.")).arg(ClassInfo().Name, dest.ClassInfo().Name));
  for (const TPropInfo* p : common->AllProperties()) {
    if (!p->Set || InTickList(p->Name.toUpper(), AlwaysOverride) || dest.PropOverridden(p->Name)) continue;
    // Event properties are skipped, so dest keeps its own handlers.
    if (p->PropClass() && p->PropClass()->InheritsFrom(TDuzoEvent::StaticClass())) continue;
    p->Set(dest, p->Get(*this));
  }
}

void TDuzoControl::Assign(const TPublished& source) {
  if (const auto* control = dynamic_cast<const TDuzoControl*>(&source)) control->AssignTo(*this);
  else TPublished::Assign(source);
}

// The list is stored as `Width`Height, with a tick before each name. The added closing tick makes
// the search match whole names only, and the match is case-sensitive.
bool TDuzoControl::PropOverridden(const QString& name) const {
  return FMirror && (FMirrorOverride + QLatin1Char('`')).contains(QLatin1Char('`') + name + QLatin1Char('`'));
}

void TDuzoControl::OverrideProp(const QString& name) {
  if (InTickList(name.toUpper(), AlwaysOverride)) return;
  const QString listed = TranslatePropertyName(ClassInfo(), name);
  if (!FMirror || PropOverridden(listed)) return;
  FMirrorOverride += QLatin1Char('`') + listed;
  NotifyDesignModified();
}

void TDuzoControl::RevertProp(const QString& name) {
  if (!PropOverridden(name)) return;
  QString list = FMirrorOverride + QLatin1Char('`');
  // Removes the leading tick and the name but leaves the tick that starts the next entry.
  // Reverting Width in `Width`Height` leaves `Height`, and the chop then drops the closing tick.
  list.remove(list.indexOf(QLatin1Char('`') + name + QLatin1Char('`')), name.size() + 1);
  list.chop(1);
  FMirrorOverride = list;
  // Brings the mirror's value back now that the name is off the list. FMirror is not null here,
  // since PropOverridden returned true.
  FMirror->Reflect();
  NotifyDesignModified();
}

void TDuzoControl::ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) {
  TDuzoComponent::ChangeReference(oldComponent, newComponent);
  // A null or non-control replacement makes the cast null, which ends the mirroring and clears the
  // overrides.
  if (oldComponent && oldComponent == FMirror) SetMirror(dynamic_cast<TDuzoControl*>(newComponent));
  auto* old = dynamic_cast<TDuzoControl*>(oldComponent);
  if (old && !newComponent && old->FMirror == this) RemoveMirror(old);
}

// A mirroring control is done only when both it and its mirror are done.
bool TDuzoControl::GetDonePrinting() const {
  const bool done = TDuzoComponent::GetDonePrinting();
  return done && FMirror ? FMirror->GetDonePrinting() : done;
}

// ---- Printing ----

bool TDuzoControl::AllowPrint() const {
  if (!Visible()) return false;
  // While the parent is the PrintingBand, only its vertically stretched children print.
  if (PrintingBand && PrintingBand == Parent()) return VAnchor() == anvStretch;
  return true;
}

void TDuzoControl::Print(TBaseReport* report) {
  BeforePrint(report);
  InitPrintState();
  // A control that does not print still closes its print pass: without the AfterPrint
  // its print depth would stay raised and its print events would never fire again.
  if (!AllowPrint()) {
    DonePrintState();
    AfterPrint();
    return;
  }
  try {
    // Replaces doParent by the parent's value in the field itself, and FDisplayOnSettled records
    // that the value was derived. A control directly on a page gets doAll. If the parent still
    // holds doParent, the field stays unsettled and the report's setting is left alone.
    if (FDisplayOn == doParent) {
      if (dynamic_cast<TDuzoPage*>(Parent())) FDisplayOn = doAll;
      else if (auto* parent = dynamic_cast<TDuzoControl*>(Parent())) FDisplayOn = parent->FDisplayOn;
      FDisplayOnSettled = FDisplayOn != doParent;
    }
    if (report) {
      switch (FDisplayOn) {
      case doAll: report->AllowAll(); break;
      case doPreviewOnly: report->AllowPreviewOnly(); break;
      case doPrinterOnly: report->AllowPrinterOnly(); break;
      default: break;
      }
    }
    PrintSelf(report);
    // The mirrored control's children print at this control's place.
    if (FMirror && FMirror->GetChildCount() > 0) {
      TDuzoControl* m = FMirror;
      // With this control at page left 100 and the mirror at 30, the offset is 70, so a mirror's
      // child at Left 5 prints at 5 + 30 + 70 = 105. The point is reset on both exits, since
      // GetPageLeft and GetPageTop would otherwise keep the shift.
      m->FMirrorPoint = {GetPageLeft() - m->GetPageLeft(), GetPageTop() - m->GetPageTop()};
      try {
        for (int i = 0; i < m->GetChildCount(); ++i) m->GetChild(i)->Print(report);
      } catch (...) {
        m->FMirrorPoint = {};
        throw;
      }
      m->FMirrorPoint = {};
    }
    for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->Print(report);
  } catch (...) {
    AfterPrint();
    throw;
  }
  AfterPrint();
}

void TDuzoControl::InitPrintState() {
  TDuzoComponent::InitPrintState();
  // The mirror's children print as part of this control, so their print state follows this
  // control's; the mirror's own state is not touched.
  if (FMirror)
    for (int i = 0; i < FMirror->GetChildCount(); ++i) FMirror->GetChild(i)->InitPrintState();
}

void TDuzoControl::DonePrintState() {
  TDuzoComponent::DonePrintState();
  if (FMirror)
    for (int i = 0; i < FMirror->GetChildCount(); ++i) FMirror->GetChild(i)->DonePrintState();
}

void TDuzoControl::SaveDesigned() {
  TDuzoComponent::SaveDesigned();
  FDesLeft = GetLeft();
  FDesTop = GetTop();
  FDesWidth = GetWidth();
  FDesHeight = GetHeight();
}

void TDuzoControl::RestoreBounds(double left, double top, double width, double height, bool designed) {
  FLeft = left;
  FTop = top;
  // The position belongs to this control, but the size belongs to the mirror, so the mirror
  // restores its own saved bounds, with designed choosing which set.
  if (FMirror) {
    if (designed) FMirror->RestoreDesigned();
    else FMirror->RestoreAdjusted();
  } else {
    FWidth = width;
    FHeight = height;
  }
}

void TDuzoControl::RestoreDesigned() {
  RestoreBounds(FDesLeft, FDesTop, FDesWidth, FDesHeight, true);
  TDuzoComponent::RestoreDesigned();
}

void TDuzoControl::SaveAdjusted() {
  TDuzoComponent::SaveAdjusted();
  // HeightToPrint is answered by the mirror from its own adjusted heights, so those are saved
  // together with this control's.
  if (FMirror) FMirror->SaveAdjusted();
  FAdjLeft = GetLeft();
  FAdjTop = GetTop();
  FAdjWidth = GetWidth();
  FAdjHeight = GetHeight();
}

void TDuzoControl::RestoreAdjusted() {
  RestoreBounds(FAdjLeft, FAdjTop, FAdjWidth, FAdjHeight, false);
  TDuzoComponent::RestoreAdjusted();
}

} // namespace qx
