/*
 * Turns the company and preparer records into the named text values that a tax-form report prints.
 * Each routine appends its group of values to the list it is given, and most empty or zero values
 * are left out instead of being added blank. The routines read shared globals, among them the
 * records and the filing-copy flag, at the moment they are called, so these must be up to date
 * before the list is built. The filing-copy flag decides between two sets: signatures and preparer
 * data go on the filing copy, the copy banner on the other.
 */
#include "forms/TaxFormParams.h"

#include "common/ToolBox.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/TaxFormRecords.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Formats.h"

namespace qx {

// Values are appended without looking for an earlier one of the same name.
void TReportParams::Text(const QString& name, const QString& text) {
  if (!text.isEmpty()) List.emplace_back(name, text);
}

void TReportParams::Check(const QString& name, bool checked) {
  if (checked) List.emplace_back(name, QStringLiteral("X"));
}

// The test is made on the rounded value, so 0.004 is left out just as 0 is, while -0.01 is kept.
void TReportParams::Amount(const QString& name, double value) {
  if (RoundToPlaces(value, 2) != 0) List.emplace_back(name, AmountText(value));
}

// Unlike an amount, a count of zero is added, as "0".
void TReportParams::Count(const QString& name, int count) { List.emplace_back(name, QString::number(count)); }

// The first entry of that name wins. An empty result also stands for a value that was left out
// because it was empty.
QString TReportParams::Value(const QString& name) const {
  for (const auto& [n, v] : List)
    if (n == name) return v;
  return {};
}

QString AmountText(double value) { return FormatFloat(QStringLiteral("0.00"), value); }

QString TodayText() { return Today().toString(QStringLiteral("MM/dd/yyyy")); }

// Keeps only the digits 0 to 9, so an entry such as 12-3456789 gives 123456789. The length is not
// checked.
QString EinDigits() {
  QString digits;
  for (QChar c : CompanyRec.FederalID.Get())
    if (c >= u'0' && c <= u'9') digits += c;
  return digits;
}

void FileCopyParam(TReportParams& p, const QString& banner) {
  if (!FilingCopy) p.Text(QStringLiteral("FormCopy"), banner);
}

namespace {

// One digit goes to each of EIN1 to EIN9. Past the end of a shorter number mid returns an empty
// string, which Text drops, so the remaining boxes get no value.
void EinParams(TReportParams& p) {
  const QString digits = EinDigits();
  for (int i = 1; i <= 9; ++i) p.Text(QStringLiteral("EIN%1").arg(i), digits.mid(i - 1, 1));
}

} // namespace

void EinAndNameParams(TReportParams& p) {
  EinParams(p);
  p.Upper(QStringLiteral("CompName"), CompanyRec.Name.Get());
}

void HeaderParams(TReportParams& p) {
  const CompanyData& c = CompanyRec;
  EinAndNameParams(p);
  p.Upper(QStringLiteral("TradeName"), c.TradeName.Get());
  p.Upper(QStringLiteral("Address"), c.Address.Get());
  p.Text(QStringLiteral("SuiteNum"), c.SuiteNum.Get());
  p.Upper(QStringLiteral("City"), c.City.Get());
  if (c.ForeignAdr) {
    p.Upper(QStringLiteral("ForeignCountry"), c.ForeignCountry.Get());
    p.Upper(QStringLiteral("ForeignProvCo"), c.ForeignProvCo.Get());
    p.Upper(QStringLiteral("ForeignZipCode"), c.ForeignZipCode.Get());
  } else {
    p.Upper(QStringLiteral("State"), c.State.Get());
    p.Text(QStringLiteral("ZipCode"), c.ZipCode.Get());
  }
}

// Without a designee only the No box is marked, and any name, phone or PIN still in the record
// stays off the form.
void DesigneeParams(TReportParams& p) {
  const CompanyData& c = CompanyRec;
  if (!c.Designee) {
    p.Check(QStringLiteral("DesigneeNo"), true);
    return;
  }
  p.Check(QStringLiteral("DesigneeYes"), true);
  p.Upper(QStringLiteral("DesigneeName"), c.DesigneeName.Get());
  p.Text(QStringLiteral("DesigneePhone"), c.DesigneePhone.Get());
  const QString pin = c.DesigneePIN.Get();
  for (int i = 1; i <= 5; ++i) p.Text(QStringLiteral("DesigneePin%1").arg(i), pin.mid(i - 1, 1));
}

// The signature itself needs SignForm, whereas the printed name and title do not; the phone number
// is added only when there is a signer name for it to belong to.
void SignatureParams(TReportParams& p) {
  if (!FilingCopy) return;
  const CompanyData& c = CompanyRec;
  if (c.SignForm) p.Text(QStringLiteral("Signature"), c.SignerName.Get());
  p.Upper(QStringLiteral("SignerName"), c.SignerName.Get());
  p.Upper(QStringLiteral("SignerTitle"), c.SignerTitle.Get());
  if (c.PrintDate) p.Text(QStringLiteral("Date"), TodayText());
  if (!IsBlankText(c.SignerName.Get())) p.Text(QStringLiteral("PhoneNumber"), c.PhoneNumber.Get());
}

// The key picks the field that must be filled for the block to print at all: with PrepName as the
// key, a record holding only a firm name adds nothing. The name of the date value comes from the
// caller.
void PreparerParams(TReportParams& p, TPreparerKey key, const QString& dateName) {
  const PreparerData& r = PreparerRec;
  const QString keyField = key == TPreparerKey::PrepName ? r.PrepName.Get() : r.FirmName.Get();
  if (NoPrintPrepInfoFlag || !FilingCopy || IsBlankText(keyField)) return;
  p.Upper(QStringLiteral("PrepName"), r.PrepName.Get());
  if (r.SignForm) p.Upper(QStringLiteral("PrepSignature"), r.PrepName.Get());
  p.Check(QStringLiteral("PrepSelfEmp"), r.SelfEmp);
  p.Upper(QStringLiteral("PrepFirmName"), r.FirmName.Get());
  p.Text(QStringLiteral("PrepPhoneNum"), r.PhoneNum.Get());
  p.Upper(QStringLiteral("PrepAddress"), r.Address.Get());
  p.Upper(QStringLiteral("PrepCity"), r.City.Get());
  p.Text(QStringLiteral("PrepState"), r.State.Get());
  p.Text(QStringLiteral("PrepZipCode"), r.ZipCode.Get());
  p.Text(QStringLiteral("PrepPTIN"), r.PTIN.Get());
  p.Text(QStringLiteral("PrepEIN"), r.EIN.Get());
  if (r.PrintDate) p.Text(dateName, TodayText());
}

// Rounding comes first, so the smallest balance that counts is 1.00: 0.994 becomes 0.99 and gives
// false, 0.996 becomes 1.00 and gives true.
bool VoucherDue(double balanceDue) { return RoundToPlaces(balanceDue, 2) > 0.99; }

// VoucherDue is not consulted here, so the caller decides whether a voucher is wanted; a balance
// of 0 would still add "0" and "00".
void VoucherParams(TReportParams& p, const QString& prefix, double balanceDue) {
  const CompanyData& c = CompanyRec;
  FileCopyParam(p);
  p.Text(QStringLiteral("FederalID"), c.FederalID.Get());
  // Dollars and cents are separate values cut from one text: 1234.5 becomes "1234.50", then "1234"
  // and "50". The cut relies on AmountText giving two decimals.
  const QString amount = AmountText(balanceDue);
  p.Text(prefix + QStringLiteral("VBalDue1"), TextBeforeChar(amount, u'.'));
  p.Text(prefix + QStringLiteral("VBalDue2"), amount.right(2));
  p.Upper(QStringLiteral("CompName"), c.Name.Get());
  // The voucher has a single street line, so the suite is joined to it: "12 Main St" with suite 4
  // gives "12 Main St STE 4".
  const QString street = IsBlankText(c.SuiteNum.Get()) ? c.Address.Get()
                                                       : c.Address.Get() + QStringLiteral(" STE ") + c.SuiteNum.Get();
  p.Upper(QStringLiteral("Address"), street);
  p.Upper(QStringLiteral("CityStateZip"), CompanyCityLine);
}

} // namespace qx
