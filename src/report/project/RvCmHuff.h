#pragma once
// The block codec of project files: a variable-width LZW coder with 8-bit symbols and codes
// of 9 to 13 bits, written most significant bit first. Code 256 clears the dictionary and
// 257 ends the data. Each call keeps its own tables, so calls are independent.

class QIODevice;

namespace qx {

// Encodes everything from the source's position to its end onto the destination.
void LzwEncode(QIODevice& source, QIODevice& dest);

// Decodes codes from the source's position until the end code or the end of the input.
// Input no encoder produces (a code beyond the next free one, a dictionary running past
// its size) raises EDuzoException before anything is read outside the tables.
void LzwDecode(QIODevice& source, QIODevice& dest);

} // namespace qx
