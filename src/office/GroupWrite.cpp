#include "office/GroupWrite.h"

#include <acl/libacl.h>
#include <cerrno>
#include <cstring>
#include <sys/acl.h>
#include <sys/stat.h>

namespace qx::office {

namespace {

// The list's entry of tag, or none.
acl_entry_t EntryOf(acl_t acl, acl_tag_t wanted) {
  acl_entry_t entry;
  acl_tag_t tag;
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY)
    if (::acl_get_tag_type(entry, &tag) == 0 && tag == wanted) return entry;
  return nullptr;
}

bool Grants(acl_entry_t entry, acl_perm_t perm) {
  acl_permset_t permissions;
  return entry && ::acl_get_permset(entry, &permissions) == 0 && ::acl_get_perm(permissions, perm) == 1;
}

// Whether the entry of tag, cut by mask where there is one, grants perm.
bool Effective(acl_t acl, acl_tag_t tag, acl_entry_t mask, acl_perm_t perm) {
  return Grants(EntryOf(acl, tag), perm) && (!mask || Grants(mask, perm));
}

// Whether a user or group the list names is granted write by its entry (the mask aside).
bool NamedEntryWrites(acl_t acl) {
  acl_entry_t entry;
  acl_tag_t tag;
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY)
    if (::acl_get_tag_type(entry, &tag) == 0 && (tag == ACL_USER || tag == ACL_GROUP) && Grants(entry, ACL_WRITE))
      return true;
  return false;
}

bool AddWrite(acl_entry_t entry) {
  acl_permset_t permissions;
  return ::acl_get_permset(entry, &permissions) == 0 && ::acl_add_perm(permissions, ACL_WRITE) == 0 &&
         ::acl_set_permset(entry, permissions) == 0;
}

// Gives the file at the path of a descriptor the list: by its mode alone where the list is
// no more than the mode (the set-ID and sticky bits kept), else as its access list.
bool SetList(const std::string& at, const struct stat& st, acl_t acl) {
  mode_t mode = 0;
  if (::acl_equiv_mode(acl, &mode) == 0) return ::chmod(at.c_str(), (st.st_mode & 07000) | (mode & 0777)) == 0;
  return ::acl_valid(acl) == 0 && ::acl_set_file(at.c_str(), ACL_TYPE_ACCESS, acl) == 0;
}

} // namespace

GroupWrite LetGroupWrite(int fd, gid_t group, std::string& why) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = std::string("it cannot be read: ") + std::strerror(errno);
    return GroupWrite::Failed;
  }
  if (st.st_gid != group) {
    why = "it is not the office group's";
    return GroupWrite::NotForTheGroup;
  }
  // The file is reached through its descriptor's own name in /proc, which leads to that very
  // file whatever its names are now.
  const std::string at = "/proc/self/fd/" + std::to_string(fd);
  acl_t acl = ::acl_get_file(at.c_str(), ACL_TYPE_ACCESS);
  if (!acl) {
    why = std::string("its access list cannot be read: ") + std::strerror(errno);
    return GroupWrite::Failed;
  }
  acl_entry_t mask = EntryOf(acl, ACL_MASK);
  GroupWrite result = GroupWrite::Given;
  if (!Effective(acl, ACL_GROUP_OBJ, mask, ACL_READ)) {
    why = "the office group may not read it";
    result = GroupWrite::NotForTheGroup;
  } else if (Effective(acl, ACL_GROUP_OBJ, mask, ACL_WRITE)) {
    result = GroupWrite::Writes;
  } else if (mask && !Grants(mask, ACL_WRITE) && NamedEntryWrites(acl)) {
    why = "the write its access list would then give the group would reach users or groups it names as well";
    result = GroupWrite::NotForTheGroup;
  } else if (!AddWrite(EntryOf(acl, ACL_GROUP_OBJ)) || (mask && !AddWrite(mask)) || !SetList(at, st, acl)) {
    why = std::string("the group cannot be let write it: ") + std::strerror(errno);
    result = GroupWrite::Failed;
  }
  ::acl_free(acl);
  return result;
}

} // namespace qx::office
