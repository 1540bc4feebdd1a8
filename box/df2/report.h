// The four lines of df2 for given file-system statistics.
#pragma once

#include "../common/text.h"
#include "../platform/device.h"

namespace box {

Text spaceReport(const platform::FsStats& stats);

}  // namespace box
