#pragma once
// The page snapshot (NDR) format: one table of record codes, header field offsets and
// limits, shared by the snapshot writer and reader so that the two cannot drift apart.
//
// Layout: a job header, then page records one after another. A page record is a page
// header, the page's state dump, its drawing and state records, and the end-of-page code.
// Values are little-endian; coordinates and lengths are float32 inches.

#include <cstdint>

namespace qx::ndr {

enum RecordCode : std::uint8_t {
  rcArc = 1,
  rcBrushCopy = 2,
  rcChord = 3,
  rcCopyRect = 4,  // never written: copying a canvas is refused in file mode
  rcDraw = 5,
  rcDrawFocusRect = 6,
  rcEllipse = 7,
  rcFillRect = 8,
  rcFloodFill = 9,
  rcFrameRect = 10,
  rcLineTo = 11,
  rcMoveTo = 12,
  rcPie = 13,
  rcPolygon = 14,
  rcPolyline = 15,
  rcPrintBitmap = 16,
  rcPrintBitmapRect = 17,
  rcRectangle = 18,
  rcTabRectangle = 19,
  rcRoundRect = 20,
  rcStretchDraw = 21,
  rcTextRect = 22,
  rcCenterText = 23,
  rcLeftText = 24,
  rcRightText = 25,
  rcTextBKMode = 26,
  rcBKColor = 27,
  rcScaleX = 28,
  rcScaleY = 29,
  rcPrintData = 30,
  rcPrintDataStream = 31,
  rcBlockTextOld = 32,  // older form of rcBlockText, read only
  rcBlockText = 33,
  rcTransparentBitmaps = 34,
  rcFrameMode = 35,
  rcPrintImageRect = 36,
  rcVariable = 37,
  rcHyperLink = 38,
  rcBrushOld = 40,  // older whole-brush form, read only
  rcBrushColor = 41,
  rcBrushStyle = 42,
  rcBrushBitmap = 43,
  rcFontOld = 50,  // older whole-font form, read only
  rcFontName = 51,
  rcFontColor = 52,
  rcFontPitch = 53,
  rcFontHeight = 54,
  rcFontBold = 55,
  rcFontUnderline = 56,
  rcFontItalic = 57,
  rcFontStrikeout = 58,
  rcFontSuperscript = 59,
  rcFontSubscript = 60,
  rcFontRotation = 61,
  rcFontAlign = 62,
  rcFontCharset = 63,
  rcPenOld = 70,  // older whole-pen form, read only
  rcPenColor = 71,
  rcPenMode = 72,
  rcPenStyle = 73,
  rcPenWidth = 74,
  rcPageHeader = 80,   // "P"
  rcJobHeaderQ = 81,   // "Q": header code of older streams
  rcEndPage = 82,
  rcLineMetrics = 83,
  rcPreviewOnly = 84,
  rcPrinterOnly = 85,
  rcAllDestinations = 86,
  rcOrientation = 87,
  rcPaperBin = 88,
  rcJobHeaderY = 89,   // "Y": header code of older streams
  rcJobHeader = 90,    // "Z"
};

inline constexpr std::uint16_t FileVersion = 10000;

// Job header: code, version and title, then these fields at T (the offset after the title).
namespace job {
inline constexpr int PageCount = 0;
inline constexpr int FirstPage = 4;
inline constexpr int LastPage = 8;
inline constexpr int PaperWidth = 12;
inline constexpr int PaperHeight = 16;
inline constexpr int LeftWaste = 20;
inline constexpr int RightWaste = 24;
inline constexpr int TopWaste = 28;
inline constexpr int BottomWaste = 32;
inline constexpr int Orientation = 36;
inline constexpr int Bin = 37;
inline constexpr int Collate = 39;
inline constexpr int Duplex = 40;
inline constexpr int Copies = 41;
inline constexpr int PaperSize = 43;
inline constexpr int PaperWidthTenths = 45;
inline constexpr int PaperLengthTenths = 47;
inline constexpr int OutputName = 49;
// Values written without printer settings.
inline constexpr std::uint16_t NoPrinterBin = 265;
inline constexpr std::uint16_t NoPrinterCopies = 1;
inline constexpr std::uint16_t NoPrinterPaperSize = 1;
}  // namespace job

// Page header fields, from the page record's first byte.
namespace page {
inline constexpr int PrevPagePos = 1;
inline constexpr int NextPagePos = 5;
inline constexpr int PageNo = 9;
inline constexpr int PaperWidth = 13;
inline constexpr int PaperHeight = 17;
inline constexpr int Orientation = 21;
inline constexpr int Bin = 22;
inline constexpr int StateDump = 24;
inline constexpr std::uint16_t NoPrinterBin = 512;
}  // namespace page

// Text: n UTF-16 code units after a length of one byte (n < 192) or two (0xC0 + n / 256,
// n % 256).
namespace text {
inline constexpr int ShortLimit = 192;
inline constexpr int LongMark = 0xC0;
inline constexpr int MaxLength = 16383;
}  // namespace text

// Graphic operands: a kind byte (plus ReuseMark for a reference), then int32 N and N bytes,
// or the int32 position of an earlier graphic's N field.
namespace graphic {
inline constexpr std::uint8_t ReuseMark = 128;
inline constexpr int Slots = 10;
}  // namespace graphic

// Variable value blocks: capacity byte, mark byte, data.
namespace var {
inline constexpr std::uint8_t Placeholder = 255;
inline constexpr std::uint8_t Reference = 254;
inline constexpr std::uint8_t PlaceholderCapacity = 128;
inline constexpr std::uint8_t ReferenceCapacity = 4;
inline constexpr int MaxValueLength = 64;
}  // namespace var

// The sample whose width record rcFontHeight carries.
inline constexpr const char* FontSampleText =
    "abcdefg hijklmnop qrstuv wxyz ABCDEFG HIJKLMNOP QRSTUV WXYZ 0123456789";

inline constexpr int OutputBufferSize = 16384;

}  // namespace qx::ndr
