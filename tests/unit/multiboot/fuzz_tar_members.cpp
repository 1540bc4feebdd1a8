// Feeds arbitrary bytes to the check of an image tar's members.
#include "multiboot/tar_members.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer tar(&bytes);
    tar.open(QIODevice::ReadOnly);
    (void)tk::multiboot::unsafeTarMember(tar);
    return 0;
}
