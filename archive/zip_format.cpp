/*
 * Converts the archive's records to and from bytes, carries the running CRC forward and translates
 * between moments and MS-DOS date and time. Integers go to fixed offsets through the little-endian
 * helpers, so struct padding and host byte order do not reach the file. The local and central
 * records share one 26-byte field block, which each places behind its own leading fields.
 */
#include "zip_format.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "platform_io.h"

namespace tk::archive {

std::array<std::uint8_t, ArcHeader::kSize> ArcHeader::encode() const
{
    std::array<std::uint8_t, kSize> out{};
    std::memcpy(out.data(), Signature.data(), Signature.size());
    std::memcpy(out.data() + 16, ImageName.data(), ImageName.size());
    putLe32(out.data() + 48, static_cast<std::uint32_t>(ImageSize));
    return out;
}

ArcHeader ArcHeader::decode(const std::uint8_t* bytes)
{
    ArcHeader h;
    std::memcpy(h.Signature.data(), bytes, h.Signature.size());
    std::memcpy(h.ImageName.data(), bytes + 16, h.ImageName.size());
    // The cast restores the sign: -1 was stored as four FF bytes and comes back as -1.
    h.ImageSize = static_cast<std::int32_t>(getLe32(bytes + 48));
    return h;
}

void EntryFields::encode(std::uint8_t* out) const
{
    putLe16(out + 0, version);
    putLe16(out + 2, flags);
    putLe16(out + 4, method);
    putLe16(out + 6, time);
    putLe16(out + 8, date);
    putLe32(out + 10, crc32);
    putLe32(out + 14, compressedSize);
    putLe32(out + 18, uncompressedSize);
    putLe16(out + 22, nameLength);
    putLe16(out + 24, extraLength);
}

EntryFields EntryFields::decode(const std::uint8_t* b)
{
    EntryFields f;
    f.version = getLe16(b + 0);
    f.flags = getLe16(b + 2);
    f.method = getLe16(b + 4);
    f.time = getLe16(b + 6);
    f.date = getLe16(b + 8);
    f.crc32 = getLe32(b + 10);
    f.compressedSize = getLe32(b + 14);
    f.uncompressedSize = getLe32(b + 18);
    f.nameLength = getLe16(b + 22);
    f.extraLength = getLe16(b + 24);
    return f;
}

std::array<std::uint8_t, LocalHeader::kSize> LocalHeader::encode() const
{
    std::array<std::uint8_t, kSize> out{};
    putLe32(out.data(), kLocalHeaderSignature);
    fields.encode(out.data() + 4);
    return out;
}

bool LocalHeader::decode(const std::uint8_t* bytes, LocalHeader& out)
{
    // Reads 30 bytes before judging the signature, so the caller must have checked that many are
    // there.
    out.fields = EntryFields::decode(bytes + 4);
    return getLe32(bytes) == kLocalHeaderSignature;
}

std::array<std::uint8_t, CentralRecord::kSize> CentralRecord::encode() const
{
    std::array<std::uint8_t, kSize> out{};
    putLe32(out.data(), kCentralRecordSignature);
    putLe16(out.data() + 4, versionMadeBy);
    // Starts at 6, not 4 as in the local header, because versionMadeBy comes first; the block ends
    // before byte 32.
    fields.encode(out.data() + 6);
    // 32: comment length, 34: disk number, 36: internal attributes: all 0.
    putLe32(out.data() + 38, externalAttributes);
    putLe32(out.data() + 42, localHeaderOffset);
    return out;
}

std::array<std::uint8_t, EndRecord::kSize> EndRecord::encode() const
{
    std::array<std::uint8_t, kSize> out{};
    putLe32(out.data(), kEndRecordSignature);
    // 4: this disk, 6: directory's disk: 0.
    putLe16(out.data() + 8, entries);
    putLe16(out.data() + 10, entries);
    putLe32(out.data() + 12, directorySize);
    putLe32(out.data() + 16, directoryOffset);
    // 20: comment length 0.
    return out;
}

std::uint32_t crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        // zlib takes the length as uInt, which may be narrower than size_t; 2.5 GiB goes in as 1,
        // 1 and 0.5 GiB.
        const auto chunk = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = static_cast<std::uint32_t>(::crc32(crc, data, chunk));
        data += chunk;
        size -= chunk;
    }
    return crc;
}

DosDateTime toDosDateTime(std::time_t moment)
{
    std::tm t{};
    // tm_year counts from 1900, so 80 is 1980. A moment that cannot be converted also lands here.
    if (!localTime(moment, t) || t.tm_year < 80)
        return {static_cast<std::uint16_t>((1 << 5) | 1), 0};
    // The year field has seven bits: 1980 + 127 = 2107, which is tm_year 207.
    if (t.tm_year > 207)
        return {static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31),
                static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29)};
    DosDateTime d;
    // 2024-03-15 14:30:45 gives date 44<<9 | 3<<5 | 15 = 0x586F and time 14<<11 | 30<<5 | 22 =
    // 0x73D6; seconds are halved, so 45 reads back as 44.
    d.date = static_cast<std::uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
    d.time = static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
    return d;
}

std::time_t fromDosDateTime(std::uint16_t date, std::uint16_t time)
{
    std::tm t{};
    t.tm_year = (date >> 9) + 80;
    // A zero date gives month -1 and day 0, which mktime normalises to 1979-11-30.
    t.tm_mon = ((date >> 5) & 15) - 1;
    t.tm_mday = date & 31;
    t.tm_hour = time >> 11;
    t.tm_min = (time >> 5) & 63;
    t.tm_sec = (time & 31) * 2;
    // Lets mktime work out whether summer time applied; 0 would shift summer moments by an hour.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

}  // namespace tk::archive
