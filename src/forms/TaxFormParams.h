#pragma once
// The named text parameters a tax form hands to a report of the report project, in the
// order it sets them, with the value formats every tax form shares: amounts as "0.00" and
// only when not zero to the cent, check marks as "X", names and addresses in capitals,
// today as "mm/dd/yyyy". Also the blocks several forms print alike: the employer header,
// the third-party designee, the signature, the paid preparer and the payment voucher.

#include <QString>

#include <utility>
#include <vector>

namespace qx {

// The banners of a file copy.
inline const QString FileCopyBanner = QStringLiteral("FILE COPY \u2014 KEEP FOR YOUR RECORDS");
inline const QString ClientCopyBanner = QStringLiteral("CLIENT COPY \u2014 DO NOT FILE");

class TReportParams {
public:
  using Item = std::pair<QString, QString>;

  // Sets name to text; an empty text sets nothing (a parameter not set prints nothing).
  void Text(const QString& name, const QString& text);
  void Upper(const QString& name, const QString& text) { Text(name, text.toUpper()); }
  // "X" when checked.
  void Check(const QString& name, bool checked);
  // The unrounded value as "0.00", only when it is not zero after rounding to cents.
  void Amount(const QString& name, double value);
  // Decimal integer text, also for 0.
  void Count(const QString& name, int count);

  const std::vector<Item>& Items() const { return List; }
  // The value set under name, empty when none.
  QString Value(const QString& name) const;

private:
  std::vector<Item> List;
};

// One report of a form's print run: its short name and its parameters.
struct TFormReport {
  QString Name;
  TReportParams Params;
};

// The value of an amount box as printed, "0.00" from the unrounded value.
QString AmountText(double value);
// Today as "mm/dd/yyyy".
QString TodayText();
// The digits of the company's employer identification number, in order.
QString EinDigits();

// "FormCopy" = banner on a file copy (FilingCopy false).
void FileCopyParam(TReportParams& p, const QString& banner = FileCopyBanner);
// The nine "EIN%d" digits and "CompName".
void EinAndNameParams(TReportParams& p);
// The header of Forms 940, 941 and 944: EIN digits, name, trade name, address, suite,
// city, then the foreign country, province and postal code or the state and ZIP code.
void HeaderParams(TReportParams& p);
// "DesigneeYes" with the designee's name, phone and PIN digits, or "DesigneeNo".
void DesigneeParams(TReportParams& p);
// The signer's block, on the filing copy only.
void SignatureParams(TReportParams& p);
// Which preparer field decides whether the block prints, and the name of its date.
enum class TPreparerKey { PrepName, FirmName };
// The paid preparer's block: on the filing copy, unless the preparer is left off or the
// key field is blank.
void PreparerParams(TReportParams& p, TPreparerKey key, const QString& dateName);
// A payment voucher of balance due: "FormCopy", "FederalID", the amount split into
// prefix + "VBalDue1" (dollars) and prefix + "VBalDue2" (cents), the name, street address
// (joined with the suite by " STE ") and city line.
void VoucherParams(TReportParams& p, const QString& prefix, double balanceDue);
// A voucher prints when the balance due rounded to cents exceeds 0.99.
bool VoucherDue(double balanceDue);

} // namespace qx
