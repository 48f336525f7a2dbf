#pragma once
// The numbers of LZH member headers, named once for the reader and the writer: the ids of the
// extended-header records and the MS-DOS attribute bits.

#include <cstdint>

namespace lzh {

// Extended-header record ids.
constexpr uint8_t kExtHeaderCrc = 0x00;      // CRC-16 of the whole header (and an info byte)
constexpr uint8_t kExtFileName = 0x01;       // the name, code-page bytes
constexpr uint8_t kExtDirectory = 0x02;      // the folder, components ending in 0xFF
constexpr uint8_t kExtAttributes = 0x40;     // MS-DOS attributes, 16 bits
constexpr uint8_t kExtFiletimes = 0x41;      // creation, write and access FILETIMEs
constexpr uint8_t kExtSizes64 = 0x42;        // compressed and original size, 64 bits each
constexpr uint8_t kExtUnicodeName = 0x44;    // the name in UTF-16
constexpr uint8_t kExtUnicodeFolder = 0x45;  // the folder in UTF-16
constexpr uint8_t kExtCodePage = 0x46;       // the code page of the byte names
constexpr uint8_t kExtUnixMode = 0x50;       // Unix permission bits
constexpr uint8_t kExtUnixMtime = 0x54;      // Unix modification time

// The level-2 header's attribute byte: always 0x20, or readers refuse the header.
constexpr uint8_t kLevel2AttributeByte = 0x20;

// MS-DOS attribute bits.
constexpr uint16_t kAttributeReadOnly = 0x01;
constexpr uint16_t kAttributeDirectory = 0x10;
constexpr uint16_t kAttributeArchive = 0x20;

}  // namespace lzh
