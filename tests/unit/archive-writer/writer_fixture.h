// A scratch folder per test and the helpers the writer's tests share: files in and out, the
// archive's own records, and Info-ZIP unzip as an independent reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/tzip.h"

namespace tk::archive::testing {

using Bytes = std::vector<std::uint8_t>;

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void put(const std::string& name, const Bytes& bytes) const;
    Bytes get(const std::string& name) const;
    std::vector<std::string> folderListing() const;

    // A writer that records every message instead of showing it.
    TZip zip;
    std::vector<std::string> messages;

    std::string dir_;
};

struct EntryView {
    std::string name;
    std::uint16_t method, time, date;
    std::uint32_t crc, compressed, uncompressed;
    std::size_t headerOffset;
};
// The local headers walked from byte 52 to the central directory.
std::vector<EntryView> entriesOf(const Bytes& archive);

bool haveUnzip();
// `unzip -t`: true when it found no error (it warns about the 52 bytes in front).
bool unzipTests(const std::string& archive, std::string* output = nullptr);
// `unzip -p` of one entry.
Bytes unzipEntry(const std::string& archive, const std::string& entry);

}  // namespace tk::archive::testing
