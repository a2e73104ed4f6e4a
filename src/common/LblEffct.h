#pragma once
// TLabelEffect: a caption painted with three-dimensional effects. Copies of the text in a
// highlight and a shadow colour, offset by a few pixels in a direction, give raised,
// sunken, shadowed and flying looks; those copies may be extruded, graduated in colour or
// grown and shrunk, and may darken or lighten what lies beneath. The face itself may be
// filled with a gradient, a tiled picture or the frames of an animation, and the whole
// caption may be rotated. As a push-button the label sinks while the mouse holds it.
// TLabelEffectAnimation holds the settings of the animation through an image list.

#include "platform/gfx/GfxTypes.h"
#include "platform/sys/Persistent.h"
#include "platform/ui/CustomLabel.h"

#include <array>
#include <memory>

namespace qx {

class TBitmap;
class TImageList;
class TTimer;

enum class TEffectDirection { edNone, edUp, edUpRight, edRight, edDownRight, edDown, edDownLeft, edLeft, edUpLeft };
enum class TEffectStyle { esNone, esCustom, esRaised, esSunken, esShadow, esFlying };
enum class TColourScheme { csCustom, csText, csWindows, csEmbossed, csGold, csSteel };
// How a layer set is drawn.
enum class TEffectOption { eoNormal, eoReal, eoExtrude, eoGraduated };
// How the face is filled.
enum class TGraduateOption { goNone, goVertical, goHorizontal, goFDiagonal, goBDiagonal, goBoxed, goRIndented,
                             goLIndented };
// The font grows by a point (expand), shrinks by one (reduce) or stays per layer step.
enum class TResizeOption { rsNone, rsExpand, rsReduce };
enum class TLEAnimationStyle { asForwards, asBackwards, asBounce };
using TEffectDepth = int; // 0 .. 10
using TAngleRange = int;  // 0 .. 360 degrees

// The pixel offset of one step in a direction (y grows downwards).
TPoint DirectionOffset(TEffectDirection direction);

class TLabelEffectAnimation : public TPersistent {
public:
  TLabelEffectAnimation();
  ~TLabelEffectAnimation() override;

  bool Continuous() const { return IsContinuous; }
  void SetContinuous(bool continuous);
  bool Enabled() const { return IsEnabled; }
  void SetEnabled(bool enabled);
  // The owner calls NextFrame itself and no timer runs.
  bool ExternalTiming() const { return External; }
  void SetExternalTiming(bool external);
  int FrameIndex() const { return Index; }
  // A negative index is ignored.
  void SetFrameIndex(int index);
  TImageList* Frames() const { return FrameList; }
  // Starts again at frame 0; no list stops the animation.
  void SetFrames(TImageList* frames);
  int Interval() const { return Milliseconds; }
  void SetInterval(int milliseconds);
  TLEAnimationStyle Style() const { return AnimationStyle; }
  void SetStyle(TLEAnimationStyle style);

  // Moves one frame on in the style's direction.
  void NextFrame();
  // Copies the settings of another animation.
  void Assign(const TPersistent& source) override;

  std::function<void()> OnChange;

protected:
  virtual void Changed();

private:
  int LastFrame() const;

  bool IsContinuous = true;
  bool IsEnabled = false;
  bool External = false;
  int Index = 0;
  TImageList* FrameList = nullptr;
  int Milliseconds = 500;
  TLEAnimationStyle AnimationStyle = TLEAnimationStyle::asForwards;
  int Step = 1;
  bool FirstPass = true;
};

class TLabelEffect : public TCustomLabel {
public:
  explicit TLabelEffect(TComponent* owner);
  ~TLabelEffect() override;

