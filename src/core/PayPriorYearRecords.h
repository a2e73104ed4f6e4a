#pragma once
// Last year's client records (".C20" company, ".P20" employees) as the year-end transfer
// reads them: offset tables of the fields carried into this year's CompanyData and
// EmployeeData. A last-year record is read only through TPriorRecord, whose every read is
// checked against the record's bounds and whose strings never read past their width, so a
// damaged file cannot make the transfer read beyond a record.

#include "core/PayRecords.h"

#include "platform/sys/ByteReader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qx {

constexpr int PriorCompanyRecSize = 12944;  // PriorCompanyData
constexpr int PriorEmployeeRecSize = 44856; // PriorEmployeeData

// One whole last-year record.
class TPriorRecord {
public:
  // Raises EInOutError unless bytes holds exactly size bytes.
  TPriorRecord(QByteArray bytes, int size);

  // Each read raises EInOutError when it would reach past the record.
  std::uint8_t ReadByte(int offset) const;
  bool ReadBool(int offset) const;
  std::int32_t ReadInt32(int offset) const;
  double ReadDouble(int offset) const;
  // A short string of at most width characters; a length byte above the width reads as
  // the width. The stored bytes, without conversion.
  QByteArray ReadString(int offset, int width) const;
  // Copies count bytes at offset into target.
  void ReadBlock(int offset, void* target, int count) const;

private:
  // A reader of the record from offset on; Checked runs one read of it, raising the record's
  // own error when the read would reach past the record.
  TByteReader At(int offset) const;
  template <class Read> auto Checked(int offset, Read read) const;
  QByteArray Bytes;
};

// This year's company record from last year's: zero but for the carried fields, with the
// payroll marked posted.
CompanyData PriorCompanyToCurrent(const TPriorRecord& prior);
// Last year's employee was neither resigned or terminated (a valid date) nor deceased.
bool IsValidEmployee(const TPriorRecord& prior);
// This year's employee record from last year's, numbered employeeNum: zero but for the
// carried fields, with each user field's maximum reduced by what was paid last year.
EmployeeData PriorEmployeeToCurrent(const TPriorRecord& prior, int employeeNum);

} // namespace qx
