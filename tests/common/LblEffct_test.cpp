// The effect label: its property rules, the animation's frame order and timer, the
// push-button behaviour, and where its painted layers land.

#include "common/LblEffct.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphic.h"
#include "platform/ui/Form.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Timer.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace qx {
namespace {

constexpr QRgb Blue = 0xFF0000FF;

QRgb Rgb(TColor c) { return 0xFF000000u | ToQColor(c).rgb(); }

// The box of the pixels that match, leaving out those inside skip.
template <class Match> std::optional<QRect> BoxWhere(const QImage& image, Match match, QRect skip = {}) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (!skip.contains(x, y) && match(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
  if (box.isNull()) return std::nullopt;
  return box;
}

// The box of the pixels of exactly one colour.
std::optional<QRect> BoxOf(const QImage& image, QRgb colour) {
  return BoxWhere(image, [&](QRgb p) { return (p | 0xFF000000u) == colour; });
}

// Near: each component within one of the colour's, for colours halved from others.
bool Near(QRgb p, int r, int g, int b) {
  return std::abs(qRed(p) - r) <= 1 && std::abs(qGreen(p) - g) <= 1 && std::abs(qBlue(p) - b) <= 1;
}

class LabelEffectTest : public testing::Test {
protected:
  LabelEffectTest() {
    Form.SetClientSize(400, 300);
    Label = new TLabelEffect(&Form);
    Label->SetParent(&Form);
  }
  // The label painted over a blue ground (its own background when it is not transparent).
  QImage Render() {
    QImage image(Label->Width(), Label->Height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Blue);
    TCanvas canvas(&image);
    Label->Paint(canvas);
    return image;
  }
  void BoldCaption(const QString& caption) {
    TFont font = Label->Font();
    font.Bold = true;
    Label->SetFont(font);
    Label->SetCaption(caption);
  }
  std::unique_ptr<TImageList> FourFrames() {
    auto list = std::make_unique<TImageList>(nullptr);
    for (int i = 0; i < 4; ++i) list->Add(std::make_unique<TBitmap>(4, 4));
    return list;
  }

  TestDriver Driver;
  TForm Form{Application};
  TLabelEffect* Label;
};

TEST_F(LabelEffectTest, ANewLabelIsRaisedWithAGreyFace) {
  EXPECT_EQ(Label->EffectStyle(), TEffectStyle::esRaised);
  EXPECT_EQ(Label->ColourScheme(), TColourScheme::csWindows);
  EXPECT_EQ(Label->DirectionHighlight(), TEffectDirection::edUpLeft);
  EXPECT_EQ(Label->DirectionShadow(), TEffectDirection::edDownRight);
  EXPECT_EQ(Label->DepthHighlight(), 1);
  EXPECT_EQ(Label->DepthShadow(), 1);
  EXPECT_EQ(Label->ColourHighlight(), clWhite);
  EXPECT_EQ(Label->ColourShadow(), clBlack);
  EXPECT_EQ(Label->ColourFace(), clGray);
  EXPECT_EQ(Label->Font().Color, ToQColor(clGray));
  EXPECT_EQ(Label->Font().Name, "Times New Roman");
  EXPECT_EQ(Label->Font().Size, 20);
  EXPECT_EQ(Label->Width(), 142);
  EXPECT_EQ(Label->Height(), 33);
  EXPECT_TRUE(Label->Transparent());
  EXPECT_EQ(Label->AnimationTimer(), nullptr); // nothing runs until an animation is set
}

// Each look puts the highlight and shadow copies at their offsets from the face: the
// painted area reaches that far beyond the face, in the layers' colours.
TEST_F(LabelEffectTest, EachStylePaintsItsLayersAtTheirOffsets) {
  const struct {
    TEffectStyle Style;
    QMargins Reach; // how far the layers reach beyond the face: left, top, right, bottom
    bool White;     // a highlight shows
    bool Black;     // a shadow shows
  } cases[] = {
      {TEffectStyle::esRaised, {1, 1, 1, 1}, true, true},
      {TEffectStyle::esSunken, {1, 1, 1, 1}, true, true},
      {TEffectStyle::esShadow, {0, 0, 2, 2}, false, true},
      {TEffectStyle::esFlying, {0, 0, 5, 5}, false, true}, // its highlight is black too
      {TEffectStyle::esNone, {0, 0, 0, 0}, false, false},
  };
  BoldCaption("H");
  const auto painted = [](QRgb p) { return (p | 0xFF000000u) != Blue; };
  // The face's edge pixels are blended with what lies under them: find how far they reach
  // beyond its pure pixels once, with no layers.
  Label->SetEffectStyle(TEffectStyle::esNone);
  const QImage bare = Render();
  const QRect bareFace = BoxOf(bare, Rgb(clGray)).value();
  const QRect bareAll = BoxWhere(bare, painted).value();
  const QMargins fringe(bareFace.left() - bareAll.left(), bareFace.top() - bareAll.top(),
                        bareAll.right() - bareFace.right(), bareAll.bottom() - bareFace.bottom());
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Style));
    Label->SetEffectStyle(c.Style);
    const QImage image = Render();
    const QRect face = BoxOf(image, Rgb(clGray)).value().marginsAdded(fringe);
    EXPECT_EQ(BoxWhere(image, painted), face.marginsAdded(c.Reach));
    // Every layer stays inside the label.
    EXPECT_GE(face.left() - c.Reach.left(), 0);
    EXPECT_GE(face.top() - c.Reach.top(), 0);
    const auto outside = [&](auto match) {
      return BoxWhere(image, [&](QRgb p) { return match(p); }, face).has_value();
    };
    EXPECT_EQ(outside([](QRgb p) { return qRed(p) == qGreen(p) && qRed(p) > 60 && qBlue(p) == 255; }), c.White);
    EXPECT_EQ(outside([](QRgb p) { return qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) < 200; }), c.Black);
  }
}

