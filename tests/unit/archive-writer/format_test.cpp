/*
 * Pins the archive's stored bytes, time conversion, messages and error routing by comparing
 * results with literal values. The record test chains its parts: the fields filled for the local
 * header are copied into the central record, and the two encodings are then compared where their
 * layouts overlap. The error test hands setWarningBox a lambda that refers to local vectors, so it
 * has to pass nullptr before those vectors go out of scope.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "archive/messages.h"
#include "archive/zip_component.h"
#include "archive/zip_format.h"

using namespace tk::archive;

namespace {

TEST(ArchiveFormat, CrcIsTheZipCrc)
{
    const std::string digits = "123456789";
    const auto* p = reinterpret_cast<const std::uint8_t*>(digits.data());
    EXPECT_EQ(crc32Update(0, p, digits.size()), 0xCBF43926u);
    // The result of one call is the seed of the next, so cutting the nine digits into 4 and 5
    // bytes must give the same CRC as one call.
    EXPECT_EQ(crc32Update(crc32Update(0, p, 4), p + 4, 5), 0xCBF43926u);
    EXPECT_EQ(crc32Update(0, p, 0), 0u);
}

TEST(ArchiveFormat, RecordsHaveTheirBytes)
{
    ArcHeader h;
    std::memcpy(h.Signature.data(), kImageBackupSignature, 16);
    std::memcpy(h.ImageName.data(), "img", 3);
    // A negative size shows that the field is signed: -1 is stored as four 0xFF bytes at offset 48
    // and must come back from decode as -1, not as 4294967295.
    h.ImageSize = -1;
    const auto hb = h.encode();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(hb.data()), 16), "TUNERKEEPER MBKP");
    EXPECT_EQ(hb[16], 'i');
    // The name starts at offset 16, so byte 19 is the first one after "img" and must be zero.
    EXPECT_EQ(hb[19], 0);
    EXPECT_EQ(getLe32(hb.data() + 48), 0xFFFFFFFFu);
    EXPECT_EQ(ArcHeader::decode(hb.data()).ImageSize, -1);

    LocalHeader lh;
    lh.fields.method = kMethodShrunk;
    lh.fields.time = 0x1234;
    lh.fields.date = 0x5678;
    lh.fields.crc32 = 0xA1B2C3D4;
    lh.fields.compressedSize = 7;
    lh.fields.uncompressedSize = 9;
    lh.fields.nameLength = 4;
    const auto lb = lh.encode();
    // Multi-byte fields are little-endian: time 0x1234 becomes 0x34, 0x12. Comparing all 30 bytes
    // also fixes the order of the fields, which an encode and decode round trip alone would not
    // notice.
    const std::uint8_t expectLocal[30] = {0x50, 0x4B, 0x03, 0x04, 10, 0, 0, 0, 1, 0, 0x34, 0x12, 0x78, 0x56, 0xD4,
                                          0xC3, 0xB2, 0xA1, 7,    0,  0, 0, 9, 0, 0,    0,    4,    0,    0,    0};
    EXPECT_EQ(0, std::memcmp(lb.data(), expectLocal, 30));
    LocalHeader back;
    EXPECT_TRUE(LocalHeader::decode(lb.data(), back));
    EXPECT_EQ(back.fields.crc32, 0xA1B2C3D4u);
    EXPECT_EQ(back.fields.nameLength, 4);

    CentralRecord cr;
    cr.fields = lh.fields;
    cr.localHeaderOffset = 52;
    const auto cb = cr.encode();
    EXPECT_EQ(getLe32(cb.data()), kCentralRecordSignature);
    // The central record has one extra two-byte version field after its signature, so the 26 bytes
    // it shares with the local header start at 6 instead of 4.
    EXPECT_EQ(0, std::memcmp(cb.data() + 6, lb.data() + 4, 26));
    EXPECT_EQ(getLe32(cb.data() + 38), 0x20u);
    EXPECT_EQ(getLe32(cb.data() + 42), 52u);

    EndRecord er;
    er.entries = 2;
    er.directorySize = 100;
    er.directoryOffset = 8126584;
    const auto eb = er.encode();
    EXPECT_EQ(getLe32(eb.data()), kEndRecordSignature);
    // The entry count is stored twice in a ZIP end record, for this disk and for the whole
    // archive. With a single disk both are 2.
    EXPECT_EQ(getLe16(eb.data() + 8), 2);
    EXPECT_EQ(getLe16(eb.data() + 10), 2);
    EXPECT_EQ(getLe32(eb.data() + 12), 100u);
    EXPECT_EQ(getLe32(eb.data() + 16), 8126584u);
}

TEST(ArchiveFormat, DosTimeRoundTripsAndClamps)
{
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 17;
    t.tm_hour = 13;
    t.tm_min = 45;
    t.tm_sec = 31;
    // With -1, mktime works out daylight saving itself. A fixed 0 would move the hour in zones
    // where it applies on that day, and the expected 13 would fail.
    t.tm_isdst = -1;
    const std::time_t moment = std::mktime(&t);
    const DosDateTime d = toDosDateTime(moment);
    // DOS years count from 1980, so 2024 gives 44, and months start at 1, so tm_mon 2 becomes 3.
    // Seconds are stored halved: 31 gives 15, which reads back as 30.
    EXPECT_EQ(d.date, (44 << 9) | (3 << 5) | 17);
    EXPECT_EQ(d.time, (13 << 11) | (45 << 5) | 15);
    EXPECT_EQ(fromDosDateTime(d.date, d.time), moment - 1);  // two-second steps
    EXPECT_EQ(toDosDateTime(0).date, (1 << 5) | 1);           // 1970 is before DOS time
}

TEST(ComponentBase, DoErrorGoesToOnErrorElseTheWarningBox)
{
    // The using declaration makes setIoResult public in Probe, so the test can plant a result
    // without doing real I/O.
    struct Probe : TZipBase {
        using TZipBase::setIoResult;
    } probe;
    std::vector<std::string> box, handler;
    setWarningBox([&](const std::string& caption, const std::string& m) { box.push_back(caption + ":" + m); });
    probe.DoError("one");
    EXPECT_TRUE(probe.IOCheck());
    probe.setIoResult(kIoDiskFull);
    EXPECT_FALSE(probe.IOCheck());
    EXPECT_TRUE(probe.IOCheck());  // cleared by the first check
    // From here messages must reach the handler instead of the box. The two lists compared at the
    // end prove it, as each holds just its own two messages in order.
    probe.OnError = [&](TZipBase& sender, const std::string& m) {
        EXPECT_EQ(&sender, &probe);
        handler.push_back(m);
    };
    probe.setIoResult(kIoFileNotFound);
    EXPECT_FALSE(probe.IOCheck());
    // A result without its own text falls back to the general message with the number appended.
    probe.setIoResult(77);
    EXPECT_FALSE(probe.IOCheck());
    setWarningBox(nullptr);
    EXPECT_EQ(box, (std::vector<std::string>{"Warning:one", "Warning:Disk je plný"}));
    EXPECT_EQ(handler, (std::vector<std::string>{"Soubor nebyl nalezen", "Vstupně/výstupní chyba 77"}));
}

TEST(ComponentBase, FormattedMessages)
{
    // The CRCs are printed in upper-case hex without leading zeros, so 0xA appears as "A".
    EXPECT_EQ(msg::badCrc("/t/jimg", 0xCBF43926, 0xA), "File /t/jimg has bad CRC ! Stored CRC is CBF43926, computed CRC is A.");
    EXPECT_EQ(msg::unknownMethod(9, "x"), "Unknown compress method (9) use on x ! Skip next...");
    EXPECT_EQ(msg::noOverwriteRights("a.tkz"), "No overwite rights for file a.tkz!");
    EXPECT_EQ(msg::cannotOpen("jimg"), "Nejde otevřít jimg.  Překračuji ...");
    EXPECT_EQ(msg::stackOverflow(-3), "Promiňte, přetekl mi zásobník (-3)!");
    EXPECT_EQ(ioCheckMessage(kIoPathNotFound), "Cesta není platná/nebyla nalezana");
    EXPECT_EQ(ioCheckMessage(kIoAccessDenied), "Chyba souboru/cesty/syntaxe");
}

}  // namespace
