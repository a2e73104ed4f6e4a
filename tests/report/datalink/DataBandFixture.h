#pragma once
// Runs a report whose data band prints the rows of a data view, one data text per field, and
// reads the printed rows back from the snapshot.

#include "report/project/RvData.h"
#include "report/project/RvProjMan.h"

#include <QStringList>

namespace qx::test {

// Gives the project a new report whose page holds a region with a data band over the view,
// with a data text per field side by side; runs it and answers each printed line of its
// one page (lines are told apart by their height on it) as its texts joined by "|".
QStringList PrintRowsInDataBand(TDuzoProjectManager& project, TDuzoBaseDataView& view, const QStringList& fields);

} // namespace qx::test
