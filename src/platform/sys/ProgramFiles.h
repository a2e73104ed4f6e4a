#pragma once
// The files the program takes from its own folder as part of itself (help pages, the IRS
// instructions, script modules, fonts, page pictures) and those it writes there for itself
// (the web update's). Every clerk of an office may make files in the program's folder, so a
// file found there is the program's own only where it, and each folder on the way to it
// below the program's folder, is no link, was made by the owner of the program file or by
// root, and may be changed by no other user. What the program writes there it makes anew,
// exclusively, for this user alone, never through a link nor into a file another user made.

#include <QByteArray>
#include <QString>

namespace qx {

// What is at the name of a program file.
enum class ProgramFileFound {
  Own,     // the program's own file
  Missing, // nothing there, or nothing this user may read
  Foreign, // something the program does not take as its own; Refusal says what and whose
};

struct ProgramFileStatus {
  ProgramFileFound Found = ProgramFileFound::Missing;
  QString Refusal; // for Foreign: a sentence naming the file or folder and its owner
  explicit operator bool() const { return Found == ProgramFileFound::Own; }
};

// Looks at the file name (relative, "Help/1.html") below the program's folder folder.
ProgramFileStatus CheckProgramFile(const QString& folder, const QString& name);
// Reads the whole file name below folder, where it is the program's own, through the file it
// checked; bytes is left empty otherwise.
ProgramFileStatus ReadProgramFile(const QString& folder, const QString& name, QByteArray& bytes);

// Makes the file name (one level) in the program's folder folder anew, for this user alone
// (read and write), exclusively and not through a link, and opens it for reading and writing:
// a file or link this user left at that name is removed first. -1 where anything else is
// there, with refusal naming it and its owner, or where it cannot be made, with errno set and
// refusal empty.
int MakeOwnFileInProgramFolder(const QString& folder, const QString& name, QString& refusal);

} // namespace qx
