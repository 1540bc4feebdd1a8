// Feeds arbitrary bytes to the readers of the box's multiboot files: the loader
// configuration, the start hook file and an image folder listing.
#include "multiboot/image_positions.h"
#include "multiboot/loader_config.h"
#include "multiboot/start_hook.h"
#include "multiboot/text_lines.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tk::multiboot;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const LoaderCfg cfg = parseLoaderCfg(bytes);
    // What is written reads back the same, unless a value holds a line end of its own.
    const QByteArray written = writeLoaderCfg(cfg);
    const bool plain = !bytes.contains('\r') && !written.isEmpty();
    if (plain && !(parseLoaderCfg(written) == cfg))
        std::abort();

    const QStringList lines = splitTextLines(bytes);
    if (const auto hooked = withBootHook(lines); hooked && withBootHook(splitTextLines(*hooked)))
        std::abort(); // a second install must find the line
    if (withoutLoader(lines).contains("tkboot"))
        std::abort();

    QStringList images;
    ImagePositions positions;
    const int added = addListedImages(images, lines, cfg.DefaultImage, cfg.LoaderCfgVersion, positions);
    if (added != images.size() || positions.BootIndex > added || positions.ActiveIndex > added)
        std::abort();
    return 0;
}
