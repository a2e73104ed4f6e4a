#pragma once
// How a step printed for root names the very file or folder that was opened and judged: the
// device numbers of its disk and its inode, as `stat -c %Hd:%Ld:%i` shows them. The step run
// later refuses whatever else stands at the path by then, on this disk or any other. Plain
// C++ on libc, so that root's office program shares it without the program's libraries.

#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace qx {

inline std::string FilePin(const struct stat& st) {
  return std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev)) + ":" + std::to_string(st.st_ino);
}

} // namespace qx
