// The backup archive on disk: a 52-byte header of ours followed by a plain ZIP archive
// (version 1.0 records: no encryption, data descriptors, ZIP64 or comments). All integers are
// little-endian and every stored offset counts from byte 0 of the file, header included.
//
// File order: ArcHeader | per entry: local header (30) + name + data | one central record
// (46) + name per entry | end record (22).
//
// What the rest of the codec may rely on: the record structs below encode and decode exactly
// the bytes of their record; crc32Update() is the ZIP CRC (zlib); toDosDateTime() and
// fromDosDateTime() convert with local time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace tk::archive {

// Kinds of backup, stored in ArcHeader::Signature.
inline constexpr char kFlashBackupSignature[] = "TUNERKEEPER FBKP";
inline constexpr char kImageBackupSignature[] = "TUNERKEEPER MBKP";

// The first 52 bytes of every backup file; the codec writes them as given and never reads them.
struct ArcHeader {
    static constexpr std::size_t kSize = 52;
    std::array<char, 16> Signature{};           // bytes 0..15, no terminator
    std::array<std::uint8_t, 32> ImageName{};   // bytes 16..47
    std::int32_t ImageSize = 0;                 // bytes 48..51, signed

    std::array<std::uint8_t, kSize> encode() const;
    static ArcHeader decode(const std::uint8_t* bytes);
};

// Compression methods.
inline constexpr std::uint16_t kMethodStored = 0;
inline constexpr std::uint16_t kMethodShrunk = 1;
inline constexpr std::uint16_t kMethodReduced1 = 2;  // ..5: reduced with factor 1..4
inline constexpr std::uint16_t kMethodReduced4 = 5;
inline constexpr std::uint16_t kMethodImploded = 6;

inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
inline constexpr std::uint32_t kCentralRecordSignature = 0x02014B50;
inline constexpr std::uint32_t kEndRecordSignature = 0x06054B50;

inline constexpr std::uint16_t kZipVersion = 10;
inline constexpr std::uint32_t kDosArchiveAttribute = 0x20;

// Entry names are bare file names of 1..kMaxEntryName bytes.
inline constexpr std::size_t kMaxEntryName = 80;
// Sizes and offsets are signed 32-bit: an entry and the whole archive stay below 2^31 bytes.
inline constexpr std::int64_t kMaxArchiveOffset = 0x7FFFFFFF;

// The 26 bytes after a local header's signature; the central record repeats them.
struct EntryFields {
    std::uint16_t version = kZipVersion;
    std::uint16_t flags = 0;
    std::uint16_t method = kMethodStored;
    std::uint16_t time = 0;  // MS-DOS time
    std::uint16_t date = 0;  // MS-DOS date
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;

    static constexpr std::size_t kSize = 26;
    void encode(std::uint8_t* out) const;
    static EntryFields decode(const std::uint8_t* bytes);
};

// Local file header without its name.
struct LocalHeader {
    static constexpr std::size_t kSize = 30;
    EntryFields fields;

    std::array<std::uint8_t, kSize> encode() const;
    // Returns false when the signature is wrong (fields are decoded all the same).
    static bool decode(const std::uint8_t* bytes, LocalHeader& out);
};

// Central directory record without its name.
struct CentralRecord {
    static constexpr std::size_t kSize = 46;
    std::uint16_t versionMadeBy = kZipVersion;
    EntryFields fields;
    std::uint32_t externalAttributes = kDosArchiveAttribute;
    std::uint32_t localHeaderOffset = 0;

    std::array<std::uint8_t, kSize> encode() const;
};

// End of central directory record.
struct EndRecord {
    static constexpr std::size_t kSize = 22;
    std::uint16_t entries = 0;
    std::uint32_t directorySize = 0;
    std::uint32_t directoryOffset = 0;

    std::array<std::uint8_t, kSize> encode() const;
};

// Little-endian helpers.
inline void putLe16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putLe32(std::uint8_t* p, std::uint32_t v)
{
    putLe16(p, static_cast<std::uint16_t>(v));
    putLe16(p + 2, static_cast<std::uint16_t>(v >> 16));
}
inline std::uint16_t getLe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t getLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(getLe16(p)) | (static_cast<std::uint32_t>(getLe16(p + 2)) << 16);
}

// ZIP CRC-32 (reflected 0xEDB88320). Start with crc = 0 and feed blocks in order; the value
// returned is already final (zlib handles the initial and final complement).
std::uint32_t crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

// MS-DOS date and time of a moment, in local time. Moments before 1980 give 1980-01-01 00:00,
// moments after 2107 give 2107-12-31 23:59:58.
struct DosDateTime {
    std::uint16_t date = 0;
    std::uint16_t time = 0;
};
DosDateTime toDosDateTime(std::time_t moment);
// The moment of a DOS date and time read as local time.
std::time_t fromDosDateTime(std::uint16_t date, std::uint16_t time);

}  // namespace tk::archive
