#pragma once
// The data module: owner of the four record sets of the program (the client's company and
// employee files, the shared state and city tables), of the file-password prompt and of
// the report project component; its handlers tie each record set to its global buffer,
// fill new records with their defaults and chain the opening and closing of a client.

#include "platform/sys/ChosenFile.h"
#include "platform/sys/ClientAccess.h"
#include "platform/sys/FileHold.h"
#include "platform/ui/Component.h"
#include "platform/ui/Control.h"

#include "core/PayUtil.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace qx {

class TPasswordDialog;
class TRecordSet;
class TRvProject;

class TFrmDataModule : public TComponent {
public:
  explicit TFrmDataModule(TComponent* owner);

  TRvProject* DuzoProject;
  TPasswordDialog* PasswordDialog;
  TRecordSet* RSCompany;
  TRecordSet* RSEmployee;
  TRecordSet* RSState;
  TRecordSet* RSCity;

  // Opens the client whose employee file is path (closing an open client first). Afterwards
  // FileIsOpen tells whether it opened; a half-opened client is closed again, and a client
  // file this open created is removed, so a failed open leaves the folder as it was. A
  // client whose posting or quarter closing died part-way is first put back as it was
  // before it (RestoreInterruptedClient), a copy onto its files that died part-way is
  // finished (FinishInterruptedCopies), and it stays closed when that fails. A client with
  // only one of its two files stays closed too: the missing one is never made afresh.
  // An open client is held against every other running copy of the program (FileHold)
  // until its last file is closed; a command that closes and reopens it holds it itself
  // meanwhile. While another copy holds it, or no hold can be had (the user is told why and
  // what to do), the client opens browse-only, and not at all while a command of another
  // copy is changing it: only the copy that holds a client finishes what died on it. Its
  // company and employee files open alike, both for writing or both browse-only. Where the
  // state and city tables are still to be made and this user may not make them, it raises
  // ERecordSetException saying so before any file of the client is opened or made.
  // Where judged is given, the employee file must be the file judged at path when the user
  // chose it (JudgeChosenFile), or the open refuses it as changed meanwhile; unless a command
  // that did not finish left something beside the client, whose files the open finishes first.
  void OpenClientFile(const QString& path, std::optional<PinnedFile> judged = std::nullopt);
  // Opens ClientFileName again after the program's own work on its files (copies, a
  // restore), without the password prompt.
  void ReopenClientQuietly();

  // Fired once the client has opened (its files and tables) and once it has closed, by
  // whatever command or failure closed it, with FileIsOpen already telling which: for what
  // shows the open client (the main window's caption and status bar).
  TNotifyEvent OnClientChange;

  // The employee counts a command's walk left (RememberEmployeeCounts), with the employee
  // set's Changes() when they were taken.
  std::optional<std::pair<EmployeeCounts, std::uint64_t>> KnownEmployeeCounts;

  void RSEmployeeBeforeOpen();
  void RSEmployeeAfterOpen();
  void RSEmployeeCreateFile();
  void RSEmployeeAfterNewRec();
  void RSEmployeeAfterDelete();
  void RSEmployeeBeforeDelete();
  void RSEmployeeAfterRead();
  void RSEmployeeBeforePost();
  void RSEmployeeBeforeClose();
  void RSEmployeeAfterClose();
  void RSCompanyCreateFile();
  void RSCompanyAfterRead();
  void RSCompanyBeforePost();
  void RSCompanyBeforeClose();
  void RSStateCreateFile();
  void RSStateAfterOpen();
  void RSStateAfterRead();
  void RSStateBeforePost();
  void RSStateBeforeClose();
  void RSCityCreateFile();
  void RSCityAfterOpen();
  void RSCityBeforeDelete();
  void RSCityAfterRead();
  void RSCityBeforePost();
  void RSCityBeforeClose();

private:
  void CloseHalfOpenClient();
  void OpenClientFilesAlike();
  void RefuseWhereTablesCannotBeMade() const;
  void RemoveFilesThisOpenCreated();
  void SetUpRecordSets();
  void WireHandlers();

  FileHold ClientHold; // the client this copy of the program works on

  // Set when the client open under way created the company or the employee file.
  bool CreatedCompanyFile = false;
  bool CreatedEmployeeFile = false;
};

extern TFrmDataModule* FrmDataModule;

extern QString ClientFileName;  // the open client's employee file (".P21")
extern QString CompanyFileName; // the company file beside it (".C21")
extern bool FileIsOpen;
extern bool QuietReopen; // the program reopens the client itself: no password prompt
extern bool RecIndexDirty; // the employee name index must be rebuilt
extern int NumEmployees;
extern int NumEmployeeRecords;
extern QString CompanyCityLine;

// The access of the open client, read through its employee file as the data module opened it,
// never by its name again: for the files written from it (the department and position lists,
// the direct-deposit file). None while no client is open, or where it cannot be read.
std::optional<ClientAccess> OpenClientAccess();

// The file beside fileName with its extension replaced by extension (".C21", ".Dep"...).
// On a case-sensitive file system an existing sibling spelled in another case is used.
QString SiblingFileName(const QString& fileName, const QString& extension);

// Whether there is a client at path to open, as every way of opening one asks before it
// does: its employee file is there, or what a command that did not finish left beside the
// client's files (ClientLeftBeside), which the open finishes first or names, or a folder on
// the way to it that this user may not enter, which the open names.
bool ClientIsThere(const QString& path);
// Tells the user that both files of the client of clientFile are gone while what a command
// that did not finish left beside them lies there still (LeftBesideClient), named, and that
// no client is made anew there.
void ShowClientFilesGone(const QString& clientFile);

} // namespace qx