TEST_F(LabelEffectTest, TheWindowShowsWhatTheLabelPaints) {
  BoldCaption("H");
  Label->SetTransparent(false);
  Label->SetColor(QColor(Blue));
  const QImage shown = Label->Widget()->grab().toImage();
  EXPECT_EQ(shown.pixel(Label->Width() - 1, Label->Height() - 1) | 0xFF000000u, Blue);
  EXPECT_EQ(BoxOf(shown, Rgb(clGray)), BoxOf(Render(), Rgb(clGray)));
}

TEST_F(LabelEffectTest, WritingDepthsDirectionsAndColoursTurnsStyleAndSchemeCustom) {
  Label->SetEffectStyle(TEffectStyle::esShadow);
  EXPECT_EQ(Label->DirectionHighlight(), TEffectDirection::edNone);
  EXPECT_EQ(Label->DepthHighlight(), 0);
  EXPECT_EQ(Label->DepthShadow(), 2);
  Label->SetDepthShadow(4);
  EXPECT_EQ(Label->EffectStyle(), TEffectStyle::esCustom);
  EXPECT_EQ(Label->DepthShadow(), 4);

  Label->SetColourShadow(clRed);
  EXPECT_EQ(Label->ColourScheme(), TColourScheme::csCustom);
  Label->SetColourScheme(TColourScheme::csGold);
  EXPECT_EQ(Label->ColourScheme(), TColourScheme::csGold);
  EXPECT_EQ(Label->ColourHighlight(), clYellow);
  EXPECT_EQ(Label->ColourShadow(), clBlack);
  EXPECT_EQ(Label->ColourFace(), clOlive);
  // The gold row went into the custom row, overwriting the red shadow.
  Label->SetColourScheme(TColourScheme::csCustom);
  EXPECT_EQ(Label->ColourShadow(), clBlack);
  EXPECT_EQ(Label->ColourHighlight(), clYellow);

  // Flying takes the scheme's shadow colour for its highlight.
  Label->SetEffectStyle(TEffectStyle::esFlying);
  EXPECT_EQ(Label->ColourHighlight(), clBlack);
  EXPECT_EQ(Label->DepthShadow(), 5);
  EXPECT_EQ(Label->ColourScheme(), TColourScheme::csCustom);
}

TEST_F(LabelEffectTest, LayerOptionsResizeAndButtonRules) {
  Label->SetResizeShadow(TResizeOption::rsExpand);
  EXPECT_EQ(Label->StyleShadow(), TEffectOption::eoExtrude);
  Label->SetStyleShadow(TEffectOption::eoReal);
  EXPECT_EQ(Label->ResizeShadow(), TResizeOption::rsNone);
  Label->SetStyleHighlight(TEffectOption::eoGraduated);
  Label->SetResizeHighlight(TResizeOption::rsReduce);
  EXPECT_EQ(Label->StyleHighlight(), TEffectOption::eoGraduated);

  Label->SetEffectStyle(TEffectStyle::esShadow);
  Label->SetAsButton(true);
  EXPECT_EQ(Label->EffectStyle(), TEffectStyle::esRaised);
  Label->SetEffectStyle(TEffectStyle::esShadow);
  EXPECT_FALSE(Label->AsButton());

  // A graduation end that matched the face follows it, with the font.
  Label->SetColourFace(clRed);
  EXPECT_EQ(Label->GraduateHighlight(), clRed);
  EXPECT_EQ(Label->GraduateShadow(), clRed);
  EXPECT_EQ(Label->Font().Color, ToQColor(clRed));
  EXPECT_EQ(Label->ColourScheme(), TColourScheme::csCustom);

  Label->SetAlignment(TAlignment::taCenter);
  Label->SetAngle(45);
  EXPECT_EQ(Label->Alignment(), TAlignment::taLeftJustify);
  Label->SetAlignment(TAlignment::taRightJustify);
  EXPECT_EQ(Label->Alignment(), TAlignment::taLeftJustify);
}

