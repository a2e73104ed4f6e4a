#pragma once
// Folders, file names and settings fixed when the main window is first shown, and the
// program's version, title and rights texts. They live for the whole run.

#include <QString>

#include <memory>

namespace qx {

class TRegistry;

inline const QString AppTitle = QStringLiteral("Quillex 2021");
inline const QString VersionText = QStringLiteral("2021.05-X64");
inline const QString CopyrightText = QStringLiteral("Copyright (C) 2021 Quillex Software. All rights reserved.");
inline const QString HelpFileName = QStringLiteral("Quillex.chm");

extern std::unique_ptr<TRegistry> AppRegistry; // the one settings accessor
extern QString ProgramFolder;   // with trailing separator; also the working folder
extern QString DataFolder;      // Documents/Quillex/2021/Data/
extern QString BackupFolder;    // BackupFolderOf(DataFolder), made at start
extern QString QuarterlyFolder; // QuarterlyFolderOf(DataFolder), made at start
extern QString SettingsRoot;    // "Software\Quillex\2021\"
extern QString FederalFileName;
extern QString StateFileName;
extern QString CityFileName;
extern QString ReportFileName;
extern QString TemplateFileName;

extern QString FederalPaymentAddress;
extern QString StatePaymentAddress;
extern int ScalingPct;     // window scaling, 85..100
extern bool RecIndexTabbed; // layout of the employee name index
extern bool FilingCopy;     // default choice of the tax forms' copy dialog
extern bool BackupDone;     // the last Backup command completed

// Where posting (Backup/) and Close Quarter (Quarterly_Data/) keep their copies of the client
// whose file is clientFile, with a trailing separator: below the folder that holds it, so
// that a client's copies never replace those of a client of the same name in another folder,
// nor land among that folder's files. A path that ends in a separator names the folder itself.
QString BackupFolderOf(const QString& clientFile);
QString QuarterlyFolderOf(const QString& clientFile);
// Whether folder is the Backup folder of the client whose file is clientFile, however either is
// spelt: its name is that folder's, and the folder above it is the one that holds the client
// (the same device and inode), also where one path goes through a link to the data folder and
// the other does not. What stands at the name Backup is not looked at.
bool IsBackupFolderOf(const QString& folder, const QString& clientFile);

} // namespace qx