  TEffectDepth DepthHighlight() const { return HighlightDepth; }
  void SetDepthHighlight(TEffectDepth depth);
  TEffectDepth DepthShadow() const { return ShadowDepth; }
  void SetDepthShadow(TEffectDepth depth);
  TEffectDirection DirectionHighlight() const { return HighlightDirection; }
  void SetDirectionHighlight(TEffectDirection direction);
  TEffectDirection DirectionShadow() const { return ShadowDirection; }
  void SetDirectionShadow(TEffectDirection direction);
  TColor ColourHighlight() const { return HighlightColour; }
  void SetColourHighlight(TColor colour);
  TColor ColourShadow() const { return ShadowColour; }
  void SetColourShadow(TColor colour);
  TColor GraduateHighlight() const { return HighlightEnd; }
  void SetGraduateHighlight(TColor colour);
  TColor GraduateShadow() const { return ShadowEnd; }
  void SetGraduateShadow(TColor colour);
  // The font colour.
  TColor ColourFace() const { return FaceColour; }
  void SetColourFace(TColor colour);
  TGraduateOption GraduateFace() const { return FaceGradient; }
  void SetGraduateFace(TGraduateOption option);
  TColor GraduateFrom() const { return FaceFrom; }
  void SetGraduateFrom(TColor colour);
  TEffectOption StyleHighlight() const { return HighlightOption; }
  void SetStyleHighlight(TEffectOption option);
  TEffectOption StyleShadow() const { return ShadowOption; }
  void SetStyleShadow(TEffectOption option);
  TResizeOption ResizeHighlight() const { return HighlightResize; }
  void SetResizeHighlight(TResizeOption option);
  TResizeOption ResizeShadow() const { return ShadowResize; }
  void SetResizeShadow(TResizeOption option);
  TEffectStyle EffectStyle() const { return Style; }
  void SetEffectStyle(TEffectStyle style);
  TColourScheme ColourScheme() const { return Scheme; }
  void SetColourScheme(TColourScheme scheme);
  // The face picture, tiled; the label keeps its own copy.
  const TBitmap& Bitmap() const { return *Picture; }
  void SetBitmap(const TBitmap& bitmap);
  bool AsButton() const { return Button; }
  void SetAsButton(bool asButton);
  TAngleRange Angle() const { return Degrees; }
  void SetAngle(TAngleRange angle);
  bool KeepLettersVertical() const { return Upright; }
  void SetKeepLettersVertical(bool keep);
  TLabelEffectAnimation& Animation() const { return *Frames; }
  // Copies x's settings.
  void SetAnimation(const TLabelEffectAnimation& x);
  // A rotated caption is left-aligned.
  void SetAlignment(TAlignment alignment) override;

  void NextAnimationFrame();
  void ShowAnimationFrame(int index);
  // Copies every effect setting and the animation of another effect label.
  void Assign(const TLabelEffect& source);

  void Paint(TCanvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

  // The animation's timer, while it runs on internal timing; tests look at it.
  TTimer* AnimationTimer() const { return Timer; }

private:
  struct SchemeColours {
    TColor Highlight;
    TColor Shadow;
    TColor Face;
  };
  class Painter;

  // Stores a new value and repaints when it differs.
  template <class T> bool Change(T& field, T value);
  // A plain or see-through layer is never resized; resizing makes a plain layer extruded.
  void SetLayerOption(TEffectOption& field, TResizeOption& resize, TEffectOption option);
  void SetLayerResize(TResizeOption& field, TEffectOption& option, TResizeOption resize);
  void StyleWritten();
  void ColourWritten();
  void ApplyFaceToFont();
  void AnimationChanged();
  void WatchFrames();
  bool Inside(int x, int y) const;

  TEffectDepth HighlightDepth = 1;
  TEffectDepth ShadowDepth = 1;
  TEffectDirection HighlightDirection = TEffectDirection::edUpLeft;
  TEffectDirection ShadowDirection = TEffectDirection::edDownRight;
  TColor HighlightColour = clWhite;
  TColor ShadowColour = clBlack;
  TColor HighlightEnd = clGray;
  TColor ShadowEnd = clGray;
  TColor FaceColour = clGray;
  TGraduateOption FaceGradient = TGraduateOption::goNone;
  TColor FaceFrom = clGray;
  TEffectOption HighlightOption = TEffectOption::eoNormal;
  TEffectOption ShadowOption = TEffectOption::eoNormal;
  TResizeOption HighlightResize = TResizeOption::rsNone;
  TResizeOption ShadowResize = TResizeOption::rsNone;
  TEffectStyle Style = TEffectStyle::esRaised;
  TColourScheme Scheme = TColourScheme::csWindows;
  std::unique_ptr<TBitmap> Picture;
  bool Button = false;
  TAngleRange Degrees = 0;
  bool Upright = false;
  std::unique_ptr<TLabelEffectAnimation> Frames;
  TImageList* WatchedFrames = nullptr;
  TTimer* Timer = nullptr;
  bool ChangingStyle = false;
  bool ChangingScheme = false;
  std::array<SchemeColours, 6> Schemes;
  double Cos = 1, Sin = 0, Cos2 = 1, Sin2 = 0;
};

} // namespace qx