TEST_F(LabelEffectTest, AnimationFrameOrder) {
  const auto frames = FourFrames();
  const struct {
    TLEAnimationStyle Style;
    bool Continuous;
    std::vector<int> Shown; // the first index, then after each NextFrame
    int StopsAfter;         // steps after which Enabled is false; -1 never
  } cases[] = {
      {TLEAnimationStyle::asForwards, false, {0, 1, 2, 3, 3}, 4},
      {TLEAnimationStyle::asForwards, true, {0, 1, 2, 3, 0, 1}, -1},
      {TLEAnimationStyle::asBackwards, true, {3, 2, 1, 0, 3}, -1},
      {TLEAnimationStyle::asBackwards, false, {3, 2, 1, 0, 0}, 4},
      {TLEAnimationStyle::asBounce, true, {0, 1, 2, 3, 3, 2, 1, 0, 0, 1}, -1},
      {TLEAnimationStyle::asBounce, false, {0, 1, 2, 3, 3, 2, 1, 0, 0}, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Style) << c.Continuous);
    TLabelEffectAnimation a;
    a.SetExternalTiming(true);
    a.SetFrames(frames.get());
    a.SetContinuous(c.Continuous);
    a.SetStyle(c.Style);
    a.SetEnabled(true);
    std::vector<int> shown{a.FrameIndex()};
    int stoppedAfter = -1;
    for (std::size_t step = 1; step < c.Shown.size(); ++step) {
      a.NextFrame();
      shown.push_back(a.FrameIndex());
      if (!a.Enabled() && stoppedAfter < 0) stoppedAfter = int(step);
    }
    EXPECT_EQ(shown, c.Shown);
    EXPECT_EQ(stoppedAfter, c.StopsAfter);
  }
  // Without frames there is nothing to step to: the index stays on 0, never below.
  using S = TLEAnimationStyle;
  for (const S style : {S::asForwards, S::asBackwards, S::asBounce}) {
    TLabelEffectAnimation a;
    a.SetContinuous(false);
    a.SetStyle(style);
    a.NextFrame();
    a.NextFrame();
    EXPECT_EQ(a.FrameIndex(), 0);
  }
}

TEST_F(LabelEffectTest, AnimationSettingsDriveTheTimerAndForgetARemovedImageList) {
  auto frames = FourFrames();
  TLabelEffectAnimation& a = Label->Animation();
  int changes = 0;
  const auto previous = a.OnChange;
  a.OnChange = [&] {
    ++changes;
    previous();
  };
  a.SetFrames(frames.get());
  a.SetFrameIndex(2);
  a.SetFrameIndex(-1); // ignored
  EXPECT_EQ(a.FrameIndex(), 2);
  EXPECT_EQ(changes, 2);

  ASSERT_NE(Label->AnimationTimer(), nullptr);
  EXPECT_FALSE(Label->AnimationTimer()->Enabled());
  a.SetInterval(120);
  a.SetEnabled(true);
  EXPECT_TRUE(Label->AnimationTimer()->Enabled());
  EXPECT_EQ(Label->AnimationTimer()->Interval(), 120);
  Label->AnimationTimer()->OnTimer(Label->AnimationTimer());
  EXPECT_EQ(a.FrameIndex(), 3);
  Label->ShowAnimationFrame(1);
  EXPECT_EQ(a.FrameIndex(), 1);

  a.SetExternalTiming(true);
  EXPECT_EQ(Label->AnimationTimer(), nullptr);

  frames.reset();
  EXPECT_EQ(a.Frames(), nullptr);
  EXPECT_FALSE(a.Enabled());
  EXPECT_EQ(a.FrameIndex(), 0);
}

