#include "multiboot/loader_config.h"

#include "multiboot/text_lines.h"

namespace tk::multiboot {

LoaderCfg parseLoaderCfg(const QByteArray& bytes)
{
    const QStringList lines = splitTextLines(bytes);
    // An empty file therefore gives an empty version, which loaderCfgUsable rejects.
    auto line = [&](int i) { return i < lines.size() ? lines[i] : QString(); };
    LoaderCfg cfg;
    cfg.LoaderCfgVersion = line(0);
    cfg.DefaultImage = line(1);
    cfg.LoaderCfgLine3 = line(2);
    cfg.LoaderCfgLine4 = line(3);
    return cfg;
}

bool loaderCfgUsable(const LoaderCfg& cfg)
{
    return cfg.LoaderCfgVersion == kLoaderCfgVersion;
}

QByteArray writeLoaderCfg(const LoaderCfg& cfg)
{
    return joinTextLines({cfg.LoaderCfgVersion, cfg.DefaultImage, cfg.LoaderCfgLine3, cfg.LoaderCfgLine4});
}

} // namespace tk::multiboot
