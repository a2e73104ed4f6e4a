#pragma once
// TRvRenderPrinter: prints a page snapshot. The canvas renderer's drawing goes onto the
// canvas of the process-wide printer device; the print job is set up from the snapshot's
// job header (title, orientation, paper, copies, collation, duplex) and every page from its
// page header (orientation, bin). Positions are shifted by the printer's unprintable margins,
// so that an inch from the sheet's corner lands on the same spot of the paper.

#include "report/engine/renderers/RpRenderCanvas.h"

namespace qx {

class TRpPrinterDevice;

class TRvRenderPrinter : public TRvRenderCanvas {
public:
  explicit TRvRenderPrinter(TComponent* owner);

  // Used instead of the job header's settings when IgnoreFileSettings is set.
  int Copies = 0;
  bool Collate = false;
  TDuplex Duplex = dupSimplex;
  bool IgnoreFileSettings = false;
  // The running playback's page count when it has one, else the value set.
  int Pages() const;
  void SetPages(int pages) { FPages = pages; }
  // The copies the printer's driver can make itself.
  int MaxCopies() const;

  TCanvas& Canvas() override;
  int GetXDPI() const override;
  int GetYDPI() const override;
  int XI2D(double pos) const override;
  int YI2D(double pos) const override;
  void BeginDocument() override;
  void EndDocument() override;
  void BeginPage() override;
  void EndPage() override {}
  void SelectBin(const QString& binName) override;
  void SelectBinNumber(int binNum) override;
  void PrintData(const QString& value) override;
  void PrintDataStream(QIODevice& stream, qint64 size) override;

private:
  static TRpPrinterDevice& Device();
  int FPages = 0;
};

} // namespace qx