TEST_F(LabelEffectTest, AsAButtonTheLabelSinksWhileHeldAndStillClicks) {
  Label->SetBounds(10, 10, 100, 30);
  int clicks = 0, downs = 0;
  Label->OnClick = [&](TComponent*) { ++clicks; };
  Label->OnMouseDown = [&](TComponent*, TMouseButton, TShiftState, int, int) { ++downs; };

  TestDriver::MouseDown(*Label, 50, 15);
  EXPECT_EQ(Label->EffectStyle(), TEffectStyle::esRaised); // not a button: the event fires
  EXPECT_EQ(downs, 1);
  TestDriver::MouseUp(*Label, 50, 15);

  Label->SetAsButton(true);
  TestDriver::MouseDown(*Label, 50, 15);
  EXPECT_EQ(Label->EffectStyle(), TEffectStyle::esSunken);
  EXPECT_EQ(Label->DirectionHighlight(), TEffectDirection::edDownRight);
  TestDriver::MouseMove(*Label, 150, 15);
  EXPECT_EQ(Label->EffectStyle(), TEffectStyle::esRaised);
  TestDriver::MouseMove(*Label, 60, 20);
  EXPECT_EQ(Label->EffectStyle(), TEffectStyle::esSunken);
  TestDriver::MouseUp(*Label, 60, 20);
  EXPECT_EQ(Label->EffectStyle(), TEffectStyle::esRaised);
  EXPECT_TRUE(Label->AsButton());
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(clicks, 2);

  Label->SetEnabled(false);
  TestDriver::MouseDown(*Label, 50, 15);
  EXPECT_EQ(Label->EffectStyle(), TEffectStyle::esRaised);
}

TEST_F(LabelEffectTest, SeeThroughLayersAverageWhatLiesBeneath) {
  BoldCaption("H");
  Label->SetStyleShadow(TEffectOption::eoReal);
  Label->SetStyleHighlight(TEffectOption::eoReal);
  const QImage image = Render();
  const auto face = BoxOf(image, Rgb(clGray));
  ASSERT_TRUE(face);
  // Blue halved towards black below right, towards white above left.
  const auto dark = BoxWhere(image, [](QRgb p) { return Near(p, 0, 0, 128); });
  const auto light = BoxWhere(image, [](QRgb p) { return Near(p, 128, 128, 255); });
  ASSERT_TRUE(dark);
  ASSERT_TRUE(light);
  EXPECT_EQ(dark->right(), face->right() + 1);
  EXPECT_EQ(light->left(), face->left() - 1);
}

TEST_F(LabelEffectTest, FaceFills) {
  BoldCaption("H");
  Label->SetEffectStyle(TEffectStyle::esNone);

  // A tiled picture.
  TBitmap red(3, 3);
  red.Image().fill(Qt::red);
  Label->SetBitmap(red);
  QImage image = Render();
  EXPECT_TRUE(BoxOf(image, qRgb(255, 0, 0)));
  EXPECT_FALSE(BoxOf(image, Rgb(clGray)));

  // A vertical gradient from white at the top to the face colour at the bottom.
  Label->SetBitmap(TBitmap());
  Label->SetColourFace(clBlack);
  Label->SetGraduateFrom(clWhite);
  Label->SetGraduateFace(TGraduateOption::goVertical);
  image = Render();
  int topBrightness = -1, bottomBrightness = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qBlue(p) == qRed(p) && qRed(p) == qGreen(p)) { // grey: the face, not the blue ground
        if (topBrightness < 0) topBrightness = qRed(p);
        bottomBrightness = qRed(p);
      }
    }
  EXPECT_GT(topBrightness, bottomBrightness + 60);
}

TEST_F(LabelEffectTest, RotationTurnsTheCaptionAndCanKeepLettersUpright) {
  Label->SetBounds(0, 0, 200, 200);
  BoldCaption("HHH");
  Label->SetEffectStyle(TEffectStyle::esNone);
  const auto faceBox = [&] { return BoxOf(Render(), Rgb(clGray)).value_or(QRect()); };
  const QRect flat = faceBox();
  ASSERT_GT(flat.width(), flat.height());
  Label->SetAngle(90);
  const QRect turned = faceBox();
  EXPECT_GT(turned.height(), turned.width());
  EXPECT_NEAR(turned.height(), flat.width(), 3);
  // Upright letters one below another: as tall as three letters, as wide as one.
  Label->SetKeepLettersVertical(true);
  const QRect upright = faceBox();
  EXPECT_NEAR(upright.width(), flat.width() / 3, 3);
  EXPECT_GT(upright.height(), 2 * flat.height());
}

} // namespace
} // namespace qx
