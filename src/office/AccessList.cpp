#include "office/AccessList.h"

#include <acl/libacl.h>
#include <cerrno>
#include <cstring>
#include <sys/acl.h>

namespace qx::office {

namespace {

// The list's entry of tag (and of user, for ACL_USER), or none.
bool FindEntry(acl_t acl, acl_tag_t wanted, uid_t user, acl_entry_t& found) {
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    if (::acl_get_tag_type(entry, &tag) != 0 || tag != wanted) continue;
    if (tag == ACL_USER) {
      const auto* qualifier = static_cast<uid_t*>(::acl_get_qualifier(entry));
      const bool same = qualifier && *qualifier == user;
      ::acl_free(const_cast<uid_t*>(qualifier));
      if (!same) continue;
    }
    found = entry;
    return true;
  }
  return false;
}

// Whether entry grants nothing.
bool GrantsNothing(acl_entry_t entry) {
  acl_permset_t permissions;
  if (::acl_get_permset(entry, &permissions) != 0) return false;
  return ::acl_get_perm(permissions, ACL_READ) == 0 && ::acl_get_perm(permissions, ACL_WRITE) == 0 &&
         ::acl_get_perm(permissions, ACL_EXECUTE) == 0;
}

// Makes entry grant exactly what from grants (nothing where from is null).
bool GrantAs(acl_entry_t entry, acl_entry_t from) {
  acl_permset_t permissions;
  if (!from) return ::acl_get_permset(entry, &permissions) == 0 && ::acl_clear_perms(permissions) == 0 &&
                    ::acl_set_permset(entry, permissions) == 0;
  return ::acl_get_permset(from, &permissions) == 0 && ::acl_set_permset(entry, permissions) == 0;
}

// Adds the entry u:user:--- to acl, and a mask granting what the group's entry grants where
// the list has no mask; false with errno where it cannot.
bool AddEntry(acl_t& acl, uid_t user) {
  acl_entry_t entry;
  if (!FindEntry(acl, ACL_USER, user, entry)) {
    if (::acl_create_entry(&acl, &entry) != 0 || ::acl_set_tag_type(entry, ACL_USER) != 0 ||
        ::acl_set_qualifier(entry, &user) != 0)
      return false;
  }
  if (!GrantAs(entry, nullptr)) return false;
  acl_entry_t mask, group;
  if (FindEntry(acl, ACL_MASK, user, mask)) return true;
  // The group's entry is looked up once the mask is made, which may move the list's entries.
  return ::acl_create_entry(&acl, &mask) == 0 && ::acl_set_tag_type(mask, ACL_MASK) == 0 &&
         FindEntry(acl, ACL_GROUP_OBJ, user, group) && GrantAs(mask, group);
}

} // namespace

EntryGiven ShutOutOf(int fd, uid_t user, std::string& error) {
  acl_t acl = ::acl_get_fd(fd);
  if (!acl) {
    error = std::string("its access list cannot be read: ") + std::strerror(errno);
    return EntryGiven::Failed;
  }
  acl_entry_t entry;
  EntryGiven given = EntryGiven::AlreadyThere;
  if (!FindEntry(acl, ACL_USER, user, entry) || !GrantsNothing(entry)) {
    given = EntryGiven::Added;
    if (!AddEntry(acl, user) || ::acl_valid(acl) != 0 || ::acl_set_fd(fd, acl) != 0) {
      error = std::string("its access list cannot be written: ") + std::strerror(errno);
      given = EntryGiven::Failed;
    }
  }
  ::acl_free(acl);
  return given;
}

bool ShutOutBy(int fd, uid_t user) {
  acl_t acl = ::acl_get_fd(fd);
  if (!acl) return false;
  acl_entry_t entry;
  const bool shut = FindEntry(acl, ACL_USER, user, entry) && GrantsNothing(entry);
  ::acl_free(acl);
  return shut;
}

} // namespace qx::office
